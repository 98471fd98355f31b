// The import wizard's window and the clipboard instructions, driven by
// scripted clicks and keys.
#include "datasets/beforeloadclip.h"
#include "datasets/dataimport.h"
#include "dialogtesthost.h"
#include "graphics/grpixels.h"
#include "engine/keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const char* const kT1 = "Probe\tDesc\tA\tB\tC\np1\tfoo\t1.5\t2\t-3\r\np2\tbar\t4\t5.25\t6\n\np3\tbaz\t7\t8\t9\r"
                        "p4\tqux\tNA\t1\t2\n";

// Clicks, keys, loads and checks are queued on host in the order written, and the queue plays
// while ShowDialog runs. So a test body first writes its whole script and then calls ShowDialog.
// Dialog state that changes along the way has to be read inside check, because a plain EXPECT
// before ShowDialog sees the dialog as it was constructed.
class Wizard : public ::testing::Test {
protected:
    // The button positions below are counted from the right and bottom edges, so Next is pressed
    // at 680, 528. A change of size moves them along, but not the grid, which is counted from the
    // top left.
    static constexpr int W = 750, H = 544;

    void click(int x, int y) { host.press(x, y).release(x, y); }
    // The press is built by hand to carry the shift flag, which press(x, y) has no argument for.
    void shiftclick(int x, int y)
    {
        DialogEvent e;
        e.kind = DialogEvent::MouseDown, e.x = x, e.y = y, e.shift = true;
        host.event(e).release(x, y);
    }
    void next() { click(W - 70, H - 16); }
    void previous() { click(W - 140, H - 16); }
    // The grid cell of column c (1 = cell 0) on line l.
    void cell(int c, int l) { click(50 + (c - 1) * 100 + 50, 76 + 14 * l + 7); }
    // The text is copied when the step plays, not when it is queued, so t must still be there by
    // then; string literals are. The copy gives TakeText a writable buffer, which a literal is
    // not.
    void load(DataImport& d, const char* t)
    {
        host.then([&d, t] {
            char* copy = strdup(t);
            d.TakeText(copy);
        });
    }
    // The function runs later, between the events queued before and after it. What it captures by
    // reference must live until ShowDialog returns. A failed ASSERT inside leaves that function
    // alone, and the script goes on.
    void check(std::function<void()> f) { host.then(std::move(f)); }
    // Texts of the message boxes so far, oldest first, so back() is the latest one at the moment
    // the check plays.
    Strings messages()
    {
        Strings out;
        for (const auto& a : host.asked)
            if (a.kind == "message")
                out.push_back(a.text);
        return out;
    }
    // A file that cannot be opened gives an empty string, not a failure, so callers must test for
    // content.
    std::string read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // As a fixture member it outlives the dialogs, which are locals of the test bodies.
    WidgetTestHost host;
};

