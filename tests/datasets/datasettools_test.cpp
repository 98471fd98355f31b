// The dataset tools the explorer starts: the merger's selection and its
// merge, the attribute editor's header, paste and save, the experiment
// remover's new data set and button states, and the progress windows both
// tools build their texts in.
#include "datasets/chipdb.h"
#include "datasets/editattributes.h"
#include "datasets/excludeexp.h"
#include "datasets/expmerger.h"
#include "dbfixture.h"
#include "dialogtesthost.h"
#include "graphics/grpixels.h"
#include "support/contrast.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/keys.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// A file-level string because copytext captures nothing: text sent through the txt2clipboard hook
// lands here for the tests to compare.
std::string clipboard;
void copytext(const char* text) { clipboard = text; }

// The tools' progress windows do their work on the first idle waits and
// take no step of the script; the work's event pumps are heard.
struct ToolHost : DialogTestHost {
    // While a progress window is on top, a wait reports no event and leaves the queued script
    // alone. A test can therefore queue Escape before it calls ApplyChanges, and the key is still
    // there when the save choice opens. Other dialogs get the scripted events from DialogTestHost.
    // With no dialog open, top is -1 and the check keeps frame from being called with it.
    bool WaitEvent(int ms) override
    {
        const int top = dialogs.Depth() - 1;
        if (top >= 0 && (frame(top).title == "Editing attributes" || frame(top).title == "Excluding experiments")) {
            ticks += 6;
            return false;
        }
        return DialogTestHost::WaitEvent(ms);
    }
    // The work calls this between its steps, so onpump runs while the progress window is still up,
    // the one moment its contents can be read.
    int PerformEvent(char) override
    {
        if (onpump)
            onpump();
        return 0;
    }
    // Empty until watch sets it. The check in PerformEvent matters because calling an empty
    // std::function throws.
    std::function<void()> onpump;
};

// What a progress window showed at its last update.
struct Seen {
    std::string title, message;
    // The counts start at -1 so that work which never pumped cannot be taken for work that
    // reported 0 of 0.
    int done = -1, total = -1, depth = 0;
    size_t messages = 0;
};

// Replaces the global clipboard hook for the length of one test. The hook outlives the fixture, so
// the destructor has to put the former value back or later tests in the same process would keep
// writing to this file's string.
class ToolTest : public DbTestT<ToolHost> {
protected:
    // The initialiser saves the old hook before the body overwrites it. Swapping the two would
    // save copytext itself and lose the original.
    ToolTest() : kept(txt2clipboard) { txt2clipboard = copytext, clipboard.clear(); }
    ~ToolTest() override { txt2clipboard = kept; }
    // getText may give null, and building a std::string from null is undefined, so null is read as
    // empty text.
    static std::string text(const BHString& s) { return s.getText() ? s.getText() : ""; }
    // Notes the progress window at each pump of the work.
    void watch(std::function<const StdProgressWin*()> running)
    {
        seen = Seen{};
        host.shown.clear();
        host.onpump = [this, running] {
            const StdProgressWin* progress = running();
            const int top = host.dialogs.Depth() - 1;
            // A failed ASSERT returns from this lambda alone. The work goes on and seen keeps what
            // the previous pump stored.
            ASSERT_TRUE(progress && top >= 0);
            seen = Seen{host.frame(top).title, progress->message, progress->done, progress->total, top + 1,
                        messages().size()};
        };
    }
    decltype(txt2clipboard) kept;
    Seen seen;
};

// --- experiment remover ---

