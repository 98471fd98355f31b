// The save dialog of the class-marking window over a small Master page: its
// face on the Master and on a result tab, its boxes and what they store, and
// the data set of the Master read back where the program reads it.
#include "fixedpublishprefs.h"
#include "dialogtesthost.h"
#include "pagefixture.h"

#include "engine/callbacks.h"
#include "engine/runflags.h"
#include "model/hooks/windowhooks.h"
#include "publish/choosecmsave.h"
#include "engine/numbertext.h"
#include "publish/clusterexports.h"
#include "publish/publishprefs.h"
#include "engine/keys.h"
#include "support/textfile.h"

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the save dialog with scripted clicks over a page of four genes and six samples, then
// checks its close code, the stored preferences, the messages and the files written. The fixture
// routes preferences, the save browser and the recent-files menu into variables of this file, so a
// test sets prefs and answer before the dialog runs and reads asked and recent afterwards. Later
// tests call the functions that build the data set text directly, or read a saved file back with
// readerchip. The closing tests cover the number format of single rows, without any dialog. Much
// of the state is global, so SetUp resets it and TearDown puts the hooks back.
std::string readall(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using kvtest::lines;

// Gives the expected text of a value in a row of ordinary scale. The largest float needs 39
// digits, a point, six decimals and a sign, 47 characters in all, so the buffer holds any value.
std::string printed(float v)
{
    char b[64];
    snprintf(b, sizeof b, "%f", double(v));
    return b;
}

// The dialog reads and writes this object through the preferences hook. A test must therefore
// change it before constructing the dialog, whose boxes take their starting state from it.
publishprefs prefs;

// What the save browser was asked, and its answer.
struct browser {
    std::string name, extension, title;
    int calls = 0;
};
browser asked;
std::string answer;  // empty: refused
// Records the request before deciding, so a refused one counts in asked.calls as well. Null texts
// are kept as empty strings, because a std::string cannot be built from a null pointer. The
// caller's name changes only when an answer is set.
bool answerbrowser(std::string& name, const char* extension, const char* title, const char*)
{
    ++asked.calls;
    asked.name = name, asked.extension = extension ? extension : "", asked.title = title ? title : "";
    if (answer.empty())
        return false;
    name = answer;
    return true;
}

// Stands at namespace scope because the lambda that fills it captures nothing.
std::vector<std::string> recent;

// Supplies the gene count storage that chipcore leaves to its derived classes, which is enough to
// read a saved data set back in the tests below.
struct readerchip : chipcore {
    uint32_t NBROBJ = 0;
    void setobjcount(uint32_t n) override { NBROBJ = n; }
    uint32_t objcount() const override { return NBROBJ; }
};

// Four genes over three classes of two samples: filtered values g + s / 10,
// values as read 100 g + s + 0.25; the dialog and its solution.
class CMSaveDialog : public Page {
protected:
    void SetUp() override
    {
        prefs = publishprefs();
        // Static, as is the browser below, because the hooks keep their addresses after SetUp has
        // returned.
        static FixedPublishPrefs fixed;
        fixed.object = &prefs;
        setpublishprefshooks(&fixed);
        struct Browser : DatabaseSaveDialog {
            bool ask(std::string& name, const char* extension, const char* title, const char* caption) override
            {
                return answerbrowser(name, extension, title, caption);
            }
        };
        static Browser answering;
        setdatabasesavedialog(&answering);
        asked = browser();
        answer.clear();
        recent.clear();
        keptrecent = addonerecentmenu;
        addonerecentmenu = [](const char* path) { recent.push_back(path); };
        for (int g = 0; g < 4; ++g) {
            std::vector<float> r;
            for (int s = 0; s < 6; ++s)
                r.push_back(float(g) + float(s) / 10.0f);
            rows.push_back(r);
        }
        open(rows, {0, 0, 1, 1, 2, 2});
        // Both value sets encode gene and sample, so a written number tells where it came from:
        // gene 2, sample 4 is 2.4 filtered and 204.25 as read. The quarter is exact in binary, so
        // the values as read survive printing and reading unchanged.
        for (uint32_t o = 0; o < genes; ++o) {
            objdata[o]->origdata = static_cast<float*>(malloc(sizeof(float) * nbrmeasures));
            for (uint32_t s = 0; s < nbrmeasures; ++s)
                objdata[o]->origdata[s] = raw(o, s);
        }
        // The solution's gene count is all the dialog reads of it.
        indi.nbrobj = genes;
        dir = getenv("HOME");
    }
    // The two stop flags are cleared along with the hooks, since one left set would make the data
    // sets of later tests come out empty.
    void TearDown() override
    {
        setpublishprefshooks(nullptr);
        setdatabasesavedialog(nullptr);
        addonerecentmenu = keptrecent;
        Fastabortrequested = faststoprequested = 0;
    }
    static float raw(uint32_t g, uint32_t s) { return 100.0f * float(g) + float(s) + 0.25f; }
    std::string path(const std::string& name) const { return (fs::path(dir) / name).string(); }
    // Wants the whole text and its attribute to match, where inlog below is content with a part of
    // the text and ignores the attribute.
    bool logged(const std::string& text, uint32_t attribute) const
    {
        for (const auto& [a, t] : g.logged)
            if (t == text && a == attribute)
                return true;
        return false;
    }
    bool inlog(const std::string& part) const
    {
        for (const auto& l : g.logged)
            if (l.second.find(part) != std::string::npos)
                return true;
        return false;
    }
    bool shown(const std::string& m) const { return std::find(g.messages.begin(), g.messages.end(), m) != g.messages.end(); }
    // The dialog of the current tab, run until the script ends it; its close code.
    int run(ChooseCMSave& d) { return d.ShowDialog(); }
    // Classes to C2, C0, C1, as the Master's reorder leaves them.
    void reorder()
    {
        Display3& m = master();
        m.InitReorder();
        // The entry at each place names the class that moves there. With 2, 0, 1 the samples
        // appear in the order S5, S6, S1, S2, S3, S4, and per-class arrays such as isused are
        // indexed by the new places from then on.
        m.classorder[0] = 2, m.classorder[1] = 0, m.classorder[2] = 1;
        m.ApplyReorder();
    }

    std::vector<std::vector<float>> rows;
    std::string dir;
    decltype(addonerecentmenu) keptrecent = nullptr;
};

TEST_F(CMSaveDialog, FaceOnTheMasterAndOnAResultTab)
{
    ScriptedDialogsBeside dialogs(g);
    RecordingServices text;
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    EXPECT_EQ(d.kspbutton.x, 280);
    EXPECT_EQ(d.kspbutton.y, 38);
    EXPECT_EQ(d.csvbutton.y, 163);
    EXPECT_EQ(d.kscbutton.y, 248);
    EXPECT_EQ(d.cancelbutton.x, 155);
    EXPECT_EQ(d.helpbutton.y, 276);
    EXPECT_EQ(d.additionalbox.y, 243);
    EXPECT_EQ(d.kscbutton.label, "Save KSC");
    EXPECT_STREQ(d.MouseHint(d.kspbutton.x + 5, d.kspbutton.y + 5), "Save as Kestrivale Project");
    EXPECT_STREQ(d.MouseHint(d.kscbutton.x + 5, d.kscbutton.y + 5), "Save as Kestrivale coloring scheme");
    EXPECT_STREQ(d.MouseHint(d.rejectedbox.x + 5, d.rejectedbox.y + 5), "Include rejected genes");
    EXPECT_EQ(d.kscbutton.style, ButtonStyle::disabled) << "the Master has no classification";
    EXPECT_EQ(d.additionalbox.enabled, 0);
    static std::vector<std::string> pages;
    pages.clear();
    const auto keptshowhelp = showhelp;
    // The replacement captures nothing, so the list it fills is static and is cleared first. The
    // old function is put back right after the run.
    showhelp = [](const char* page) { pages.push_back(page); };
    // A press on the disabled Save KSC does nothing; Help keeps the dialog.
    dialogs.click(d.kscbutton.x, d.kscbutton.y).click(d.helpbutton.x, d.helpbutton.y).key(KEYESCAPE);
    EXPECT_EQ(run(d), 0);
    showhelp = keptshowhelp;
    // One page opened and a close code of 0 show the whole script: the disabled button neither
    // saved nor closed, Help left the dialog open, and Escape ended it.
    EXPECT_EQ(pages, std::vector<std::string>{"HowTo/HowToSaveSolution.htm"});
    EXPECT_EQ(dialogs.shown.back(), "show 360 300");
    const auto drawn = [&](const std::string& s, int x, int y) {
        for (const auto& t : text.texts)
            if (t.text == s && t.x == x && t.y == y)
                return true;
        return false;
    };
    EXPECT_TRUE(drawn("Save as Kestrivale Project", 20, 10));
    EXPECT_TRUE(drawn("results.", 30, 58));
    EXPECT_TRUE(drawn("This option will generate an Kestrivale input file", 30, 91));
    EXPECT_TRUE(drawn("Save as KSC classification", 20, 195));
    EXPECT_TRUE(drawn("This option will generate an Kestrivale Classification", 30, 211));
    EXPECT_TRUE(drawn("file with the current results. [ Master ]", 30, 227));
    for (const auto& t : text.texts)
        EXPECT_EQ(t.text.find("Kestrivle"), std::string::npos) << t.text;

    // The dialog takes the state of its button and box from the tab that is current when it is
    // constructed. The result therefore has to exist and be selected first, and a second dialog is
    // needed to see the change.
    setmarkers({{0, {0, -1, -1, -1}, false}, {1, {1, -1, -1, -1}, false}});
    result(1);
    maincontrol->ChangeTab(1);
    // Drops the first dialog's texts, so that the caption found later must come from the second
    // one.
    text.texts.clear();
    ChooseCMSave r("Choose Save Option", 360, 300, &indi);
    EXPECT_EQ(r.kscbutton.style, ButtonStyle::normal);
    EXPECT_EQ(r.additionalbox.enabled, 1);
    // Save KSC writes the tab's classification and closes the dialog.
    g.fileanswers = {path("result.ksc")};
    dialogs.click(r.kscbutton.x, r.kscbutton.y);
    EXPECT_EQ(run(r), ChooseCMSave::kClassification);
    EXPECT_TRUE(drawn("file with the current results. [ Result 1 ]", 30, 227));
    EXPECT_NE(readall(path("result.ksc")).find("G0\t0\t1.0\t0\tC0\n"), std::string::npos);
}

TEST_F(CMSaveDialog, RejectedGenesFollowTheNormalizedBoxAndKeepTheirState)
{
    prefs.scmdcsvusenormalized = 1;
    prefs.scmdcsvincluderejected = 1;
    ScriptedDialogsBeside dialogs(g);
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    EXPECT_EQ(d.normalizedbox.state, 1);
    EXPECT_EQ(d.rejectedbox.state, 1);
    EXPECT_EQ(d.rejectedbox.enabled, 0);
    // Queues a press and a release five pixels inside the box. Nothing happens until the dialog
    // runs, so box states can be checked only in the steps queued between.
    const auto box = [&](BHCheckBox& b) { dialogs.press(b.x + 5, b.y + 5).release(b.x + 5, b.y + 5); };
    box(d.rejectedbox);
    dialogs.then([&] { EXPECT_EQ(d.rejectedbox.state, 1) << "a disabled box takes no press"; });
    box(d.normalizedbox);
    dialogs.then([&] {
        EXPECT_EQ(d.normalizedbox.state, 0);
        EXPECT_EQ(d.rejectedbox.enabled, 1);
        EXPECT_EQ(d.rejectedbox.state, 1);
    });
    // Now enabled, the rejected box goes from 1 to 0. Turning the normalized box on again disables
    // it without touching that 0, and the close box stores it.
    box(d.rejectedbox);
    box(d.normalizedbox);
    dialogs.then([&] {
        EXPECT_EQ(d.rejectedbox.enabled, 0);
        EXPECT_EQ(d.rejectedbox.state, 0);
    });
    dialogs.closebox();
    EXPECT_EQ(run(d), 0);
    EXPECT_EQ(prefs.scmdcsvusenormalized, 1);
    EXPECT_EQ(prefs.scmdcsvincluderejected, 0) << "the close box stores the boxes";
}

// Every way out but Help stores the four boxes, whether the action closed the dialog or not.
TEST_F(CMSaveDialog, BoxesAreStoredAtEveryAction)
{
    // The box for additional markers is disabled on the Master, so a result tab is needed for all
    // four boxes to take a press.
    setmarkers({{0, {0, -1, -1, -1}, false}});
    result(1);
    maincontrol->ChangeTab(1);
    const struct {
        const char* what;
        BHButton ChooseCMSave::*button;  // null: the close box
        int closes;                      // -1: stays open (ended by Escape)
    } cases[] = {{"Cancel", &ChooseCMSave::cancelbutton, 0},
                 {"close box", nullptr, 0},
                 {"refused project", &ChooseCMSave::kspbutton, -1},
                 {"refused classification", &ChooseCMSave::kscbutton, ChooseCMSave::kClassification},
                 {"refused data set", &ChooseCMSave::csvbutton, -1}};
    ScriptedDialogsBeside dialogs(g);
    for (const auto& c : cases) {
        prefs = publishprefs();
        ChooseCMSave d("Choose Save Option", 360, 300, &indi);
        // The order matters: the normalized box starts on and keeps the rejected box disabled, so
        // it has to be switched off first. One press each turns the defaults 0, 1, 0, 0 into 1, 0,
        // 1, 1, the values expected below.
        for (BHCheckBox* b : {&d.usedbox, &d.normalizedbox, &d.rejectedbox, &d.additionalbox})
            dialogs.press(b->x + 5, b->y + 5).release(b->x + 5, b->y + 5);
        if (c.button) {
            const BHButton& b = d.*c.button;
            dialogs.click(b.x, b.y);
            if (c.closes < 0) {
                // Stored at the action itself, before Escape stores them again.
                dialogs.then([&] { EXPECT_EQ(prefs.scmdcsvincludeused, 1) << c.what; });
                dialogs.key(KEYESCAPE);
            }
        } else {
            dialogs.closebox();
        }
        // A case marked -1 is ended by Escape, whose close code is 0. The refused classification
        // closes with its own code all the same.
        EXPECT_EQ(run(d), std::max(c.closes, 0)) << c.what;
        EXPECT_EQ(prefs.scmdcsvincludeused, 1) << c.what;
        EXPECT_EQ(prefs.scmdcsvusenormalized, 0) << c.what;
        EXPECT_EQ(prefs.scmdcsvincluderejected, 1) << c.what;
        EXPECT_EQ(prefs.scmdincludeaddmarkers, 1) << c.what;
    }
    // The classification asks for its file by another way than this browser, so it adds nothing to
    // the count.
    EXPECT_EQ(asked.calls, 2) << "the project's browser and the data set's, both refused";
}

TEST_F(CMSaveDialog, NoEnabledExperimentStopsBeforeAnyPrompt)
{
    prefs.scmdcsvincludeused = 1;
    for (int k = 0; k < master().nbrclass; ++k)
        master().isused[k] = 0;
    // The browser would accept this path if it were asked, so the absent file and the zero calls
    // show that the check for experiments comes first.
    answer = path("never.csv");
    ScriptedDialogsBeside dialogs(g);
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    dialogs.click(d.csvbutton.x, d.csvbutton.y).key(KEYESCAPE);
    EXPECT_EQ(run(d), 0) << "the dialog stays open";
    EXPECT_TRUE(shown("Unable to process : No enabled experiments."));
    EXPECT_EQ(asked.calls, 0);
    EXPECT_TRUE(logged("Create experiment index\n", levelattribute(loglevel::note)));
    EXPECT_FALSE(fs::exists(answer));
}

TEST_F(CMSaveDialog, DatasetFollowsTheClassOrderWithNA)
{
    // The expected rows and the page's own values are changed together, and before the reorder.
    // Column 4 is sample S5, which then moves to the first place, so the gap shows up at the start
    // of G2's row.
    rows[2][4] = NA;
    objdata[2]->cmcolumndata[4] = NA;
    reorder();
    answer = path("master.csv");
    ScriptedDialogsBeside dialogs(g);
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    dialogs.click(d.csvbutton.x, d.csvbutton.y);
    EXPECT_EQ(run(d), ChooseCMSave::kDataset);
    EXPECT_EQ(asked.name, "Myfile.csv");
    EXPECT_EQ(asked.extension, "csv");
    EXPECT_EQ(asked.title, "Save as csv dataset");
    EXPECT_EQ(recent, std::vector<std::string>{answer});
    EXPECT_TRUE(logged("Create experiment index\n", levelattribute(loglevel::note)));
    EXPECT_TRUE(logged("Data saved as Kestrivale input file.\n", 0x017F0000));
    EXPECT_TRUE(logged("File '" + answer + "'.\n", 0x017F0000));

    // Positions after the reorder hold the file's samples 5, 6, 1, 2, 3, 4.
    const int from[6] = {4, 5, 0, 1, 2, 3};
    const std::vector<std::string> got = lines(readall(answer));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "Name,Description,\"C2|S5\",\"C2|S6\",\"C0|S1\",\"C0|S2\",\"C1|S3\",\"C1|S4\"");
    for (uint32_t o = 0; o < 4; ++o) {
        std::string want = "\"G" + std::to_string(o) + "\",\"\"";
        for (int q = 0; q < 6; ++q)
            want += "," + (rows[o][size_t(from[q])] == NA ? std::string("NA") : printed(rows[o][size_t(from[q])]));
        EXPECT_EQ(got[o + 1], want);
    }
    EXPECT_EQ(got[3].substr(0, 13), "\"G2\",\"\",NA,2.") << "the missing value first, as the class order puts it";

    // Only the enabled classes: the C0 columns (now the second class) are left out.
    master().isused[1] = 0;
    // The result lists places, not sample numbers. Class C0 holds places 2 and 3 after the
    // reorder, so 0, 1, 4 and 5 remain.
    const std::vector<int32_t> enabled = masterexperiments(master(), true);
    EXPECT_EQ(enabled, (std::vector<int32_t>{0, 1, 4, 5}));
    std::string text;
    masterdatasettext(master(), enabled, masterdatasetoptions{true, true, false}, text);
    EXPECT_EQ(lines(text)[0], "Name,Description,\"C2|S5\",\"C2|S6\",\"C1|S3\",\"C1|S4\"");
}