// Walks through the steps in order: 0 the text, 1 the delimiter, 2 the block of numbers, 3 the
// name column, 4 the description column, 5 the header rows, 6 the experiments, 7 the output. Each
// next() below moves on by one, so a call added or dropped shifts the meaning of the clicks after
// it.
TEST_F(Wizard, StepsFromTheTextToASavedDataset)
{
    DataImport d("Import data", W, H, nullptr, nullptr);
    EXPECT_EQ(d.minwidth, 610);
    EXPECT_EQ(d.minheight, 200);
    EXPECT_EQ(d.resizable, 1);
    check([&] {
        EXPECT_EQ(d.nextbutton.style, ButtonStyle::disabled);
        EXPECT_EQ(d.previousbutton.style, ButtonStyle::disabled);
        EXPECT_EQ(d.loadselected.visible, 0);
    });
    next();  // disabled: nothing happens
    check([&] { host.clipboard = kT1; });
    host.key(0);  // nothing
    // The clipboard is already filled here, so zero lines shows that it is not read before the
    // paste.
    check([&] { EXPECT_EQ(d.nbrlines, 0); });
    DialogEvent paste;
    paste.kind = DialogEvent::KeyDown, paste.key = 'v', paste.control = true;
    host.event(paste);
    // Pasting loads the text but does not leave step 0.
    check([&] { EXPECT_EQ(d.step, 0); });
    next();
    check([&] {
        EXPECT_EQ(d.step, 1);
        EXPECT_EQ(d.columnbox, 3);
        EXPECT_EQ(d.nextbutton.style, ButtonStyle::normal);
    });
    next();
    check([&] { EXPECT_EQ(d.nextbutton.style, ButtonStyle::disabled); });
    cell(4, 3);
    shiftclick(50 + 1 * 100 + 50, 76 + 14 * 1 + 7);  // above and left of it
    check([&] {
        EXPECT_EQ((std::vector<int>{d.firstcol, d.lastcol, d.firstline, d.lastline}), (std::vector<int>{2, 4, 1, 3}));
        EXPECT_EQ(d.nextbutton.style, ButtonStyle::normal);
    });
    click(W - 340 + 10, H - 16);  // Auto guess
    check([&] {
        EXPECT_EQ((std::vector<int>{d.firstcol, d.lastcol, d.firstline, d.lastline}), (std::vector<int>{3, 5, 1, 4}));
    });
    next();
    cell(3, 2);  // inside the block
    check([&] {
        // A refused click leaves no column chosen, so Next stays disabled as well.
        EXPECT_EQ(d.namecol, -1);
        EXPECT_EQ(d.nextbutton.style, ButtonStyle::disabled);
        EXPECT_EQ(messages(), (Strings{"The gene name column should not overlap the numerical part of your data."}));
    });
    cell(1, 2);
    next();
    cell(1, 2);  // the name column again
    cell(2, 0);
    check([&] { EXPECT_EQ(d.desccol, 2); });
    next();
    cell(2, 0);
    cell(2, 0);  // a plain click twice: still the only header
    shiftclick(50 + 100 + 50, 76 + 14 * 2 + 7);  // an added header inside the block: refused
    check([&] {
        EXPECT_EQ(d.lineinfo[0].header, 1);
        EXPECT_EQ(d.HeaderCount(), 1);
        EXPECT_EQ(messages().back(), "The experiment header row should not overlap the numerical part of your data.");
    });
    next();
    check([&] {
        EXPECT_EQ(d.step, 6);
        EXPECT_EQ(d.nbrexperiments, 3);
        // Column A holds 1.5, 4, 7 and NA, so three of its four cells count.
        EXPECT_EQ(d.experiments[0].validcount, 3);
    });
    // Switching off A and B leaves C alone, and one experiment is not enough to go on. The same
    // two clicks further down switch them back on, which the saved files with all three columns
    // rely on.
    click(50 + 50, 76 + 7);  // "Enabled" of the first experiment
    click(50 + 50, 76 + 14 + 7);
    check([&] {
        EXPECT_EQ(d.CountValidExperiments(), 1);
        EXPECT_EQ(d.nextbutton.style, ButtonStyle::disabled);
    });
    click(50 + 50, 76 + 7);
    click(50 + 50, 76 + 14 + 7);
    next();
    check([&] { EXPECT_EQ(d.nextbutton.visible, 0); });
    const std::string saved = std::string(getenv("HOME")) + "/out.csv";
    const std::string run = std::string(getenv("HOME")) + "/run.csv";
    // Set at once, not in a check, as the answers are used up in order: the first by Save CSV, the
    // second by Save CSV and Run.
    host.fileanswers = {saved, run};
    click(410, 68 + 8);  // Clipboard
    click(410, 88 + 8);  // Save CSV: the database's save dialog, then the system's
    click(600 - 185 + 10, 300 - 25 + 8);
    check([&] {
        // 34 is the length of the whole heading line: 8 for "Probe" and its tab, 14 for
        // "Description" and its tab, and 4 for each of the three experiments. The first heading is
        // kept from the text, while Desc is written as Description.
        EXPECT_EQ(host.clipboard.substr(0, 34), "\"Probe\"\t\"Description\"\t\"A\"\t\"B\"\t\"C\"\n");
        EXPECT_EQ(read(saved).substr(0, 34), "\"Probe\",\"Description\",\"A\",\"B\",\"C\"\n");
        EXPECT_EQ(messages()[messages().size() - 2], "Clipboard filled");
        EXPECT_EQ(messages().back(), "File saved (" + saved + ")");
    });
    // Shift held at the output: "Pearsonify data ?", yes.
    check([&] {
        // Changed inside a check so that shift is held for the next click alone. Set directly, it
        // would hold from the start of the script.
        host.modificator = MODSHIFT;
        host.yesnoanswers = {1};
    });
    click(410, 68 + 8);
    check([&] {
        // Released before the last save, which must write the plain values.
        host.modificator = 0;
        // Each row has its mean taken off and is divided by the root of its sum of squares. For
        // p3, 7 8 9 becomes -1 0 1 over 1.414. For p4 the mean of 1 and 2 is 1.5, and -0.5 and 0.5
        // over 0.707 give -0.707 and 0.707; the missing value stays an empty cell.
        EXPECT_NE(host.clipboard.find("\"p3\"\t\"baz\"\t-0.707\t0.000\t0.707\n\"p4\"\t\"qux\"\t\t-0.707\t0.707\n"), std::string::npos) << host.clipboard;
    });
    click(410, 108 + 8);  // Save CSV and Run
    click(600 - 185 + 10, 300 - 25 + 8);
    EXPECT_EQ(d.ShowDialog(), 1);
    EXPECT_EQ(d.resultpath, run);
    // Without that step the values are written as they were read, NA included.
    EXPECT_NE(read(run).find("\"p4\",\"qux\",NA,1,2\n"), std::string::npos);
}