TEST_F(ToolTest, RemoverKeepsIdDescriptionAndMarkedExperiments)
{
    // The quoted "b,c" holds a comma that must not split the field, and the blank line between the
    // genes must not become a row.
    const std::string path = put("d.csv", "ID,\"Description\",e1,\"e2\",\"e|3\"\nG1,a,1,2,3\n\nG2,\"b,c\",NA,5,6\n");
    ExcludeExp remover("Remove experiments", 500, 400, path.c_str(), "d.csv", nullptr);
    // Five columns less ID and Description leave three experiments.
    ASSERT_EQ(remover.Experiments(), 3);
    // Toggle counts experiments from 0, without ID and Description, so 1 drops "e2", the fourth
    // column of the file.
    remover.Toggle(1);
    BHString comma, tab;
    remover.PrepareString(&comma, ',');
    // G1,a,1,2,3 becomes G1,a,1,3. Quotes stay as they were in the file, the blank line is gone
    // and the last line has no line break.
    EXPECT_EQ(text(comma), "ID,\"Description\",e1,\"e|3\"\nG1,a,1,3\nG2,\"b,c\",NA,6");
    remover.PrepareString(&tab, '\t');
    // With a tab only the separators change: the comma inside "b,c" is data and stays.
    EXPECT_EQ(text(tab), "ID\t\"Description\"\te1\t\"e|3\"\nG1\ta\t1\t3\nG2\t\"b,c\"\tNA\t6");
    // Names are still counted over all experiments after a Toggle, so 2 is the third one although
    // the second is dropped. The name keeps its quotes.
    EXPECT_EQ(remover.ExperimentName(2), "\"e|3\"");
}

// With three experiments the kept and dropped counts go 3 and 0, 2 and 1, 1 and 2, and only the
// middle state may be saved.
TEST_F(ToolTest, RemoverNeedsTwoKeptAndOneDropped)
{
    const std::string path = put("d.csv", "ID,Description,e1,e2,e3\nG1,a,1,2,3\n");
    ExcludeExp remover("Remove experiments", 500, 400, path.c_str(), "d.csv", nullptr);
    // PrepareSaveButton runs first so that the styles follow the latest Toggle. The result is true
    // only if both buttons are enabled, so false means that at least one is disabled.
    const auto enabled = [&] {
        remover.PrepareSaveButton(0);
        return remover.savebutton.style != ButtonStyle::disabled && remover.clipbutton.style != ButtonStyle::disabled;
    };
    EXPECT_FALSE(enabled());  // all kept
    remover.Toggle(0);
    EXPECT_TRUE(enabled());
    remover.Toggle(1);
    EXPECT_FALSE(enabled());  // one kept

    // With two experiments, dropping one leaves a single one, which is below the two that must be
    // kept.
    const std::string two = put("two.csv", "ID,Description,e1,e2\nG1,a,1,2\n");
    ExcludeExp small("Remove experiments", 500, 400, two.c_str(), "two.csv", nullptr);
    small.Toggle(0);
    small.PrepareSaveButton(0);
    EXPECT_EQ(small.savebutton.style, ButtonStyle::disabled);

    // A file that cannot be read gives no experiments, and the buttons are already disabled after
    // construction, without a call to PrepareSaveButton.
    ExcludeExp missing("Remove experiments", 500, 400, (dir + "none.csv").c_str(), "none.csv", nullptr);
    EXPECT_EQ(missing.Experiments(), 0);
    EXPECT_EQ(missing.savebutton.style, ButtonStyle::disabled);
    EXPECT_EQ(missing.clipbutton.style, ButtonStyle::disabled);
}

TEST_F(ToolTest, RemoverSaveFillsTheClipboardEvenWhenTheChoiceIsCancelled)
{
    const std::string path = put("d.csv", "ID,Description,e1,e2,e3\nG1,a,1,2,3\n");
    ExcludeExp remover("Remove experiments", 500, 400, path.c_str(), "d.csv", nullptr);
    remover.Toggle(2);
    // Queued before the call because ApplyChanges runs the choice itself and returns only once it
    // is closed.
    host.key(KEYESCAPE);  // Escape closes the save choice
    EXPECT_EQ(remover.ApplyChanges(1), 0);
    // The clipboard gets the comma version here, not the tabs HandleClip uses. The file on disk
    // keeps e3 because no save was chosen.
    EXPECT_EQ(clipboard, "ID,Description,e1,e2\nG1,a,1,2");
    EXPECT_EQ(slurp(path), "ID,Description,e1,e2,e3\nG1,a,1,2,3\n");
}