TEST_F(CMSaveDialog, NormalizedAndRawRows)
{
    objdata[1]->filterreason = 4;
    objdata[3]->filterreason = 1;
    const std::vector<int32_t> all = masterexperiments(master(), false);
    const struct {
        // Rejected genes come out only when values as read are written as well: asking for them
        // with normalized values still gives genes 0 and 2. The reasons 4 and 1 set above both
        // count as rejected.
        bool normalized, rejected;
        std::vector<uint32_t> genes;
    } cases[] = {{true, false, {0, 2}}, {true, true, {0, 2}}, {false, false, {0, 2}}, {false, true, {0, 1, 2, 3}}};
    for (const auto& c : cases) {
        // The three options are enabled classes only, normalized values and rejected genes, in
        // that order.
        const masterdatasetoptions o{false, c.normalized, c.rejected};
        std::string text;
        EXPECT_EQ(masterdatasettext(master(), all, o, text), c.genes.size());
        // The row count is also available without building the text and has to agree with it.
        EXPECT_EQ(masterdatasetrows(master(), o), c.genes.size());
        const std::vector<std::string> got = lines(text);
        ASSERT_EQ(got.size(), c.genes.size() + 1);
        for (size_t i = 0; i < c.genes.size(); ++i) {
            const uint32_t o = c.genes[i];
            std::string want = "\"G" + std::to_string(o) + "\",\"\"";
            for (uint32_t s = 0; s < 6; ++s)
                want += "," + printed(c.normalized ? rows[o][s] : raw(o, s));
            EXPECT_EQ(got[i + 1], want) << c.normalized << c.rejected;
        }
    }
}

