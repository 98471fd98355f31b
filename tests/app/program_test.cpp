// The desktop program as a user drives it (offscreen Qt): the application
// object with its worker tasks, the real engine and the graph windows, on the
// bundled sample; presses and keys go in through the windows' own paths.
#include "programfixture.h"

#include "engine/bhstring.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"

#include <cmath>
#include <map>
#include <sstream>

namespace {

// What a table's copy puts on the clipboard.
template <class Table>
std::string copied(Table& t)
{
    BHString s;
    t.CopyText(s);
    return s.getText() ? s.getText() : "";
}

// Tab-separated lines after the header, as cells.
std::vector<std::vector<std::string>> rows(const std::string& text)
{
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
            cells.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        cells.push_back(line.substr(start));
        out.push_back(cells);
    }
    return out;
}

std::string cell(const std::vector<std::string>& r, size_t i) { return i < r.size() ? r[i] : std::string(); }

// The page names a sample without its class and a linked run class by its
// member count ("[*2] AML"); the files give the whole name and the class.
std::string samplename(const std::string& s) { return s.substr(s.find('|') == std::string::npos ? 0 : s.find('|') + 1); }
std::string classname(const std::string& s) { return s.rfind("[*", 0) == 0 && s.find("] ") != std::string::npos ? s.substr(s.find("] ") + 2) : s; }

// Marker gene, class and signal-to-noise of every marker, sorted.
std::vector<std::string> markerset(const std::string& text)
{
    std::vector<std::string> set;
    for (const auto& r : rows(text))
        set.push_back(cell(r, 1) + " " + classname(cell(r, 3)) + " " + cell(r, 5));
    std::sort(set.begin(), set.end());
    return set;
}

class ClassMarkersInTheWindow : public ProgramTest {
protected:
    // The result page `tab` against the command line's files for the same run.
    void sameasthecommandline(int tab, const std::vector<std::string>& switches)
    {
        ASSERT_NE(maincontrol, nullptr);
        Display3& page = *maincontrol->displays[tab];
        ASSERT_TRUE(page.iscomputed);
        std::vector<std::string> args = {"-f" + paramfile, "--analysis", "classmarker", "--data", datafile,
                                         "--save-markers", dir + "markers.txt", "--save-samples", dir + "samples.txt"};
        args.insert(args.end(), switches.begin(), switches.end());
        ASSERT_EQ(runengine(args), 0);
        EXPECT_EQ(markerset(copied(*page.markertable)), markerset(readfile(dir + "markers.txt")));
        // Per sample the class assigned and the confidence (the command line gives it as a percentage).
        std::map<std::string, std::vector<std::string>> shown;
        for (const auto& r : rows(copied(*page.exptable)))
            shown[cell(r, 0)] = r;
        const auto written = rows(readfile(dir + "samples.txt"));
        ASSERT_FALSE(written.empty());
        int assigned = 0;
        for (const auto& w : written) {
            const auto& s = shown[cell(w, 0)];
            EXPECT_EQ(samplename(cell(s, 1)), samplename(cell(w, 1)));
            EXPECT_EQ(classname(cell(s, 5)), classname(cell(w, 5))) << "sample " << cell(w, 0);
            if (cell(w, 5).empty())
                continue;
            ++assigned;
            const double percent = atof(cell(w, 6).c_str()), onpage = atof(cell(s, 6).c_str());
            EXPECT_TRUE(std::fabs(100 * onpage - percent) <= 0.5 || std::fabs(onpage - percent) <= 0.0005)
                << "sample " << cell(w, 0) << ": " << cell(s, 6) << " against " << cell(w, 6);
        }
        EXPECT_GT(assigned, 0);
    }
    // Runs end on the main task; a run's tab is current once it shows its result.
    bool ran(int tabs)
    {
        return pump([&] { return maincontrol && maincontrol->curnbroftab == tabs && maincontrol->displays[tabs - 1]->iscomputed && !shell->IsRunning(); }, 120);
    }
};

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