TEST_F(ToolTest, RemoverBuildsItsTextsInTheProgressWindow)
{
    const std::string path = put("d.csv", "ID,Description,e1,e2,e3\nG1,a,1,2,3\n\nG2,b,4,5,6\n");
    ExcludeExp remover("Remove experiments", 500, 400, path.c_str(), "d.csv", nullptr);
    remover.Toggle(0);
    // Taken from the reader instead of written as a number, so the test does not depend on how
    // blank lines are counted.
    const int lines = remover.reader.nbrlines;
    const struct {
        const char* what;
        std::function<void()> press;
        const char* clipboard;
        // The windows expected in order of showing: the progress window first, then, for a save,
        // the choice that follows it.
        std::vector<std::string> shown;
    } cases[] = {
        {"Clipboard", [&] { remover.HandleClip(); }, "ID\tDescription\te2\te3\nG1\ta\t2\t3\nG2\tb\t5\t6",
         {"show 200 50"}},
        {"Save, the choice cancelled", [&] {
             host.key(KEYESCAPE);
             EXPECT_EQ(remover.ApplyChanges(1), 0);
         },
         "ID,Description,e2,e3\nG1,a,2,3\nG2,b,5,6", {"show 200 50", "show 360 220"}},
    };
    const int depth = host.dialogs.Depth();  // the remover's own entry, never shown
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up again for each case, since it resets both seen and host.shown. Without that the
        // second case would also find the window shown by the first.
        watch([&] { return remover.progress; });
        c.press();
        EXPECT_EQ(seen.title, "Excluding experiments");
        EXPECT_EQ(seen.message, "Working");
        // One level above the remover's own entry: the texts are built before the save choice is
        // opened, not beneath it.
        EXPECT_EQ(seen.depth, depth + 1);
        EXPECT_EQ(std::make_pair(seen.done, seen.total), std::make_pair(lines, lines));
        EXPECT_EQ(host.shown, c.shown);
        // The pointer must be cleared and the depth must be back where it was, or the next case
        // would start with a stale window.
        EXPECT_EQ(remover.progress, nullptr);
        EXPECT_EQ(host.dialogs.Depth(), depth);
        EXPECT_EQ(clipboard, c.clipboard);
    }
    EXPECT_EQ(messages().back(), "Clipboard filled");
}

// --- attribute editor ---

class Editor : public ToolTest {
protected:
    // Can be called again within a test. The file is rewritten first, then the new editor is
    // built, and only then does the assignment destroy the previous one, so both exist for a
    // moment.
    std::string open(const std::string& content)
    {
        path = put("a.csv", content);
        editor = std::make_unique<EditAttributes>("Edit file attributes", 600, 400, path.c_str(), "a.csv", nullptr);
        return path;
    }
    // Answers yes to the overwrite question in advance, saves to the file and returns what is on
    // disk, so the tests compare the written bytes and not the editor's cells.
    std::string saved()
    {
        host.yesnoanswers = {1};
        EXPECT_EQ(editor->SaveFile(0), 1);
        return slurp(path);
    }
    std::string path;
    // A member of the derived class, so it is destroyed before the host and the scratch folder
    // held by the base.
    std::unique_ptr<EditAttributes> editor;
};

TEST_F(Editor, ReadsTheHeaderIntoRowsAndWritesItBack)
{
    open("\"Tissue|Donor\",Description,\"liver|A\",brain\r\nG1,x,1,2\r\nG2,y,3,4\r\n");
    // Rows are the attributes split at the bar: "Tissue|Donor" gives two. Cells are indexed by
    // column, then row, and Description has no column, so cells[1] is liver and cells[2] is brain.
    ASSERT_EQ(editor->rows, 2);
    EXPECT_EQ(*editor->cells[0][1], "Donor");
    EXPECT_EQ(*editor->cells[1][1], "A");
    // brain has no bar and therefore no second attribute. That is an absent value, not an empty
    // string.
    EXPECT_FALSE(editor->cells[2][1].has_value());  // shown "N/A"
    // The missing attribute is written as an empty one, "brain|", so each experiment again has as
    // many parts as the first column. The attribute fields come back quoted and the line ends
    // become plain newlines.
    EXPECT_EQ(saved(), "\"Tissue|Donor\",Description,\"liver|A\",\"brain|\"\nG1,x,1,2\nG2,y,3,4\n");
}