// Values as read at the scale of concentrations keep six significant digits.
TEST_F(CMSaveDialog, TinyValuesKeepTheirDigits)
{
    // The first value becomes 0.000000025, which six fixed decimals would turn into zero.
    for (uint32_t o = 0; o < genes; ++o)
        for (uint32_t s = 0; s < nbrmeasures; ++s)
            objdata[o]->origdata[s] = raw(o, s) * 1e-7f;
    const std::vector<int32_t> all = masterexperiments(master(), false);
    std::string text;
    ASSERT_EQ(masterdatasettext(master(), all, masterdatasetoptions{false, false, true}, text), genes);
    const std::vector<std::string> got = lines(text);
    ASSERT_EQ(got.size(), genes + 1);
    EXPECT_EQ(got[1], "\"G0\",\"\",0.000000025,0.000000125,0.000000225,0.000000325,0.000000425,0.000000525");
    for (uint32_t o = 0; o < genes; ++o) {
        std::stringstream line(got[o + 1]);
        std::string cell;
        // Skips the name and description cells. Splitting at plain commas works because the names
        // here contain none.
        std::getline(line, cell, ','), std::getline(line, cell, ',');
        for (const int32_t s : all) {
            ASSERT_TRUE(std::getline(line, cell, ','));
            const float v = objdata[o]->origdata[s];
            // Rounding to six significant digits is off by at most half a unit of the last one, a
            // relative 5e-6 in the worst case, near 1.00000. The small excess leaves room for the
            // conversion back to float.
            EXPECT_NEAR(strtof(cell.c_str(), nullptr), v, 5.0001e-6f * v) << cell;
        }
    }
}

