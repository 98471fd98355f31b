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

// The sample with its header cells rewritten by `cell` (each cell as the file
// holds it, quotes included) and its columns put in `order` (data columns
// from 0; empty: as they are).
std::string samplewith(const std::string& text, const std::function<std::string(const std::string&)>& cell,
                       const std::vector<int>& order = {})
{
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t comma = 0; comma != std::string::npos; start = comma + 1) {
            // A cell's commas stand inside its quotes.
            comma = start;
            for (bool quoted = false; comma < line.size() && (quoted || line[comma] != ','); ++comma)
                quoted ^= line[comma] == '"';
            cells.push_back(line.substr(start, comma - start));
            if (comma >= line.size())
                comma = std::string::npos;
        }
        std::string row = cells[0] + "," + cells[1];
        for (size_t i = 0; i + 2 < cells.size(); ++i) {
            const std::string& c = cells[2 + size_t(order.empty() ? int(i) : order[i])];
            row += "," + (out.empty() ? cell(c) : c);
        }
        out += row + "\n";
    }
    return out;
}

// A class the names give the samples, as the Master and the command line
// take it: a class of one sample among larger ones, which a run can neither
// learn nor test, is refused with the same message in the window and on the
// command line, whatever the run, and nothing is written; names without '|'
// among names that have one fall into NoClass, named as the user wrote them.
struct ClassCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> renamed;  // header cells, quotes included
    std::vector<std::string> classes;                          // the Master's, "NAME count"
    std::string refusal;                                       // empty: the run is made
    std::string logged;                                        // what the opening logs
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class ClassesOfTheNames : public ClassMarkersInTheWindow, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ClassesOfTheNames, TheMasterAndTheCommandLineTakeThemAlike)
{
    const ClassCase& c = GetParam();
    datafile = dir + "classes.csv";
    writefile(datafile, samplewith(readfile(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv"),
                                   [&](const std::string& cell) {
                                       for (const auto& [from, to] : c.renamed)
                                           if (cell == from)
                                               return to;
                                       return cell;
                                   }));
    ASSERT_TRUE(open(datafile, kClassMarkers));
    Display3& m = *maincontrol->displays[0];
    std::vector<std::string> classes;
    for (int k = 0; k < m.nbrclass; ++k)
        classes.push_back(std::string(m.classname[k]) + " " + std::to_string(m.begclass[k + 1] - m.begclass[k]));
    EXPECT_EQ(classes, c.classes);
    EXPECT_NE(shell->LogText().find(c.logged), std::string::npos) << shell->LogText();
    ASSERT_TRUE(m.cancompute);
    dialogs.asked.clear();
    click(0, 28, 72);  // Cross-val
    if (c.refusal.empty()) {
        ASSERT_TRUE(ran(2));
        sameasthecommandline(1, {"--cv"});
        EXPECT_NE(readfile(dir + "engine.out").find(c.logged), std::string::npos) << readfile(dir + "engine.out");
        return;
    }
    const std::string start = c.refusal.substr(0, c.refusal.find(" has"));
    ASSERT_TRUE(pump([&] { return !shell->IsRunning() && asked("message", start); }));
    EXPECT_EQ(maincontrol->curnbroftab, 1);
    EXPECT_FALSE(maincontrol->displays[1]->iscomputed);
    std::string said;
    for (const FakeDialogs::Asked& a : dialogs.asked)
        if (a.kind == "message" && a.text.rfind(start, 0) == 0)
            said = a.text;
    const std::string lone = start.substr(6);
    const std::string link = "--link " + lone + "=";
    for (const std::string& part : {c.refusal, std::string("Edit Attributes"), link, std::string("Used, in the Master")})
        EXPECT_NE(said.find(part), std::string::npos) << part << " in " << said;

    const std::vector<std::vector<std::string>> runs = {{"--cv"}, {"--train-test", "--train", lone + ",AML"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run[0]);
        std::vector<std::string> args = {"-f" + paramfile, "--analysis", "classmarker", "--data", datafile,
                                         "--save-samples", dir + "samples.txt"};
        args.insert(args.end(), run.begin(), run.end());
        EXPECT_EQ(runengine(args), 1);
        EXPECT_NE(readfile(dir + "engine.err").find(said), std::string::npos) << readfile(dir + "engine.err");
        EXPECT_FALSE(std::filesystem::exists(dir + "samples.txt"));
    }
}

// The sample's names with those of S`first` to S`last` cut to their sample part, after the changes `cut`.
std::vector<std::pair<std::string, std::string>> withoutclass(int first, int last,
                                                              std::vector<std::pair<std::string, std::string>> cut = {})
{
    for (int s = first; s <= last; ++s) {
        const std::string id = (s < 10 ? "S0" : "S") + std::to_string(s);
        cut.emplace_back("\"ALL|" + id + "\"", "\"" + id + "\"");
    }
    return cut;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ClassesOfTheNames,
    ::testing::Values(
        ClassCase{"AClassOfOneSample", {{"\"ALL|S05\"", "\"XYZ|S05\""}}, {"ALL 4", "XYZ 1", "ALL 22", "AML 11"},
                  "Class XYZ has a single sample in the run (S05)", "4 data classes found:"},
        // Named as written, whatever parts the richer names make the reader add.
        ClassCase{"OneSampleWithoutAClass", withoutclass(5, 5, {{"\"AML|S28\"", "\"AML|S28|batch2\""}}),
                  {"ALL 4", "NoClass 1", "ALL 22", "AML 11"},
                  "Class NoClass has a single sample in the run (S05)",
                  "1 of the 38 samples have no class in their names"},
        ClassCase{"FiveSamplesWithoutAClass", withoutclass(1, 5), {"NoClass 5", "ALL 22", "AML 11"}, "",
                  "5 of the 38 samples have no class in their names (no '|'): they fall into the class NoClass."}),
    [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

// ALL's samples in two parts with AML between them: the Master links the
// parts, the log says so, and the run takes them as one class, giving what
// the sample itself gives, here as on the command line.
TEST_F(ClassMarkersInTheWindow, AClassThatComesBackIsLinkedAndRunsAsOne)
{
    std::vector<int> order;
    for (int s : {0, 1, 2, 3})
        order.push_back(s);
    for (int s = 27; s < 38; ++s)
        order.push_back(s);
    for (int s = 4; s < 27; ++s)
        order.push_back(s);
    datafile = dir + "back.csv";
    writefile(datafile, samplewith(readfile(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv"),
                                   [](const std::string& c) { return c; }, order));
    ASSERT_TRUE(open(datafile, kClassMarkers));
    Display3& m = *maincontrol->displays[0];
    ASSERT_EQ(m.nbrclass, 3);
    EXPECT_EQ(m.noflinklines, 1);
    EXPECT_NE(m.islinked[0], 0);
    EXPECT_EQ(m.islinked[2], m.islinked[0]);
    EXPECT_EQ(m.islinked[1], 0);
    const std::string says = "Class ALL comes back after another class (samples S01 to S04, S05 to S27): the "
                             "Master links its parts, so that a run takes them as one class.";
    EXPECT_NE(shell->LogText().find(says), std::string::npos);
    ASSERT_TRUE(m.cancompute);
    click(0, 28, 72);  // Cross-val
    ASSERT_TRUE(ran(2));
    Display3& r = *maincontrol->displays[1];
    EXPECT_EQ(r.classes2c[2], r.classes2c[0]) << "both parts of ALL run as one class";
    EXPECT_NE(r.classes2c[1], r.classes2c[0]);
    sameasthecommandline(1, {"--cv"});
    EXPECT_NE(readfile(dir + "engine.out").find(says), std::string::npos);
    // One AML sample wrong, as on the sample with its columns in order.
    int wrong = 0;
    for (const auto& row : rows(copied(*r.exptable)))
        wrong += classname(cell(row, 5)) != cell(row, 4);
    EXPECT_EQ(wrong, 1);
}

} // namespace