// Comment lines above the header are passed over, as every reader passes
// them over, and stay in the file written back.
TEST_F(Editor, KeepsTheCommentLinesAboveTheHeader)
{
    open("; exported from the lab sheet\r\n\"Tissue\",Description,liver\r\nG1,x,1\r\n");
    ASSERT_EQ(editor->rows, 1);
    EXPECT_EQ(*editor->cells[0][0], "Tissue");
    EXPECT_EQ(*editor->cells[1][0], "liver");
    // The comment line keeps its carriage return, while the header and the data below it are
    // written with plain newlines.
    EXPECT_EQ(saved(), "; exported from the lab sheet\r\n\"Tissue\",Description,\"liver\"\nG1,x,1\n");
}

// A missing cell's "N/A" stands out in red and must read on the plain rows and on the green selection.
TEST_F(Editor, MissingCellsReadOnEveryGround)
{
    open("\"Tissue|Donor\",Description,\"liver|A\",brain\nG1,x,1,2\n");
    ASSERT_FALSE(editor->cells[2][1].has_value());
    AttrSpreadSheet& grid = *editor->grid;
    // Hides the fixture's member of the same name: here it holds the ground colour and contrast
    // for each selection state.
    std::vector<std::pair<uint16_t, double>> seen;
    BlockText blocks;
    // The drawing is queued as a step because it needs the dialog's image, which is there while
    // ShowDialog runs. The step ends with CloseDialog, without which ShowDialog would not return.
    host.then([&] {
        for (const int state : {0, 1}) {
            // State 0 draws the plain cell and 1 the selected one. The selection is put on column
            // 2, row 1, the missing cell, so that the second pass draws it on the selection
            // colour.
            grid.selstate = char(state), grid.firstcol = grid.lastcol = 2, grid.firstrow = grid.lastrow = 1;
            grid.DrawOneCellBody(10, 10, 80, 26, 1, 2);
            DialogHost::ImageLock lock(host.dialogs, 0);
            uint16_t ground = 0;
            const double c = textcontrast(*lock.image(), 12, 12, 78, 24, &ground);
            seen.emplace_back(ground, c);
        }
        editor->CloseDialog(0);
    });
    editor->ShowDialog();
    // If the step had not run, the list would be empty and the loop below would pass without
    // checking a thing.
    ASSERT_EQ(seen.size(), 2u);
    // Shows that the second pass really drew the selected state and did not measure the plain
    // ground twice.
    EXPECT_EQ(seen[1].first, grpixel(0x007F00u)) << "the selection";
    for (const auto& [ground, contrast] : seen)
        EXPECT_GE(contrast, 3.0) << "on " << ground;
}

TEST_F(Editor, AddedRowAndDeletedRows)
{
    open("\"Tissue|Donor\",Description,\"liver|A\",brain\nG1,x,1,2");
    editor->AddOneLine();
    ASSERT_TRUE(editor->SetCell(2, 2, "F"));
    // The new third row is empty except for brain's F. liver gets a closing bar, "liver|A|", and
    // brain, which had no second value either, becomes "brain||F". The data line had no line break
    // at its end and gets none.
    EXPECT_EQ(saved(), "\"Tissue|Donor|\",Description,\"liver|A|\",\"brain||F\"\nG1,x,1,2");

    open("\"Tissue|Donor\",Description,\"liver|A\",brain\nG1,x,1,2");
    // A selection from row 0 to row 1, which covers both attributes, so deleting it leaves none.
    editor->grid->selstate = 2, editor->grid->firstcol = 0, editor->grid->firstrow = 0;
    editor->grid->lastcol = 0, editor->grid->lastrow = 1;
    host.yesnoanswers = {1};
    editor->DeleteLines();
    EXPECT_EQ(editor->rows, 0);
    // Without attributes the header still needs names, so the columns become Exp, Exp 1 and Exp 2,
    // unquoted. The data lines are untouched.
    EXPECT_EQ(saved(), "Exp,Description,Exp 1,Exp 2\nG1,x,1,2");
}

