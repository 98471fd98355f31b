// The dataset save choice: the name it proposes, the organism option's
// overwrite question and name rules, the clipboard, the database option,
// a failed write that keeps the dialog open, and Escape. Beside it the
// filtering window's own dialogs: the gene-list editor and the naming of a
// scenario, and its operations without a selection.
#include "datasets/filterwindow.h"
#include "datasets/savechoice.h"
#include "dbfixture.h"
#include "dialogtesthost.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "graphics/painting.h"

#include <algorithm>
#include <cstring>

namespace {

// The callbacks below are plain function pointers and carry no context, so what they were offered
// and what they answer pass through these variables. The SaveChoice constructor empties them,
// which makes cancelling the default answer of each test.
std::string proposed, clipboard, savename;
std::string chosenpath;

// The buffer arrives holding the proposed name, so it is recorded before anything overwrites it.
// An empty savename plays a cancelled prompt: the answer is 0 and the buffer stays as it was.
// Otherwise snprintf cuts the name to size - 1 characters.
char answername(const char*, char* buffer, size_t size)
{
    proposed = buffer;
    if (savename.empty())
        return 0;
    snprintf(buffer, size, "%s", savename.c_str());
    return 1;
}
void copytext(const char* text) { clipboard = text; }
// As with the name prompt, the path comes in as the proposal and goes out as the choice. An empty
// chosenpath means the chooser was cancelled.
char choosepath(std::string& path, const char*)
{
    proposed = path;
    if (chosenpath.empty())
        return 0;
    path = chosenpath;
    return 1;
}

class SaveChoice : public DbTest {
protected:
    SaveChoice()
    {
        kept = {gettextcb, txt2clipboard, fname2write};
        gettextcb = answername;
        txt2clipboard = copytext;
        fname2write = choosepath;
        proposed = clipboard = savename = chosenpath = "";
        text.append("ID,Description,a\nG1,x,1.0000\n");
    }
    ~SaveChoice() override
    {
        gettextcb = std::get<0>(kept);
        txt2clipboard = std::get<1>(kept);
        fname2write = std::get<2>(kept);
    }
    // A click in the middle of a button of the 360 x 220 dialog.
    void click(int x, int y) { dialogs.press(x + 35, y + 8).idle(); }
    // The coordinates are a corner to which click adds 35 and 8, so this one presses at (315,
    // 106).
    void organism() { click(280, 98); }
    void csv() { click(280, 158); }
    void copy() { click(280, 38); }
    void close() { click(145, 196); }

    // What the dialog told: the dialog host is the current host.
    std::vector<std::string> shown() const
    {
        // Yes/no questions are left out here. Tests that care about them look at dialogs.asked
        // directly.
        std::vector<std::string> m;
        for (const auto& a : dialogs.asked)
            if (a.kind == "message")
                m.push_back(a.text);
        return m;
    }

    DialogTestHost dialogs;
    BHString text;
    std::tuple<decltype(gettextcb), decltype(txt2clipboard), decltype(fname2write)> kept;
};

TEST_F(SaveChoice, ProposesTheCallersNameOrMerged)
{
    // The clicks are scripted first and ShowDialog then works through them. The name prompt is
    // cancelled here, which leaves the dialog open, so the script needs a closing click or
    // ShowDialog would not end.
    ExpFilteredSaveDialog filtered("Save Filtered Dataset Option", 360, 220, &text, dir.c_str(), "Filtered.csv");
    organism();
    close();
    EXPECT_EQ(filtered.ShowDialog(), 0);
    EXPECT_EQ(proposed, "Filtered.csv");
    // A null name makes the dialog fall back on its own proposal, checked here through the file
    // chooser instead of the name prompt.
    ExpMergerSaveDialog merged("Save Merged Dataset Option", 360, 220, &text, dir.c_str(), nullptr);
    csv();
    dialogs.key(KEYESCAPE);
    EXPECT_EQ(merged.ShowDialog(), 0);
    EXPECT_EQ(proposed, "Merged.csv");
}

TEST_F(SaveChoice, OrganismAsksBeforeOverwritingAndWritesInTheFolder)
{
    // The file must exist beforehand, or the overwrite question would not be asked.
    put("Filtered.csv", "old");
    savename = "Filtered.csv";
    ExpFilteredSaveDialog d("Save", 360, 220, &text, dir.c_str(), "Filtered.csv");
    // The answers are used in order: 0 refuses the first click's overwrite, 1 accepts the
    // second's.
    dialogs.yesnoanswers = {0, 1};
    organism();  // No: nothing written, still open
    organism();  // Yes
    EXPECT_EQ(d.ShowDialog(), 1);
    EXPECT_EQ(slurp(dir + "Filtered.csv"), text.getText());
    // Two entries in all: one question for each click and no message after the successful write.
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[0].text, "File already exists. Overwrite ?");