TEST_F(Wizard, ANewDelimiterForgetsTheChoices)
{
    DataImport d("Import data", W, H, nullptr, nullptr);
    load(d, kT1);
    next();
    next();
    click(W - 340 + 10, H - 16);
    next();
    cell(1, 2);
    previous();
    previous();
    check([&] {
        EXPECT_EQ(d.step, 1);
        EXPECT_EQ(d.namecol, 1);  // going back keeps them
    });
    click(120 + 5, H - 70 + 8);  // Comma
    check([&] {
        EXPECT_EQ(d.columndelimiter, ',');
        EXPECT_EQ(d.firstcol, -1);
        EXPECT_EQ(d.namecol, -1);
        // kT1 has no comma, so no line splits, and there are no columns left to pick from.
        EXPECT_EQ(d.nextbutton.style, ButtonStyle::disabled);  // one cell per line now
    });
    host.key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
}

TEST_F(Wizard, FailedLoadsAndSaves)
{
    DataImport d("Import data", W, H, nullptr, "/nonexistent-organism/");
    load(d, kT1);
    check([&] { d.selectedfile = "/nonexistent/file.csv"; });
    // Called directly to see the return value, 2 for a file that cannot be opened. The text loaded
    // before must survive the failure.
    host.then([&] { EXPECT_EQ(d.LoadSelectedFile(), 2); });
    check([&] {
        EXPECT_EQ(messages(), (Strings{"Could not open /nonexistent/file.csv for reading"}));
        EXPECT_EQ(d.nbrlines, 5);
    });
    next();
    next();
    click(W - 340 + 10, H - 16);
    next();
    for (int i = 0; i < 3; ++i)
        click(W - 300 + 10, H - 16);  // None, None, None: straight to the experiments
    next();
    check([&] { EXPECT_EQ(d.step, 7); });
    // The first name is refused for its slash before any file is tried. The second passes and
    // fails on opening. Neither may close the wizard or set resultpath, so the user can try again
    // from step 7.
    host.textanswers = {"bad/name", "Imported data.csv"};
    click(410, 108 + 8);  // Organism
    click(410, 108 + 8);
    check([&] {
        EXPECT_EQ(messages()[messages().size() - 2], "Characters : / \\ % are not allowed");
        EXPECT_EQ(messages().back(), "Can't open /nonexistent-organism/Imported data.csv for writing.");
        EXPECT_EQ(d.resultpath, "");
        EXPECT_EQ(d.step, 7);
    });
    host.key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
}

TEST_F(Wizard, OtherDelimiterAndTheExplorerShortcut)
{
    DataImport d("Import data", W, H, nullptr, nullptr);
    DialogEvent explorer;
    explorer.kind = DialogEvent::KeyDown, explorer.key = 'd', explorer.control = true;
    host.event(explorer);
    // The key goes to the explorer, the dialog on top. The wizard takes the events after it, which
    // is why a second escape is needed at the end.
    host.key(KEYESCAPE);  // the explorer closes without a file: the wizard stays
    load(d, kT1);
    next();
    click(520 + 5, H - 70 + 8);  // Other
    check([&] {
        EXPECT_EQ(d.columnbox, 4);
        EXPECT_EQ(d.columndelimiter, '|');
        // Queued before the click on the field, which asks for the text. Until then Other stands
        // for a bar.
        host.textanswers = {";"};
    });
    click(590, H - 61);  // its field
    check([&] {
        EXPECT_EQ(d.othercolumn, ';');
        EXPECT_EQ(d.columndelimiter, ';');
        EXPECT_EQ(d.resultpath, "");
    });
    host.key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
    EXPECT_EQ(host.shown, (Strings{"show 750 544", "show 800 600"}));
}