TEST_F(Editor, PasteFitsOrIsRefused)
{
    open("\"A|B\",Description,\"1|2\",\"3|4\",\"5|6\"\nG1,x,1,2,3\n");
    AttrSpreadSheet& grid = *editor->grid;
    // A single selected cell marks the top left corner of the paste.
    grid.selstate = 1, grid.firstcol = 0, grid.firstrow = 0;
    // Three columns by two rows fit from column 0 on. The final line break does not count as a
    // third row, which would not fit in the two there are.
    EXPECT_EQ(grid.PasteText("a\tb\tc\r\nd\te\tf\r\n"), 1);
    EXPECT_EQ(*editor->cells[2][0], "c");
    EXPECT_EQ(*editor->cells[0][1], "d");
    EXPECT_EQ(*editor->cells[3][1], "6");  // beyond the pasted block
    // From column 2 a block three wide would need columns 2 to 4, but the last one is 3. The paste
    // is refused as a whole: cell 2,0 still holds "c" from the first paste.
    grid.selstate = 1, grid.firstcol = 2, grid.firstrow = 0;
    EXPECT_EQ(grid.PasteText("x\ty\tz\nu\tv\tw"), 0);
    EXPECT_EQ(*editor->cells[2][0], "c");
    EXPECT_EQ(messages().back(), "Could not paste. Selection is too big to fit position.");
    grid.selstate = 1, grid.firstcol = 1, grid.firstrow = 0;
    // The bar separates attributes in the header, so a pasted cell must not contain one.
    EXPECT_EQ(grid.PasteText("p|q"), 0);  // would add an attribute
    EXPECT_EQ(*editor->cells[1][0], "b");
}

TEST_F(Editor, RefusalsLeaveTheFileAsItWas)
{
    const std::string content = "\"Tissue\",Description,liver,brain\nG1,x,1,2\n";
    open(content);
    // Attributes are written between double quotes, so a quote inside one is refused.
    EXPECT_FALSE(editor->SetCell(1, 0, "li\"ver"));
    host.yesnoanswers = {0};
    EXPECT_EQ(editor->SaveFile(0), 0);
    // Equal to the last byte: even the quotes a save would put around liver are absent.
    EXPECT_EQ(slurp(path), content);
    editor->DeleteLines();
    EXPECT_EQ(messages().back(), "Select a cell first");

    // A folder in the file's place: the write fails, said as a write.
    std::filesystem::remove(path);
    // Creating the child also makes a folder at path itself, and a folder cannot be opened as a
    // file for writing.
    std::filesystem::create_directories(path + "/x");
    host.yesnoanswers = {1};
    EXPECT_EQ(editor->SaveFile(0), 0);
    // rfind with position 0 tests that the message starts with the text. The path in the middle
    // differs from run to run.
    EXPECT_EQ(messages().back().rfind("Can't open ", 0), 0u);
    EXPECT_NE(messages().back().find("for writing."), std::string::npos);

    EditAttributes none("Edit file attributes", 600, 400, (dir + "none.csv").c_str(), "none.csv", nullptr);
    // A file that cannot be read gives an editor without columns, and saving it is refused instead
    // of writing an empty file.
    EXPECT_EQ(none.Columns(), 0);
    EXPECT_EQ(none.SaveFile(0), 0);
}

TEST_F(Editor, ClipboardHoldsTheDataSetWithTabs)
{
    open("\"Tissue\",Description,liver,brain\nG1,\"a,b\",1,2\n\nG2,y,3,4");
    editor->SaveFile(1);
    // Unlike the remover, the editor keeps the blank line between genes. Only separators turn into
    // tabs, so the comma in "a,b" stays.
    EXPECT_EQ(clipboard, "\"Tissue\"\tDescription\t\"liver\"\t\"brain\"\nG1\t\"a,b\"\t1\t2\n\nG2\ty\t3\t4");
}