// A data set of no gene touches no file and saves nothing, whatever the reason.
TEST_F(CMSaveDialog, NoRowsTouchNoFile)
{
    const std::string file = path("kept.csv");
    // Each case leaves the data set empty in its own way. For the two flags the genes themselves
    // would pass, and it is the pending request that yields no rows.
    const struct {
        const char* why;
        void (*make)(ks3indi&);
    } cases[] = {{"every gene filtered out",
                  [](ks3indi&) {
                      for (uint32_t o = 0; o < 4; ++o)
                          objdata[o]->filterreason = 2;
                  }},
                 {"fast stop pending", [](ks3indi&) { faststoprequested = 1; }},
                 {"fast abort pending", [](ks3indi&) { Fastabortrequested = 1; }}};
    ScriptedDialogsBeside dialogs(g);
    for (const auto& c : cases) {
        // The file exists and the browser would answer with its path, so finding the old text
        // afterwards shows that it was not even opened for writing.
        std::ofstream(file) << "a good file\n";
        c.make(indi);
        answer = file;
        asked = browser();
        g.messages.clear();
        g.logged.clear();
        ChooseCMSave d("Choose Save Option", 360, 300, &indi);
        dialogs.click(d.csvbutton.x, d.csvbutton.y).key(KEYESCAPE);
        EXPECT_EQ(run(d), 0) << c.why;
        EXPECT_TRUE(shown("Warning: No genes present in the file.")) << c.why;
        EXPECT_EQ(asked.calls, 0) << c.why;
        EXPECT_EQ(readall(file), "a good file\n") << c.why;
        EXPECT_FALSE(inlog("Data saved")) << c.why;
        EXPECT_TRUE(recent.empty()) << c.why;
        // The cases share one page, so the reasons and flags are cleared before the next case;
        // otherwise it would be empty because of the previous one.
        for (uint32_t o = 0; o < 4; ++o)
            objdata[o]->filterreason = 0;
        Fastabortrequested = faststoprequested = 0;
    }
    // A solution without genes writes nothing either.
    ks3indi empty;
    ChooseCMSave d("Choose Save Option", 360, 300, &empty);
    g.messages.clear();
    dialogs.click(d.csvbutton.x, d.csvbutton.y).key(KEYESCAPE);
    EXPECT_EQ(run(d), 0);
    EXPECT_TRUE(shown("Warning: No genes present in the file."));
}