    // A name that would leave the folder is refused.
    savename = "../out.csv";
    // The refused name leaves this second dialog open, so it takes the close click to end it with
    // 0.
    ExpFilteredSaveDialog e("Save", 360, 220, &text, dir.c_str(), "Filtered.csv");
    organism();
    close();
    EXPECT_EQ(e.ShowDialog(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "../out.csv"));
}

TEST_F(SaveChoice, ClipboardThenCsvFileSavesTheCopiedText)
{
    // The chosen path lies in a subfolder, which shows that this option writes where the chooser
    // says. The folder has to be made first.
    chosenpath = dir + "sub/kept.csv";
    folder("sub");
    ExpFilteredSaveDialog d("Save", 360, 220, &text, dir.c_str(), "Filtered.csv");
    // Copying leaves the dialog open, so the next click still reaches it. The file write is what
    // ends it with 1.
    copy();
    csv();
    EXPECT_EQ(d.ShowDialog(), 1);
    EXPECT_EQ(clipboard, text.getText());
    EXPECT_EQ(slurp(dir + "sub/kept.csv"), clipboard);
    EXPECT_EQ(shown(), std::vector<std::string>{"Clipboard filled"});
}

TEST_F(SaveChoice, AFailedWriteSaysSoAndStaysOpen)
{
    // No folder of this name is made, so opening the file fails. The dialog then stays open and
    // Escape is what ends it with 0.
    chosenpath = dir + "missing/out.csv";
    ExpFilteredSaveDialog d("Save", 360, 220, &text, dir.c_str(), "Filtered.csv");
    csv();
    dialogs.key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Can't open " + dir + "missing/out.csv for writing."});
}

} // namespace

// --- the filtering window's scenario operations without a selection ---


namespace {

class FilterWindowOps : public SaveChoice {};

// Every kind's name fits its column ("High-Pass Reject", not "High-Pass Re").
TEST_F(FilterWindowOps, TheKindNamesHaveRoomInTheirColumn)
{
    const std::string data = put("F.csv", "ID,Description,a\nG1,x,1\nG2,y,2\n");
    FilterDataset w("Dataset Filtering Window", 750, 580, data.c_str(), "F.csv", nullptr, dir);
    w.Resize(750, 580, 0);
    const BHTable& t = *w.kindtable;
    // The widths are shares of the table width less 16, so name is in pixels. With t.w at 216 and
    // a share of 0.5 it is 100, and a bold name of up to 96 pixels would pass.
    const float name = t.widths[0] * float(t.w - 16);
    for (int k = 0; k < w.pipeline.nbrkinds; ++k)
        EXPECT_GE(name, float(boldwidth(w.pipeline.kinds[k]->name) + 4)) << w.pipeline.kinds[k]->name;
    // The two shares have a fixed sum, so room given to the name column has to be taken from the
    // other one.
    EXPECT_NEAR(t.widths[0] + t.widths[1], 1.005f, 1e-4f);
}

TEST_F(FilterWindowOps, NoScenarioSelectedIsAnInternalError)
{
    const std::string data = put("F.csv", "ID,Description,a\nG1,x,1\nG2,y,2\n");
    FilterDataset w("Dataset Filtering Window", 750, 580, data.c_str(), "F.csv", nullptr, dir);
    // With -1 as the selection each of the three operations must return 1 and give its own message
    // instead of indexing the table. In these operations 0 is success, the reverse of ShowDialog.
    w.usertable->selected = -1;
    EXPECT_EQ(w.AddOneFilterUser(), 1);
    EXPECT_EQ(w.EditUserFilter(), 1);
    EXPECT_EQ(w.DeleteUserFilter(), 1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Internal Error FD-AOFU", "Internal Error FD-EUF",
                                                 "Internal Error FD-DUF"}));
    // The scenario folder is made when the window opens.
    EXPECT_TRUE(std::filesystem::is_directory(FilterScenarioFolder()));
    // A pipeline is full at 128 steps.
    for (int i = 0; i < FilterPipeline::kMaxSteps; ++i)
        EXPECT_EQ(w.AddOneFilterStep(), 0);
    // The 128 additions before this one all succeeded, which also shows that the failed scenario
    // calls left no step behind.
    EXPECT_EQ(w.AddOneFilterStep(), 1);
    EXPECT_EQ(shown().back(), "Too many filtering steps");
}

} // namespace