TEST_F(Editor, SavesRunInTheProgressWindowAndAClipboardSaveSaysSoAfter)
{
    const std::string content = "\"Tissue\",Description,liver,brain\nG1,x,1,2\nG2,y,3,4\n";
    // Target 0 saves to the file and 1 to the clipboard.
    for (char target : {0, 1}) {
        SCOPED_TRACE(int(target));
        open(content);
        clipboard.clear();
        watch([&] { return editor->progress; });
        host.yesnoanswers = {1};
        // Read after open, so that whatever building the editor showed or opened is not counted
        // against the save.
        const size_t before = messages().size();
        const int depth = host.dialogs.Depth();  // the editor's own entry, never shown
        // A clipboard save returns 0 although it worked: 1 stands for a file written.
        EXPECT_EQ(editor->SaveFile(target), target ? 0 : 1);
        EXPECT_EQ(seen.title, "Editing attributes");
        EXPECT_EQ(seen.message, "Working");
        EXPECT_EQ(seen.depth, depth + 1);
        const int lines = editor->reader.nbrlines;
        EXPECT_EQ(std::make_pair(seen.done, seen.total), std::make_pair(lines, lines));
        EXPECT_EQ(host.shown, std::vector<std::string>{"show 200 50"});
        EXPECT_EQ(editor->progress, nullptr);
        EXPECT_EQ(host.dialogs.Depth(), depth);
        // seen.messages was counted at the last pump, while the window was still on top.
        EXPECT_EQ(seen.messages, before) << "nothing said while the window is up";
        if (target) {
            EXPECT_EQ(messages().size(), before + 1);
            EXPECT_EQ(messages().back(), "Clipboard filled");
            EXPECT_EQ(clipboard, "\"Tissue\"\tDescription\t\"liver\"\t\"brain\"\nG1\tx\t1\t2\nG2\ty\t3\t4\n");
        } else {
            EXPECT_EQ(messages().size(), before);
            EXPECT_EQ(slurp(path), "\"Tissue\",Description,\"liver\",\"brain\"\nG1,x,1,2\nG2,y,3,4\n");
        }
    }
    // The overwrite question answered no: the window closes, the file stays, nothing is said.
    open(content);
    host.yesnoanswers = {0};
    host.shown.clear();
    const size_t before = messages().size();
    const int depth = host.dialogs.Depth();
    EXPECT_EQ(editor->SaveFile(0), 0);
    // The progress window is shown even when the answer is no.
    EXPECT_EQ(host.shown, std::vector<std::string>{"show 200 50"});
    EXPECT_EQ(host.dialogs.Depth(), depth);
    EXPECT_EQ(messages().size(), before);
    EXPECT_EQ(slurp(path), content);
}

// --- merger ---

// The merger over an organism folder that the explorer lists.
struct MergerOver {
    explicit MergerOver(const std::string& organism)
    {
        // The merger is handed only the database, so the folder must be listed before the merger
        // is built.
        db.listing.List(organism + "/", nullptr);
        merger = std::make_unique<ExpMerger>("Dataset Merger", 500, 300, &db);
    }
    // Merge, then the save choice's clipboard option, then Close.
    void ToClipboard(DialogTestHost& host)
    {
        // Both clicks are queued before ApplyChanges, which runs the dialog they land in. They are
        // fixed positions, so moving the buttons of the save choice means changing them here.
        host.press(315, 46).idle().press(180, 204);
        merger->ApplyChanges(0);
    }
    // Declared before the merger, which holds its address, so that it is destroyed after it.
    ChipDB db;
    std::unique_ptr<ExpMerger> merger;
};