TEST_F(CMSaveDialog, QuotedNamesReadBack)
{
    // The genes and the page own these strings as heap memory, so the old one is freed before a
    // fresh copy takes its place.
    free(objdata[0]->name);
    objdata[0]->name = kv_strdup("a \"b\", c");
    free(objdata[1]->description);
    objdata[1]->description = kv_strdup("say \"hi\"");
    free(master().classname[1]);
    master().classname[1] = kv_strdup("C\"1");
    // Saves the values as read, which are the ones compared with origdata after reading.
    prefs.scmdcsvusenormalized = 0;
    answer = path("quoted.csv");
    ScriptedDialogsBeside dialogs(g);
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    dialogs.click(d.csvbutton.x, d.csvbutton.y);
    ASSERT_EQ(run(d), ChooseCMSave::kDataset);

    // The page stands on the global gene data that reading the file fills anew, so it is deleted
    // first, and its pointer cleared so that nothing uses it afterwards.
    delete maincontrol;
    maincontrol = nullptr;
    readerchip chip;
    ASSERT_EQ(chip.readcsvdata(answer.c_str(), nullptr, 0), 1);
    ASSERT_EQ(chip.NBROBJ, 4u);
    EXPECT_STREQ(objdata[0]->name, "a \"b\", c");
    EXPECT_STREQ(objdata[1]->description, "say \"hi\"");
    EXPECT_STREQ(attribname[2], "C\"1|S3");
    EXPECT_STREQ(attribname[5], "C2|S6");
    // Exact equality is justified: a value such as 305.25 prints fully within six decimals.
    for (uint32_t o = 0; o < 4; ++o)
        for (uint32_t s = 0; s < 6; ++s)
            EXPECT_EQ(objdata[o]->origdata[s], raw(o, s)) << o << " " << s;
}