// A table whose numbers do not tell the decimal mark: leaving the header
// step asks, both readings of a cell shown; nothing is counted or written
// before the answer, and a cancel stays on the step.
TEST_F(Wizard, ATableThatCannotTellItsDecimalMarkIsAsked)
{
    DataImport d("Import data", W, H, nullptr, nullptr);
    // "1,250" and "4,500" have three digits after the comma, so they fit a decimal comma and
    // grouped thousands alike. The other cells are whole numbers and decide nothing.
    load(d, "Probe\tDesc\tA\tB\np1\tfoo\t1,250\t2\np2\tbar\t3\t4,500\np3\tbaz\t5\t6\n");
    next();
    next();
    click(W - 340 + 10, H - 16);  // Auto guess: the comma is taken for a decimal mark
    check([&] {
        EXPECT_EQ((std::vector<int>{d.firstcol, d.lastcol, d.firstline, d.lastline}), (std::vector<int>{3, 4, 1, 3}));
    });
    next();
    click(W - 300 + 10, H - 16);  // None: no name column
    click(W - 300 + 10, H - 16);  // None: no description column
    const auto questions = [&] {
        Strings out;
        for (const auto& a : host.asked)
            if (a.kind == "menu")
                out.push_back(a.text);
        return out;
    };
    const std::string question = "Decimal mark - The numbers do not tell the decimal mark: 2 cells read both ways "
                                 "(\"1,250\" is 1.250 with a decimal comma and 1250 with a decimal point).";
    // The answer is an index into the menu's choices. It is set just before the click that asks,
    // so each question gets its own.
    check([&] { host.menuanswers = {2}; });  // Cancel
    click(W - 300 + 10, H - 16);              // None: no header, then the experiments
    check([&] {
        EXPECT_EQ(questions(), Strings{question});
        EXPECT_EQ(d.step, 5);
        EXPECT_EQ(d.nextbutton.style, ButtonStyle::normal);
        // Guards the indexing below. The experiments are already laid out at this point, but their
        // zero counts show that no cell was read under a guessed mark.
        ASSERT_EQ(d.nbrexperiments, 2);
        EXPECT_EQ(d.experiments[0].validcount + d.experiments[1].validcount, 0);
        EXPECT_EQ(d.countedseparator, 0);
        host.menuanswers = {1};  // a decimal point: the comma groups thousands
    });
    // The cancel settled nothing, so leaving the step asks the same question again.
    next();
    check([&] {
        EXPECT_EQ(questions(), (Strings{question, question}));
        EXPECT_EQ(d.step, 6);
        EXPECT_EQ(d.experiments[0].validcount, 3);
        EXPECT_EQ(d.experiments[1].validcount, 3);
    });
    next();
    click(410, 68 + 8);  // Clipboard: the answer holds, nothing more is asked
    check([&] {
        EXPECT_EQ(questions().size(), 2u);
        EXPECT_NE(host.clipboard.find("\t1250\t2\n"), std::string::npos) << host.clipboard;
        EXPECT_NE(host.clipboard.find("\t3\t4500\n"), std::string::npos) << host.clipboard;
    });
    host.key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
}

// The decimal mark of step 6 is the output's: leaving out at step 7 the
// experiment whose cells told it changes no other value's reading.
TEST_F(Wizard, LeavingAnExperimentOutChangesNoValuesReading)
{
    DataImport d("Import data", W, H, nullptr, nullptr);
    // "0,5" can be nothing but a decimal comma, and it stands in A. B alone, with "1,250" and
    // "2,500", would read both ways.
    load(d, "Probe\tDesc\tA\tB\tC\np1\tfoo\t0,125\t1,250\t1\np2\tbar\t0,5\t2,500\t2\np3\tbaz\t1\t3\t3\n");
    next();
    next();
    click(W - 340 + 10, H - 16);  // Auto guess
    next();
    click(W - 300 + 10, H - 16);  // None: no name column
    click(W - 300 + 10, H - 16);  // None: no description column
    click(W - 300 + 10, H - 16);  // None: no header, then the experiments
    check([&] {
        EXPECT_EQ(d.step, 6);
        EXPECT_EQ(d.decimalseparator, ',');
    });
    click(50 + 50, 76 + 7);  // "Enabled" of A, whose cells told the comma
    next();
    click(410, 68 + 8);  // Clipboard
    check([&] {
        EXPECT_EQ(d.CountValidExperiments(), 2);
        // With the mark worked out anew from B and C, 1,250 could turn into 1250 or bring up the
        // question. The names are made up from the row number, as no name or description column
        // was chosen.
        EXPECT_NE(host.clipboard.find("\"Gene 1\"\t\"Description 1\"\t1.250\t1\n\"Gene 2\"\t\"Description 2\"\t2.500\t2\n"),
                  std::string::npos)
            << host.clipboard;
        for (const auto& a : host.asked)
            EXPECT_NE(a.kind, "menu") << a.text;
    });
    host.key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
}