TEST_F(ToolTest, MergerSelectsWithShiftAndMergesTheSelection)
{
    put("Human/A.csv", "\"Tissue\",\"Description\",\"liver\",\"brain\"\nG2,\"beta\",1,2\nG1,alpha,5,6\n");
    put("Human/B.csv", "Tissue,Description,heart\r\nG1,,11\r\nG3,g,10\r\n");
    put("Human/C.csv", "Tissue,Description,lung\nG1,c,7\n");
    MergerOver over(folder("Human/"));
    ExpMerger& merger = *over.merger;
    ChipDB& db = over.db;
    ASSERT_EQ(merger.nbrdatasets, 3);
    // The conditional picks which variable receives the index. For C.csv it picks i itself, which
    // is assigned its own value and leaves the loop unharmed.
    int a = -1, b = -1;
    for (int i = 0; i < 3; ++i)
        (merger.datasets[size_t(i)]->name == "A.csv" ? a : merger.datasets[size_t(i)]->name == "B.csv" ? b : i) = i;
    // False selects this line alone, true adds it to the selection. One data set is not enough to
    // merge, so the button stays disabled until the second is added.
    merger.SelectLine(a, false);
    EXPECT_EQ(merger.mergebutton.style, ButtonStyle::disabled);
    merger.SelectLine(b, true);
    EXPECT_EQ(merger.mergebutton.style, ButtonStyle::normal);
    merger.SelectLine(b, false);
    EXPECT_EQ(merger.nbrselected, 1);
    merger.SelectLine(a, true);
    over.ToClipboard(host);
    // The files merge in the listing's order, which the file system decides.
    const std::string merged =
        a < b ? "\"Tissue|Experiment\",\"Description\",\"liver|A.csv\",\"brain|A.csv\",\"heart|B.csv\"\n"
                "G1,alpha,5,6,11\nG2,\"beta\",1,2,\nG3,g,,,10\n"
              : "\"Tissue|Experiment\",Description,\"heart|B.csv\",\"liver|A.csv\",\"brain|A.csv\"\n"
                "G1,alpha,11,5,6\nG2,\"beta\",,1,2\nG3,g,10,,\n";
    // Genes come out in order of ID although A.csv lists G2 first, and values a file lacks are
    // left blank. B.csv has no description for G1, so alpha is used whichever file comes first.
    // C.csv's lung is absent: the shift selection added one line and not the range between two.
    EXPECT_EQ(clipboard, merged);
    // Filling the clipboard does not count as saving.
    EXPECT_EQ(merger.saved, 0);
    EXPECT_NE(db.log.getText(), nullptr);
}

// What the merge warns of is shown where it was asked, not only on the
// explorer's log: here, a file that shares no gene with the other.
TEST_F(ToolTest, MergerShowsItsWarnings)
{
    put("Mouse/A.csv", "ID,Description,liver\nG1,a,1\nG2,b,2\n");
    put("Mouse/B.csv", "ID,Description,heart\nH1,c,3\nH2,d,4\nH3,e,5\n");
    MergerOver over(folder("Mouse/"));
    ASSERT_EQ(over.merger->nbrdatasets, 2);
    // The files merge in the listing's order, which the file system decides.
    const bool afirst = over.merger->datasets[0]->name == std::string("A.csv");
    over.merger->SelectLine(0, false);
    over.merger->SelectLine(1, true);
    over.ToClipboard(host);
    const std::vector<std::string> shown = messages();
    ASSERT_FALSE(shown.empty());
    // Both warnings arrive in one message, and each counts against its own file's genes: 2 in
    // A.csv, 3 in B.csv.
    EXPECT_NE(shown[0].find("*** Warning : A.csv shares only 0 of its 2 genes with the other datasets"),
              std::string::npos)
        << shown[0];
    EXPECT_NE(shown[0].find("*** Warning : B.csv shares only 0 of its 3 genes with the other datasets"),
              std::string::npos)
        << shown[0];
    // The warnings do not stop the merge: G1 has its one value in the column of A.csv and a blank
    // in the other.
    EXPECT_NE(clipboard.find(afirst ? "G1,a,1,\n" : "G1,a,,1\n"), std::string::npos) << clipboard;
}

} // namespace