// The data set's attribute names head the file when they name the parts of
// the experiments' names (class|sample here), and reopen as they were saved.
TEST_F(CMSaveDialog, AttributeNamesReadBack)
{
    // The experiments' names have two parts, class and sample. Two attribute names fit and are
    // joined with a bar, in quotes if one contains a comma. One name or none does not fit, so the
    // cell reads Name and the reader numbers the attributes itself.
    const struct {
        std::vector<const char*> names;
        const char* header;  // the header's first cell
        const char* reopened[2];
    } cases[] = {
        {{"Tissue", "Patient"}, "Tissue|Patient", {"Tissue", "Patient"}},
        {{"Tissue,type", "Patient"}, "\"Tissue,type|Patient\"", {"Tissue,type", "Patient"}},
        // Names that do not fit the parts: the reader names them.
        {{"Tissue"}, "Name", {"Attrib1", "Attrib2"}},
        {{}, "Name", {"Attrib1", "Attrib2"}},
    };
    prefs.scmdcsvusenormalized = 0;
    ScriptedDialogsBeside dialogs(g);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Taken by reference so that the array entries themselves are freed and nulled. Otherwise
        // the case with a single name would keep Patient from the case before it.
        for (char*& t : attribtype) {
            free(t);
            t = nullptr;
        }
        for (size_t n = 0; n < cases[i].names.size(); ++n)
            attribtype[n] = kv_strdup(cases[i].names[n]);
        answer = path("named" + std::to_string(i) + ".csv");
        ChooseCMSave d("Choose Save Option", 360, 300, &indi);
        dialogs.click(d.csvbutton.x, d.csvbutton.y);
        ASSERT_EQ(run(d), ChooseCMSave::kDataset);
    }
    // Saving needs the page and reading back needs it gone, so the files of all cases are written
    // in the first loop and read in this second one.
    delete maincontrol;
    maincontrol = nullptr;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string file = path("named" + std::to_string(i) + ".csv");
        // The text ",Description" has 12 characters, so the header's first cell and the column
        // after it are compared together, 14 + 12 = 26 characters for Tissue|Patient.
        EXPECT_EQ(lines(readall(file))[0].substr(0, strlen(c.header) + 12), c.header + std::string(",Description"));
        readerchip chip;
        ASSERT_EQ(chip.readcsvdata(file.c_str(), nullptr, 0), 1) << c.header;
        EXPECT_STREQ(attribtype[0], c.reopened[0]) << c.header;
        EXPECT_STREQ(attribtype[1], c.reopened[1]) << c.header;
        EXPECT_EQ(attribtype[2], nullptr) << c.header;
        EXPECT_STREQ(attribname[2], "C1|S3");
        fs::remove(file);
    }
}