// The grid's colours at each step are those the help page names.
TEST_F(Wizard, GridColoursAreThoseTheHelpNames)
{
    // The page's words without its tags, lines joined.
    std::string help;
    bool intag = false;
    for (const char c : read(KV_SOURCE_DIR "/app/Help/HowTo/DataImporter.htm")) {
        // Angle brackets switch the flag and are dropped themselves, and a line break becomes a
        // blank, so a phrase is found even where the page wraps it or marks part of it up.
        if (c == '<' || c == '>')
            intag = c == '<';
        else if (!intag)
            help += c == '\n' ? ' ' : c;
    }
    ASSERT_FALSE(help.empty());
    struct Seen {
        int column, line;
        unsigned colour;
        const char* words;
    };
    std::vector<Seen> expected, seen;
    // Notes the expected colour now and queues the look at the pixel for later, so the column,
    // line, colour and words are captured by value. Colours are written blue, green, red from the
    // high byte down: 0x00A0FF is full red with some green, an orange. The image holds 16-bit
    // pixels, so the two are compared after grpixel, and a mismatch is stored as ~0u.
    auto look = [&](int column, int line, unsigned colour, const char* words) {
        expected.push_back({column, line, colour, words});
        check([&, column, line, colour, words] {
            DialogHost::ImageLock lock(host.dialogs, 0);
            const uint16_t p = lock.image()->pixel(50 + (column - 1) * 100 + 50, 76 + 14 * line + 7);
            seen.push_back({column, line, p == grpixel(colour) ? colour : ~0u, words});
        });
    };
    DataImport d("Import data", W, H, nullptr, nullptr);
    load(d, "Probe\tDesc\tA\nq1\t\t1\t2\nq2\tfoo\t3\t4\nq3\tbar\t5\t6\n");
    next();
    look(2, 1, 0xFFFF00, "Cells shown light blue (cyan) are empty");
    look(4, 0, 0x8080FF, "light red ones are missing at the end of a short line");
    next();
    click(W - 340 + 10, H - 16);  // Auto guess
    next();
    cell(1, 2);
    look(1, 2, 0x7F0000, "gene name column (blue)");
    next();
    cell(2, 2);
    look(2, 2, 0x00A0FF, "description column (orange)");
    next();
    cell(3, 0);
    look(3, 0, 0x00007F, "header rows (dark red)");
    host.key(KEYESCAPE);
    d.ShowDialog();
    // Both lists must be equally long before they are walked together; seen is filled only as the
    // script plays.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].words);
        EXPECT_EQ(seen[i].colour, expected[i].colour);
        EXPECT_NE(help.find(expected[i].words), std::string::npos);
    }
}

// --- the clipboard instructions ---

TEST_F(Wizard, ClipboardInstructionsAnswerAndShowTheSample)
{
    struct Case {
        std::function<void()> act;
        int result;
    };
    const Case cases[] = {
        {[&] { host.key(KEYRETURN); }, 1},
        {[&] { host.key(KEYESCAPE); }, 0},
        {[&] { click(500 - 150 + 10, 260 - 16); }, 1},
        {[&] { click(500 - 210 + 10, 260 - 16); }, 0},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each way out, as every case closes the one it acts on.
        BeforeLoadClip d("Get Data From Clipboard", 500, 260);
        c.act();
        EXPECT_EQ(d.ShowDialog(), c.result);
    }
    BeforeLoadClip d("Get Data From Clipboard", 500, 260);
    EXPECT_EQ(d.sample->lines, 200);
    check([&] {
        DialogHost::ImageLock lock(host.dialogs, 0);
        const Image16& img = *lock.image();
        // The sample's column width, 463 / 6 = 77 in whole pixels, so the three columns are probed
        // at x = 12, 89 and 166. The two lines probed are 14 apart, at y = 61 and 75.
        const int col = (500 - 20 - 16 - 1) / 6;
        EXPECT_EQ(img.pixel(12, 61), grpixel(0x0000FFu));           // Orf
        EXPECT_EQ(img.pixel(12 + col, 61), grpixel(0x00A0FFu));     // Description
        EXPECT_EQ(img.pixel(12 + 2 * col, 61), grpixel(0x008000u)); // Value 1
        EXPECT_EQ(img.pixel(12, 75), grpixel(0x0000FFu));           // Name 1
        EXPECT_EQ(img.pixel(12 + 2 * col, 75), grpixel(0xE0E0E0u)); // 102.1 on the line's own colour
    });
    host.key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
}

} // namespace
