// The dataset tools the explorer starts: the merger's selection and its
// merge, the attribute editor's header, paste and save, and the experiment
// remover's new data set and button states.
#include "datasets/chipdb.h"
#include "datasets/editattributes.h"
#include "datasets/excludeexp.h"
#include "datasets/expmerger.h"
#include "dbfixture.h"
#include "dialogtesthost.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"

#include <string>

namespace {

std::string clipboard;
void copytext(const char* text) { clipboard = text; }

class ToolTest : public DbTestT<DialogTestHost> {
protected:
    ToolTest() : kept(txt2clipboard) { txt2clipboard = copytext, clipboard.clear(); }
    ~ToolTest() override { txt2clipboard = kept; }
    static std::string text(const BHString& s) { return s.getText() ? s.getText() : ""; }
    decltype(txt2clipboard) kept;
};

// --- experiment remover ---

TEST_F(ToolTest, RemoverKeepsIdDescriptionAndMarkedExperiments)
{
    const std::string path = put("d.csv", "ID,\"Description\",e1,\"e2\",\"e|3\"\nG1,a,1,2,3\n\nG2,\"b,c\",NA,5,6\n");
    ExcludeExp remover("Remove experiments", 500, 400, path.c_str(), "d.csv", nullptr);
    ASSERT_EQ(remover.Experiments(), 3);
    remover.Toggle(1);
    BHString comma, tab;
    remover.PrepareString(&comma, ',');
    EXPECT_EQ(text(comma), "ID,\"Description\",e1,\"e|3\"\nG1,a,1,3\nG2,\"b,c\",NA,6");
    remover.PrepareString(&tab, '\t');
    EXPECT_EQ(text(tab), "ID\t\"Description\"\te1\t\"e|3\"\nG1\ta\t1\t3\nG2\t\"b,c\"\tNA\t6");
    EXPECT_EQ(remover.ExperimentName(2), "\"e|3\"");
}

TEST_F(ToolTest, RemoverNeedsTwoKeptAndOneDropped)
{
    const std::string path = put("d.csv", "ID,Description,e1,e2,e3\nG1,a,1,2,3\n");
    ExcludeExp remover("Remove experiments", 500, 400, path.c_str(), "d.csv", nullptr);
    const auto enabled = [&] {
        remover.PrepareSaveButton(0);
        return remover.savebutton.style != 2 && remover.clipbutton.style != 2;
    };
    EXPECT_FALSE(enabled());  // all kept
    remover.Toggle(0);
    EXPECT_TRUE(enabled());
    remover.Toggle(1);
    EXPECT_FALSE(enabled());  // one kept

    const std::string two = put("two.csv", "ID,Description,e1,e2\nG1,a,1,2\n");
    ExcludeExp small("Remove experiments", 500, 400, two.c_str(), "two.csv", nullptr);
    small.Toggle(0);
    small.PrepareSaveButton(0);
    EXPECT_EQ(small.savebutton.style, 2);

    ExcludeExp missing("Remove experiments", 500, 400, (dir + "none.csv").c_str(), "none.csv", nullptr);
    EXPECT_EQ(missing.Experiments(), 0);
    EXPECT_EQ(missing.savebutton.style, 2);
    EXPECT_EQ(missing.clipbutton.style, 2);
}

TEST_F(ToolTest, RemoverSaveFillsTheClipboardEvenWhenTheChoiceIsCancelled)
{
    const std::string path = put("d.csv", "ID,Description,e1,e2,e3\nG1,a,1,2,3\n");
    ExcludeExp remover("Remove experiments", 500, 400, path.c_str(), "d.csv", nullptr);
    remover.Toggle(2);
    host.key(27);  // Escape closes the save choice
    EXPECT_EQ(remover.ApplyChanges(1), 0);
    EXPECT_EQ(clipboard, "ID,Description,e1,e2\nG1,a,1,2");
    EXPECT_EQ(slurp(path), "ID,Description,e1,e2,e3\nG1,a,1,2,3\n");
}

// --- attribute editor ---

class Editor : public ToolTest {
protected:
    std::string open(const std::string& content)
    {
        path = put("a.csv", content);
        editor = std::make_unique<EditAttributes>("Edit file attributes", 600, 400, path.c_str(), "a.csv", nullptr);
        return path;
    }
    std::string saved()
    {
        host.yesnoanswers = {1};
        EXPECT_EQ(editor->SaveFile(0), 1);
        return slurp(path);
    }
    std::string path;
    std::unique_ptr<EditAttributes> editor;
};

TEST_F(Editor, ReadsTheHeaderIntoRowsAndWritesItBack)
{
    open("\"Tissue|Donor\",Description,\"liver|A\",brain\r\nG1,x,1,2\r\nG2,y,3,4\r\n");
    ASSERT_EQ(editor->rows, 2);
    EXPECT_EQ(*editor->cells[0][1], "Donor");
    EXPECT_EQ(*editor->cells[1][1], "A");
    EXPECT_FALSE(editor->cells[2][1].has_value());  // shown "N/A"
    EXPECT_EQ(saved(), "\"Tissue|Donor\",Description,\"liver|A\",\"brain|\"\nG1,x,1,2\nG2,y,3,4\n");
}

TEST_F(Editor, AddedRowAndDeletedRows)
{
    open("\"Tissue|Donor\",Description,\"liver|A\",brain\nG1,x,1,2");
    editor->AddOneLine();
    ASSERT_TRUE(editor->SetCell(2, 2, "F"));
    EXPECT_EQ(saved(), "\"Tissue|Donor|\",Description,\"liver|A|\",\"brain||F\"\nG1,x,1,2");

    open("\"Tissue|Donor\",Description,\"liver|A\",brain\nG1,x,1,2");
    editor->grid->selstate = 2, editor->grid->firstcol = 0, editor->grid->firstrow = 0;
    editor->grid->lastcol = 0, editor->grid->lastrow = 1;
    host.yesnoanswers = {1};
    editor->DeleteLines();
    EXPECT_EQ(editor->rows, 0);
    EXPECT_EQ(saved(), "Exp,Description,Exp 1,Exp 2\nG1,x,1,2");
}

TEST_F(Editor, PasteFitsOrIsRefused)
{
    open("\"A|B\",Description,\"1|2\",\"3|4\",\"5|6\"\nG1,x,1,2,3\n");
    AttrSpreadSheet& grid = *editor->grid;
    grid.selstate = 1, grid.firstcol = 0, grid.firstrow = 0;
    EXPECT_EQ(grid.PasteText("a\tb\tc\r\nd\te\tf\r\n"), 1);
    EXPECT_EQ(*editor->cells[2][0], "c");
    EXPECT_EQ(*editor->cells[0][1], "d");
    EXPECT_EQ(*editor->cells[3][1], "6");  // beyond the pasted block
    grid.selstate = 1, grid.firstcol = 2, grid.firstrow = 0;
    EXPECT_EQ(grid.PasteText("x\ty\tz\nu\tv\tw"), 0);
    EXPECT_EQ(*editor->cells[2][0], "c");
    EXPECT_EQ(messages().back(), "Could not paste. Selection is too big to fit position.");
    grid.selstate = 1, grid.firstcol = 1, grid.firstrow = 0;
    EXPECT_EQ(grid.PasteText("p|q"), 0);  // would add an attribute
    EXPECT_EQ(*editor->cells[1][0], "b");
}

TEST_F(Editor, RefusalsLeaveTheFileAsItWas)
{
    const std::string content = "\"Tissue\",Description,liver,brain\nG1,x,1,2\n";
    open(content);
    EXPECT_FALSE(editor->SetCell(1, 0, "li\"ver"));
    host.yesnoanswers = {0};
    EXPECT_EQ(editor->SaveFile(0), 0);
    EXPECT_EQ(slurp(path), content);
    editor->DeleteLines();
    EXPECT_EQ(messages().back(), "Select a cell first");

    // A folder in the file's place: the write fails, said as a write.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/x");
    host.yesnoanswers = {1};
    EXPECT_EQ(editor->SaveFile(0), 0);
    EXPECT_EQ(messages().back().rfind("Can't open ", 0), 0u);
    EXPECT_NE(messages().back().find("for writing."), std::string::npos);

    EditAttributes none("Edit file attributes", 600, 400, (dir + "none.csv").c_str(), "none.csv", nullptr);
    EXPECT_EQ(none.Columns(), 0);
    EXPECT_EQ(none.SaveFile(0), 0);
}

TEST_F(Editor, ClipboardHoldsTheDataSetWithTabs)
{
    open("\"Tissue\",Description,liver,brain\nG1,\"a,b\",1,2\n\nG2,y,3,4");
    editor->SaveFile(1);
    EXPECT_EQ(clipboard, "\"Tissue\"\tDescription\t\"liver\"\t\"brain\"\nG1\t\"a,b\"\t1\t2\n\nG2\ty\t3\t4");
}

// --- merger ---

TEST_F(ToolTest, MergerSelectsWithShiftAndMergesTheSelection)
{
    const std::string organism = folder("Human/");
    put("Human/A.csv", "\"Tissue\",\"Description\",\"liver\",\"brain\"\nG2,\"beta\",1,2\nG1,alpha,5,6\n");
    put("Human/B.csv", "Tissue,Description,heart\r\nG1,,11\r\nG3,g,10\r\n");
    put("Human/C.csv", "Tissue,Description,lung\nG1,c,7\n");
    ChipDB db;
    db.listing.List(organism + "/", nullptr);
    ExpMerger merger("Dataset Merger", 500, 300, &db);
    ASSERT_EQ(merger.nbrdatasets, 3);
    int a = -1, b = -1;
    for (int i = 0; i < 3; ++i)
        (merger.datasets[size_t(i)]->name == "A.csv" ? a : merger.datasets[size_t(i)]->name == "B.csv" ? b : i) = i;
    merger.SelectLine(a, false);
    EXPECT_EQ(merger.mergebutton.style, 2);
    merger.SelectLine(b, true);
    EXPECT_EQ(merger.mergebutton.style, 1);
    merger.SelectLine(b, false);
    EXPECT_EQ(merger.nbrselected, 1);
    merger.SelectLine(a, true);

    // The save choice's clipboard option, then Close.
    host.press(315, 46).idle().press(180, 204);
    merger.ApplyChanges(0);
    const std::string first = a < b ? "A.csv" : "B.csv";
    if (first == "A.csv") {
        EXPECT_EQ(clipboard, "\"Tissue|Experiment\",\"Description\",\"liver|A.csv\",\"brain|A.csv\",\"heart|B.csv\"\n"
                             "G1,alpha,5,6,11\nG2,\"beta\",1,2,\nG3,g,,,10\n");
    }
    EXPECT_EQ(merger.saved, 0);
    EXPECT_NE(db.log.getText(), nullptr);
}

} // namespace