TEST_F(CMSaveDialog, RefusedBrowserKeepsTheDialogAndAnUnwritablePathClosesIt)
{
    ScriptedDialogsBeside dialogs(g);
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    const std::string nowhere = path("none/x.csv");
    // No answer is set at this click, so the browser refuses and the dialog stays. The queued step
    // then supplies a path in a directory that does not exist, and the second click closes the
    // dialog with the data set's code although the file cannot be opened.
    dialogs.click(d.csvbutton.x, d.csvbutton.y);
    dialogs.then([&] {
        EXPECT_EQ(asked.calls, 1);
        answer = nowhere;
    });
    dialogs.click(d.csvbutton.x, d.csvbutton.y);
    EXPECT_EQ(run(d), ChooseCMSave::kDataset);
    EXPECT_EQ(asked.calls, 2);
    EXPECT_TRUE(shown("Can't open " + nowhere + " for writing."));
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_FALSE(inlog("Data saved"));
    EXPECT_TRUE(recent.empty());

    // The project: refused keeps the dialog, a name writes it and closes.
    ChooseCMSave p("Choose Save Option", 360, 300, &indi);
    // Clearing the answer now makes the first project click a refusal; the step between the clicks
    // sets the name for the second.
    answer.clear();
    dialogs.click(p.kspbutton.x, p.kspbutton.y);
    dialogs.then([&] { answer = path("p.ksp"); });
    dialogs.click(p.kspbutton.x, p.kspbutton.y);
    EXPECT_EQ(run(p), ChooseCMSave::kProject);
    EXPECT_EQ(asked.name, "Project.ksp");
    EXPECT_NE(readall(path("p.ksp")).find("<RawData>"), std::string::npos);
}

TEST_F(CMSaveDialog, TheSolutionsSaveRequestOpensIt)
{
    ScriptedDialogsBeside dialogs(g);
    dialogs.then([&] { EXPECT_EQ(dialogs.frame(0).title, "Choose Save Option"); }).key(KEYESCAPE);
    // The request runs the dialog itself, so its script must already be queued. Each further
    // request that opens the dialog needs an Escape of its own.
    EXPECT_FALSE(indi.beforesavesolution());
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"show 360 300"});
    // Without a project path the direct save asks through the dialog too.
    dialogs.key(KEYESCAPE);
    EXPECT_TRUE(indi.savesolutiondirect());
    EXPECT_EQ(dialogs.shown.size(), 2u);
    // Outside the class-marker analysis the clustering's request answers.
    classmarker = 0;
    // No key is queued here because no dialog may open; the count of shown dialogs stays at 2.
    EXPECT_FALSE(indi.beforesavesolution());
    EXPECT_EQ(dialogs.shown.size(), 2u);
    classmarker = 1;
}

