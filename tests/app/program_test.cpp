// The desktop program as a user drives it (offscreen Qt): the application
// object with its worker tasks, the real engine and the graph windows, on the
// bundled sample; presses and keys go in through the windows' own paths.
#include "classmarkersfixture.h"

namespace {

TEST_F(ClassMarkersInTheWindow, CrossValidationFromTheButtonAndTheKeyGiveTheCommandLinesResult)
{
    ASSERT_TRUE(open(datafile, kClassMarkers));
    ASSERT_NE(maincontrol, nullptr);
    Display3& master = *maincontrol->displays[0];
    ASSERT_TRUE(master.cancompute) << master.validgenes;
    click(0, 28, 72);  // Cross-val
    ASSERT_TRUE(ran(2));
    EXPECT_EQ(maincontrol->names[1], "Result 1");
    EXPECT_EQ(maincontrol->current, 1);
    EXPECT_TRUE(asked("params", "ClassMarker parameters"));
    sameasthecommandline(1, {"--cv"});

    maincontrol->ChangeTab(0);
    key(0, 'C');
    ASSERT_TRUE(ran(3));
    EXPECT_EQ(maincontrol->names[2], "Result 2");
    sameasthecommandline(2, {"--cv"});
}

// File > Save Solution (and Save Solution As) of the class-marking window
// open its own save dialog, the project not yet having a file.
TEST_F(ClassMarkersInTheWindow, SavingOpensTheClassMarkingSaveDialog)
{
    ASSERT_TRUE(open(datafile, kClassMarkers));
    ASSERT_NE(maincontrol, nullptr);
    for (long command : {4431L, 4432L}) {
        dialogplatform.frames.clear();
        shell->obeyCommand(command);
        spin();
        EXPECT_EQ(dialogplatform.frames, std::vector<std::string>{"show 360 300"}) << command;
    }
}

TEST_F(ClassMarkersInTheWindow, TrainAndTestOnceTrainingClassesAreSet)
{
    // The sample with each class cut in two: ALL and AML train, ALLt and AMLt are tested.
    std::string text = readfile(datafile);
    std::string header = text.substr(0, text.find('\n'));
    int all = 0, aml = 0;
    std::string out;
    size_t start = 0;
    for (size_t comma = header.find(','); start != std::string::npos;
         start = comma == std::string::npos ? comma : comma + 1, comma = header.find(',', start)) {
        std::string c = header.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (c.rfind("\"ALL|", 0) == 0 && ++all > 14)
            c.replace(0, 4, "\"ALLt");
        else if (c.rfind("\"AML|", 0) == 0 && ++aml > 6)
            c.replace(0, 4, "\"AMLt");
        out += (out.empty() ? "" : ",") + c;
    }
    ASSERT_EQ(all, 27);
    datafile = dir + "golub4.csv";
    writefile(datafile, out + text.substr(text.find('\n')));

    ASSERT_TRUE(open(datafile, kClassMarkers));
    Display3& m = *maincontrol->displays[0];
    ASSERT_EQ(m.nbrclass, 4);
    EXPECT_FALSE(m.cantrain);
    // ALL and AML train (key T on the selected class); ALLt joins ALL, AMLt joins AML.
    auto select = [&](int k) { click(0, int(m.classpos[k]) + 20, m.vframepos0); };
    auto link = [&](int k, int target) {
        select(k);
        const int hy = m.noflinklines * 6 + 114;
        drag(0, m.selax, hy, int((m.classpos[target] + m.classpos[target + 1]) / 2), m.vframepos0);
    };
    select(0);
    key(0, 'T');
    select(2);
    key(0, 'T');
    link(1, 0);
    link(3, 2);
    ASSERT_EQ(m.islinked[0], m.islinked[1]);
    ASSERT_EQ(m.islinked[2], m.islinked[3]);
    ASSERT_TRUE(m.cantrain);
    click(0, 90, 72);  // Train/Test
    ASSERT_TRUE(ran(2));
    EXPECT_EQ(maincontrol->displays[1]->tcTask, 3);
    sameasthecommandline(1, {"--train-test", "--train", "ALL,AML", "--link", "ALLt=ALL", "--link", "AMLt=AML"});
}

} // namespace