// --- the gene-list editor and the naming dialog ---

namespace {

std::string pasted;
// At most size - 1 characters are copied, which leaves room for the terminator. With size 8, ten
// characters give 7 copied, a zero in buffer[7] and the answer 7.
long pasteclip(char* buffer, long size)
{
    const long n = std::min(long(pasted.size()), size - 1);
    memcpy(buffer, pasted.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

class FilterDialogs : public SaveChoice {
protected:
    // The base class does not touch this entry, so it is kept and restored here.
    FilterDialogs() { keptpaste = clipboard2txt, clipboard2txt = pasteclip; }
    ~FilterDialogs() override { clipboard2txt = keptpaste; }
    void ctrlv()
    {
        DialogEvent e;
        e.kind = DialogEvent::KeyDown, e.key = 'v', e.control = true;
        dialogs.event(e).idle();
    }
    decltype(clipboard2txt) keptpaste;
};

TEST_F(FilterDialogs, TheGeneListIsPastedAppliedOrCancelled)
{
    // A good paste replaces "old" as a whole. An empty clipboard and an oversized one give the
    // same message and leave the text alone, and Apply still answers 1 after either.
    struct Case {
        std::string clipboard;
        int close;  // 13 Apply, 27 Cancel
        int result;
        std::string list;
        std::vector<std::string> said;
    } cases[] = {
        {"G1\nG2\nG3", 13, 1, "G1\nG2\nG3", {}},
        {"G1\nG2\nG3", 27, 0, "G1\nG2\nG3", {}},  // the caller takes the text only after Apply
        {"", 13, 1, "old", {"Too many or no data in clipboard"}},
        {std::string(999999, 'x'), 13, 1, "old", {"Too many or no data in clipboard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list + " " + std::to_string(c.close));
        // The host outlives the loop's turns, so without this the messages of earlier cases would
        // show up in later ones.
        dialogs.asked.clear();
        pasted = c.clipboard;
        BHString list;
        list.append("old");
        EditGeneMatcher editor("Gene List to Match", 500, 260, &list);
        ctrlv();
        dialogs.key(c.close);
        EXPECT_EQ(editor.ShowDialog(), c.result);
        EXPECT_STREQ(list.getText(), c.list.c_str());
        EXPECT_EQ(shown(), c.said);
    }
}

TEST_F(FilterDialogs, NamingAScenarioWritesItAndSaveWaitsForBothFields)
{
    const std::string data = put("F.csv", "ID,Description,a\nG1,x,1\nG2,y,2\n");
    FilterDataset w("Dataset Filtering Window", 750, 580, data.c_str(), "F.csv", nullptr, dir);
    w.kindtable->selected = 0;
    w.AddOneFilterStep();
    // The window made this folder when it opened. It is emptied now so that the single visible
    // file counted below can only be the scenario saved here.
    std::filesystem::remove_all(FilterScenarioFolder());
    std::filesystem::create_directories(FilterScenarioFolder());
    w.PrepareUserFilter();
    {
        // The inner block ends the dialog's life before the lister is examined.
        NewUserFilter naming("New User Filter", 450, 100, &w, 0);
        // The name selected at first: a Backspace empties it and Save waits.
        dialogs.key(KEYBACKSPACE).then([&] { EXPECT_EQ(naming.savebutton.style, ButtonStyle::disabled); });
        dialogs.key('A').key(KEYRETURN);
        EXPECT_EQ(naming.ShowDialog(), 1);
    }
    ASSERT_EQ(w.lister->nbrvisiblefiles, 1);
    EXPECT_EQ(w.lister->Scenario(0)->filtername, "A");
    // Just the name was typed, so the description and colour are the ones the dialog started with.
    EXPECT_EQ(w.lister->Scenario(0)->description, "My description");
    EXPECT_EQ(w.lister->Scenario(0)->colour, 127u);
}

} // namespace