// A value in a row of ordinary scale (its largest 0.1 or more) is written as
// "%f" writes it, a zero without its sign; one of 1e30 or more in size, which
// every reader takes as missing, as "NA".
TEST(DataValue, PrintsAsPrintfDoes)
{
    const float fixed[] = {0.0f, -0.0f, 1.0f, -1.5f, 0.0078125f, -0.0078125f, 2.5e-7f, -4e-7f, 1e-30f,
                           123456.789f, 3e12f, -9.1e15f, 1e20f, 3.4e38f, 0.1f, 0.3f, 2.0000005f};
    std::vector<float> values(std::begin(fixed), std::end(fixed));
    std::mt19937 rng(58);
    std::uniform_int_distribution<uint32_t> bits;
    while (values.size() < 20000) {
        float v;
        const uint32_t b = bits(rng);
        memcpy(&v, &b, sizeof v);
        // Odd sizes take the random bits as they are, which spreads the values over the whole
        // exponent range. Even sizes take a moderate number from the same bits: 100003 gives 3
        // divided by 2 to the 13th, about 0.000366.
        if (std::isfinite(v) && v != MISSINGVALUE)
            values.push_back(values.size() % 2 ? v : std::ldexp(float(b % 100000), -int(b % 30)));
    }
    for (const float v : values) {
        // The 1.0 beside the value keeps the row's largest at 0.1 or more, so even a tiny value is
        // written with six decimals.
        const float row[2] = {v, 1.0f};
        std::string out;
        appenddatarow(out, row, nullptr, 2, 6, ',', false, "NA");
        std::string want = printed(v);
        // Removes the sign only if the text has no other digit than zero: -4e-7 prints as
        // -0.000000 and is expected as 0.000000, while -1.500000 keeps its sign.
        if (want[0] == '-' && want.find_first_not_of("-0.") == std::string::npos)
            want.erase(0, 1);
        // At the missing mark or beyond, a reader takes no value: none is written.
        if (!(std::fabs(v) < MISSINGVALUE))
            want = "NA";
        ASSERT_EQ(out, want + ",1.000000,") << v;
    }
}

// The row's scale decides: a row below 0.1 keeps six significant digits of
// each value, one of ordinary scale six decimals; missing values are "NA".
TEST(DataValue, RowsKeepSixDigitsAtTheirScale)
{
    const float NA = MISSINGVALUE;
    const struct {
        std::vector<float> values;
        std::vector<int32_t> positions;  // none: every value in order
        char sep;
        bool before;
        const char* text;
    } cases[] = {
        {{1.234e-7f, -3e-7f, 3.2e-5f, 0.0000499f, NA}, {}, ',', true,
         ",0.0000001234,-0.0000003,0.000032,0.0000499,NA"},
        {{1e-23f, 5e-24f}, {}, ',', true, ",0.00000000000000000000001,0.000000000000000000000005"},
        {{0.12345678f, 1.234e-7f, -3e-7f}, {}, '\t', false, "0.123457\t0.000000\t0.000000\t"},
        {{0.012345678f, 2.5f, NA}, {2, 0}, ',', true, ",NA,0.0123457"},
        {{0.012345678f, 2.5f, 0.05f}, {2, 0}, ',', true, ",0.050000,0.0123457"},
        {{NA, NA}, {}, ',', true, ",NA,NA"},
    };
    for (const auto& c : cases) {
        std::string out;
        // Positions choose the values and their order, and a null pointer takes the first ones as
        // they stand. Only chosen values set the scale: with positions 2 and 0 the 2.5 is left
        // out, so the other value appears as 0.0123457 instead of 0.012346.
        appenddatarow(out, c.values.data(), c.positions.empty() ? nullptr : c.positions.data(),
                      c.positions.empty() ? c.values.size() : c.positions.size(), 6, c.sep, c.before, "NA");
        EXPECT_EQ(out, c.text);
    }
    std::string none;
    // Without data each of the requested places is written as missing, and the flag puts the
    // separator before each value instead of after it.
    appenddatarow(none, nullptr, nullptr, 2, 6, ',', true, "NA");
    EXPECT_EQ(none, ",NA,NA");
    // Past the missing mark a value reads back as missing: it is written so,
    // and the row's other values keep their own scale.
    const float huge[] = {3e38f, -3e38f, 1.234e-7f};
    std::string text;
    appenddatarow(text, huge, nullptr, 3, 6, ',', false, "NA");
    EXPECT_EQ(text, "NA,NA,0.0000001234,");
}

}  // namespace
