// The project explorer: its pages and keys, the project list and its sorts,
// refreshing and going back, the window and what it hands back, the file
// summaries; and the database browser under the save dialog.
#include "datasets/chipdb.h"
#include "datasets/databrowser.h"
#include "datasets/explorerwindow.h"
#include "datasets/savebrowser.h"
#include "datasets/projectdb.h"
#include "graphics/grpixels.h"
#include "graphics/painting.h"
#include "browserfixture.h"

#include "engine/callbacks.h"
#include "engine/keys.h"

#include <filesystem>
#include <fstream>

namespace {

using Names = std::vector<std::string>;

// Adds to BrowserTest the ways these tests read a ChipDB: by the name on the selected line, and by
// the summary text a file gets. Most tests drive the ChipDB directly and open no window.
class Explorer : public BrowserTest {
protected:
    // Turns the selected line number into a name. The listing numbers its files first and its
    // folders after them, so a line that is no file is tried as a folder. A folder comes back with
    // a closing slash, and "" means that nothing is selected.
    static std::string selected(const ChipDB& db)
    {
        const int s = db.projecttable->selected;
        const DirProjectMember* f = db.listing.File(s);
        const DirMember* d = db.listing.Folder(s);
        return f ? f->name : d ? d->name + "/" : "";
    }
    // The summary of a file written under the organism.
    std::string summary(const std::string& name, const std::string& text)
    {
        // The file has to be on disk before SetBasePath, since that call lists the remembered
        // organism's folder and FindFile searches the listing. Each call uses a new ChipDB, while
        // files from earlier calls in the same test stay in the folder.
        put("R/Mouse/" + name, text);
        ChipDB db;
        db.SetBasePath(root.c_str());
        const int line = db.listing.FindFile(name);
        EXPECT_GE(line, 0);
        db.projecttable->SetSimpleSelection((unsigned long)line);
        db.SelectProject();
        // The text pointer is tested first because a std::string must not be built from null.
        return db.info.getText() ? db.info.getText() : "";
    }
    // The newline closes the row, so "Genes#!##127#3" does not match a row ending in 3051. The
    // start is left open: a row may be given by its tail, and one with newlines inside checks that
    // lines follow each other.
    static bool has(const std::string& text, const std::string& row) { return text.find(row + "\n") != std::string::npos; }
};

// --- pages, keys, lists ---

TEST_F(Explorer, TheRememberedOrganismOpensTheProjectsTab)
{
    // With Mouse alone the first organism would also be the last, and the Up key below would prove
    // nothing.
    folder("R/Rat");
    ChipDB db;
    db.SetBasePath(root.c_str());
    ASSERT_NE(db.SelectedOrganism(), nullptr);
    EXPECT_EQ(db.SelectedOrganism()->name, "Mouse");
    EXPECT_EQ(db.tabs->count, 2);
    EXPECT_EQ(db.listing.Path(), mouse());
    // With two tabs, Tab goes from page 0 to 1 and then round to 0 again. The Up key further down
    // relies on being back on the organisms page.
    EXPECT_EQ(db.KeyDown(KEYTAB, 0, 0, 0), 1);
    EXPECT_EQ(db.currentpage, 1);
    EXPECT_EQ(db.KeyDown(KEYTAB, 0, 0, 0), 1);
    EXPECT_EQ(db.currentpage, 0);
    // Up from the first organism goes to the last.
    db.SetSelectedOrganism(0, 1);
    EXPECT_EQ(db.KeyDown(KEYUP, 0, 0, 0), 1);
    EXPECT_EQ(db.selectedorganism, db.organismtable->lines - 1);
}

TEST_F(Explorer, WithoutAnOrganismTabAndReturnDoNothing)
{
    // Two remembered names that select no organism. Both must leave a single tab, so that Tab and
    // Return report 0 as not handled and page 1 cannot be chosen.
    for (const char* remembered : {"", "Gone"}) {
        SCOPED_TRACE(remembered);
        prefs.filedorganism = remembered;
        ChipDB db;
        db.SetBasePath(root.c_str());
        EXPECT_EQ(db.SelectedOrganism(), nullptr);
        EXPECT_EQ(db.tabs->count, 1);
        EXPECT_EQ(db.KeyDown(KEYTAB, 0, 0, 0), 0);
        EXPECT_EQ(db.KeyDown(KEYRETURN, 0, 0, 0), 0);
        EXPECT_EQ(db.currentpage, 0);
        EXPECT_EQ(db.SetSelectedTab(1), 0);
    }
}

TEST_F(Explorer, AnUnreadableRootListsNothingAndLogsWhy)
{
    // Nothing creates this folder. The setting is changed along with the argument so that the last
    // check can show that a root which fails to open is still remembered.
    prefs.filedroot = dir + "missing/";
    ChipDB db;
    db.SetBasePath(prefs.filedroot.c_str());
    EXPECT_EQ(db.organismtable->lines, 0);
    EXPECT_EQ(db.SelectedOrganism(), nullptr);
    EXPECT_NE(std::string(db.log.getText()).find("Base Path " + prefs.filedroot), std::string::npos);
    EXPECT_EQ(prefs.filedroot, dir + "missing/");
}

TEST_F(Explorer, ReturnOpensFoldersOnlyAndBackStopsAtTheOrganism)
{
    put("R/Mouse/a.csv", "x,y\n");
    folder("R/Mouse/run1/deep");
    ChipDB db;
    db.SetBasePath(root.c_str());
    db.SetSelectedTab(1);
    db.projecttable->SetSimpleSelection((unsigned long)db.listing.FindFile("a.csv"));
    // Return on a file is not handled: the listing stays where it is and no path is chosen.
    // Further down, the same key on a folder returns 1 and moves the listing into it.
    EXPECT_EQ(db.KeyDown(KEYRETURN, 0, 0, 0), 0);
    EXPECT_EQ(db.listing.Path(), mouse());
    EXPECT_TRUE(db.chosenpath.empty());
    db.projecttable->SetSimpleSelection((unsigned long)db.listing.Files());  // the folder run1
    EXPECT_EQ(db.KeyDown(KEYRETURN, 0, 0, 0), 1);
    EXPECT_EQ(db.listing.Path(), mouse() + "run1/");
    EXPECT_EQ(db.projecttable->DoubleClick(0, 0), 1);  // nothing selected: nothing opened
    db.projecttable->SetSimpleSelection(0);
    db.projecttable->DoubleClick(0, 0);
    EXPECT_EQ(db.listing.Path(), mouse() + "run1/deep/");
    // Two steps lead from deep through run1 to the organism. The third Back finds the listing at
    // the organism's folder and must leave it there instead of climbing to the root.
    db.Back();
    EXPECT_EQ(db.listing.Path(), mouse() + "run1/");
    db.Back();
    db.Back();
    EXPECT_EQ(db.listing.Path(), mouse());
}

TEST_F(Explorer, SortsKeepTheSelectedFile)
{
    put("R/Mouse/big.ksg", std::string(5000, 'x'));
    put("R/Mouse/small.csv", "x");
    put("R/Mouse/README", "xx");
    put("R/Mouse/mid.csv", std::string(100, 'x'));
    ChipDB db;
    db.SetBasePath(root.c_str());
    db.projecttable->SetSimpleSelection((unsigned long)db.listing.FindFile("small.csv"));
    db.projecttable->HandleClickOnHeader(5, 0);
    EXPECT_EQ(selected(db), "small.csv");
    EXPECT_EQ(db.listing.File(0)->name, "big.ksg");
    EXPECT_EQ(db.listing.File(3)->name, "small.csv");
    db.projecttable->HandleClickOnHeader(4, 0);
    EXPECT_EQ(selected(db), "small.csv");
    EXPECT_EQ(db.listing.File(0)->name, "README");
    EXPECT_EQ(db.listing.File(3)->name, "big.ksg");
}

TEST_F(Explorer, RefreshFollowsTheSelectedFileByName)
{
    put("R/Mouse/b.csv", "x\n");
    put("R/Mouse/c.csv", "x\n");
    ChipDB db;
    db.SetBasePath(root.c_str());
    db.projecttable->SetSimpleSelection((unsigned long)db.listing.FindFile("c.csv"));
    // A file whose name sorts before the others arrives after the selection was made. A refresh
    // that kept only the line number could end up on a different file, so the selection is looked
    // up by name.
    put("R/Mouse/a.csv", "x\n");
    db.RefreshProject();
    EXPECT_EQ(selected(db), "c.csv");
    std::filesystem::remove(mouse() + "c.csv");
    // Once the selected file is gone, the selection is empty and does not fall to a neighbour.
    db.RefreshProject();
    EXPECT_EQ(selected(db), "");
}

TEST_F(Explorer, TheSplitterStaysBetweenItsBounds)
{
    ChipDB db;
    db.Resize(800, 600);
    // The position is set directly, and Resize brings it into range. At 800 by 600, 20 is raised
    // to 100, 590 is lowered to 420, and 300 lies between the bounds and stays.
    for (const auto& [to, kept] : {std::pair{20, 100}, {590, 420}, {300, 300}}) {
        db.separatorpos = to;
        db.Resize(800, 600);
        EXPECT_EQ(db.separatorpos, kept) << to;
    }
}

// "Class-Marking" and "Classification" whole in the Project Type column, the notes giving the room.
TEST_F(Explorer, TheProjectTypesHaveRoomInTheirColumn)
{
    ChipDB db;
    db.Resize(800, 600);
    const BHTable& t = *db.projecttable;
    // The widths are fractions of the table's width less 16 pixels. Each label must fit in that
    // share with 4 pixels to spare.
    const float type = t.widths[4] * float(t.w - 16);
    for (const ProjectKind& k : kProjectKinds)
        EXPECT_GE(type, float(boldwidth(k.label) + 4)) << k.label;
    float sum = 0;
    for (float f : t.widths)
        sum += f;
    // The fractions are held to a total of 1.005, so a column made wider must take its room from
    // another.
    EXPECT_NEAR(sum, 1.005f, 1e-4f);
}

TEST_F(Explorer, TheWindowHandsBackTheFileOpened)
{
    put("R/Mouse/t.kst", "<ExperimentTree>\ntnofgenes=3\n</ExperimentTree>\n");
    // Ctrl-O on the tree file (Open Project is off for it), from the Projects page.
    DialogEvent open;
    open.kind = DialogEvent::KeyDown, open.key = 'o', open.control = true;
    // The events are queued before the explorer runs, as the call returns only when the window is
    // done. Tab goes to the projects page, Down selects the only file, and Ctrl-O opens it.
    host.platform.key(KEYTAB).key(KEYDOWN).event(open);
    // The count is taken before the run, so the later comparison shows that the explorer saved the
    // settings at least once during it.
    const int saves = prefs.saves;
    EXPECT_EQ(RunProjectExplorer(root), mouse() + "t.kst");
    EXPECT_GT(prefs.saves, saves);
    // Close: nothing.
    constexpr int closex = 690, closey = 580;  // the window's Close button
    host.platform.press(closex, closey).release(closex, closey);
    EXPECT_EQ(RunProjectExplorer(root), "");
}

TEST_F(Explorer, SelectRootShowsThePathAsItIs)
{
    // The folder's name contains a printf directive. If the path were used as a format string, the
    // message would show something other than "%d".
    folder("R%d/Yeast");
    // One answer is queued for two calls. The first SelectRoot uses it up, and the second gets
    // none, which counts as cancelled. The message shows the answer as given, while the root and
    // the setting hold it with a closing slash.
    host.fileanswers = {dir + "R%d"};
    ChipDB db;
    db.SelectRoot();
    EXPECT_EQ(db.root, dir + "R%d/");
    EXPECT_EQ(messages(), Names{dir + "R%d"});
    EXPECT_EQ(prefs.filedroot, dir + "R%d/");
    // Cancelled: nothing changes.
    db.SelectRoot();
    EXPECT_EQ(db.root, dir + "R%d/");
}

TEST_F(Explorer, MissingToolsSaySo)
{
    put("R/Mouse/a.csv", "x,y\n");
    ChipDB db;
    db.SetBasePath(root.c_str());
    db.SetSelectedTab(1);
    db.projecttable->SetSimpleSelection(0);
    db.SelectProject();
    // Resize lays out the buttons, whose x and y are used for the clicks below. The dataset is
    // selected before that because the filter, attribute and exclude buttons are enabled for a
    // dataset.
    db.Resize(800, 600);
    for (BHButton* b : {&db.importdataset, &db.merge, &db.filter, &db.editattributes, &db.exclude})
        db.MouseDown(b->x + 5, b->y + 5, 0, 0);
    // Five clicks must give exactly five messages. A button that was disabled or missed by its
    // click would show up here as a smaller count.
    EXPECT_EQ(messages().size(), 5u);
    for (const std::string& m : messages())
        EXPECT_NE(m.find("is not available"), std::string::npos) << m;
}

// --- summaries ---

TEST_F(Explorer, DatasetSummaryFromTheFirstLine)
{
    // The first cell becomes the attributes, the second the description, and the remaining three
    // are experiments. The empty fourth cell still counts, which gives 3, and its name is shown as
    // N/A.
    const std::string s = summary("d.csv", "Class|Sex,Description,E1,,E3\ng1,desc,1,2,3\n");
    EXPECT_EQ(s, "#16512#Input File\nExperiments #!##127#3\nAttributes #!#Class|Sex\nDescription #!#Description\n"
                 "Exp Name (1)#!#E1\nExp Name (2)#!##255#N/A\nExp Name (3)#!#E3\nFile Path#!#" +
                     mouse() + "d.csv\n");
    // A first line of one cell is no header: said so, no experiment counted.
    EXPECT_EQ(summary("one.csv", "alone\n").find("Experiments"), std::string::npos);
    // The one cell present is still shown as the attributes, after the line saying what is wrong.
    EXPECT_TRUE(has(summary("one.csv", "alone\n"), "#255#The first line must name the gene column, the description "
                                                     "column and the experiments.\nAttributes #!#alone"));
    // The comma inside the quotes does not split the cell. A,B is the first cell without its
    // quotes, D the description and E the only experiment, so the count is 1 and not 2.
    EXPECT_TRUE(has(summary("q.csv", "\"A,B\",D,E\n"), "Attributes #!#A,B"));
    EXPECT_TRUE(has(summary("q2.csv", "\"A,B\",D,E\n"), "Experiments #!##127#1"));
    // A comma at the line's end opens an experiment without a name, as the readers count it.
    EXPECT_TRUE(has(summary("t.csv", "ID,D,E1,\n"), "Experiments #!##127#2\nAttributes #!#ID\nDescription #!#D\n"
                                                      "Exp Name (1)#!#E1\nExp Name (2)#!##255#N/A"));
    // A file the readers refuse says why.
    EXPECT_TRUE(has(summary("w.csv", std::string("\xff\xfeI\0D\0,\0D\0\n\0", 12)),
                    "w.csv is UTF-16 (little-endian) text, which Kestrivale does not read.\n#255#Save it as UTF-8 text (in a "
                    "spreadsheet: CSV UTF-8), then open it again."));
}

TEST_F(Explorer, DatasetButtonsFollowTheSelection)
{
    put("R/Mouse/d.csv", "a,b,c\n");
    put("R/Mouse/p.ksg", "<FileParam>\n</FileParam>\n");
    ChipDB db;
    db.SetBasePath(root.c_str());
    // The dataset is selected first and the project second, so the second half also shows that
    // buttons enabled for a dataset are turned off again. Open is one button throughout; only its
    // label changes.
    db.projecttable->SetSimpleSelection((unsigned long)db.listing.FindFile("d.csv"));
    db.SelectProject();
    EXPECT_EQ(db.infotable->background, 0xC0FFFFu);
    EXPECT_EQ(db.openproject.label, "Open Dataset");
    for (BHButton* b : {&db.openproject, &db.filter, &db.editattributes, &db.exclude})
        EXPECT_EQ(b->style, ButtonStyle::normal);
    db.projecttable->SetSimpleSelection((unsigned long)db.listing.FindFile("p.ksg"));
    db.SelectProject();
    EXPECT_EQ(db.openproject.label, "Open Project");
    EXPECT_EQ(db.openproject.style, ButtonStyle::normal);
    EXPECT_EQ(db.filter.style, ButtonStyle::disabled);
}

TEST_F(Explorer, ClassMarkingSummaries)
{
    // The FileParam section is left open here. Each case adds its own count of tabs and then
    // closes the section.
    const std::string head = "<FileParam>\nNBROBJ=10\nnbrmeasures=4\n";
    // The saved count includes the Master tab, so 1 means no result tab and 3 means two.
    std::string s = summary("one.ksp", head + "curnbroftab=1\n</FileParam>\n");
    EXPECT_TRUE(has(s, "Number of result tabs#!#0"));
    EXPECT_EQ(s.find("RESULT TAB"), std::string::npos);

    const std::string tab1 = "<Tab1>\nvalidgenes=7\n</Tab1>\n", tab2 = "<Tab2>\nvalidgenes=8\n</Tab2>\n";
    // The section of tab 2 stands before that of tab 1. Neither is then read and both results show
    // N/A, while their names still appear because they come from the FileParam section.
    s = summary("order.ksp", head + "curnbroftab=3\n  <array TabName size=3>\n0=Master\n1=first\n2=second\n"
                             "  </array TabName>\n</FileParam>\n" + tab2 + tab1);
    EXPECT_TRUE(has(s, "Result 1 name #!#first"));
    EXPECT_TRUE(has(s, "Result 2 name #!#second"));
    EXPECT_TRUE(has(s, "#32512#RESULT TAB 1\n#255#N/A"));
    EXPECT_TRUE(has(s, "#32512#RESULT TAB 2\n#255#N/A"));
    // The same two sections in ascending order are both read, and their values 7 and 8 come
    // through.
    s = summary("inorder.ksp", head + "curnbroftab=3\n</FileParam>\n" + tab1 + tab2);
    EXPECT_TRUE(has(s, "Valid Genes#!##127#7"));
    EXPECT_TRUE(has(s, "Valid Genes#!##127#8"));

    // The saved task names the analysis as the window ran it.
    const struct {
        const char* task;
        const char* row;
    } tasks[] = {{"2", "Analysis#!##127#Cross-Validation"},
                 {"3", "Analysis#!##127#Train and Test"},
                 {"0", "Analysis#!##127#Unknown 0"}};
    // Each task gets a file of its own with a count of 2, which means the Master and one result
    // tab. A number without a name is shown as Unknown with the number itself.
    for (const auto& t : tasks) {
        s = summary(std::string("task") + t.task + ".ksp",
                    head + "curnbroftab=2\n</FileParam>\n<Tab1>\ntcTask=" + t.task + "\n</Tab1>\n");
        EXPECT_TRUE(has(s, t.row)) << t.task << "\n" << s;
    }
    // The sample project from the source tree checks the task's name on a complete file as well as
    // on the short ones built above.
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.ksp", std::ios::binary);
    std::stringstream sample;
    sample << in.rdbuf();
    EXPECT_TRUE(has(summary("golub.ksp", sample.str()), "Analysis#!##127#Cross-Validation"));

    // A damaged count asks for no more than the tabs a project can hold.
    s = summary("huge.ksp", head + "curnbroftab=2000000000\n</FileParam>\n");
    // The count is held to 9 result tabs. The check for tab 10 shows that the loop over the tabs
    // stops there too, and not only the number in the heading row.
    EXPECT_TRUE(has(s, "Number of result tabs#!#9"));
    EXPECT_NE(s.find("RESULT TAB 9\n"), std::string::npos);
    EXPECT_EQ(s.find("RESULT TAB 10"), std::string::npos);
}

// A data file's summary is made once while the file stays as it is: a
// file rewritten (another size) or replaced (another file under its name)
// is read again; one that is gone says so.
TEST_F(Explorer, ADataFileIsSummarisedAgainOnlyOnceItChanged)
{
    const std::string path = put("R/Mouse/kept.csv", "ID,Description,a,b\ng1,d,1,2\n");
    ChipDB db;
    db.SetBasePath(root.c_str());
    // Asks the same ChipDB each time, since a kept summary can only show between calls on one
    // object. The fixture's function of the same name, hidden here, makes a new ChipDB for each
    // call.
    const auto summary = [&db, &path] {
        BHString out;
        db.ExtractInfoFromCSV(path.c_str(), &out);
        return std::string(out.getText() ? out.getText() : "");
    };
    const std::string first = summary();
    EXPECT_TRUE(has(first, "Experiments #!##127#2")) << first;
    EXPECT_EQ(summary(), first);
    // A third experiment makes the file longer, so the new size alone tells that the kept summary
    // is out of date.
    put("R/Mouse/kept.csv", "ID,Description,a,b,c\ng1,d,1,2,3\n");
    EXPECT_TRUE(has(summary(), "Experiments #!##127#3"));
    // The same size under the same name, written beside it and moved over it.
    const std::string beside = put("R/Mouse/beside.txt", "ID,Description,x,y,z\ng1,d,1,2,3\n");
    // The new text differs from the old only in the letters x, y, z for a, b, c, so the size is
    // equal. A check of the size alone would still return the old names.
    std::filesystem::rename(beside, path);
    EXPECT_TRUE(has(summary(), "Exp Name (1)#!#x"));
    std::filesystem::remove(path);
    // A missing file must give the message and not the summary kept from before.
    EXPECT_NE(summary().find("Can't open"), std::string::npos);
}

TEST_F(Explorer, ClusteringAndTreeSummaries)
{
    // Without the BHGGAParam section the genes are still reported, then the error row. The summary
    // stops there, which is why it has no File Path row.
    std::string s = summary("nobhgga.ksg", "<FileParam>\nNBROBJ=5\n</FileParam>\n");
    EXPECT_TRUE(has(s, "Genes#!##127#5"));
    EXPECT_TRUE(has(s, "#255#Can't extract BHGGAParam section."));
    EXPECT_EQ(s.find("File Path"), std::string::npos);

    std::ifstream in(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.ksg", std::ios::binary);
    std::stringstream golub;
    golub << in.rdbuf();
    s = summary("golub.ksg", golub.str());
    // These rows need both sections of a complete project. 3051 genes and 38 experiments are the
    // size of the sample.
    for (const char* row : {"Genes#!##127#3051", "Experiments#!##127#38", "Clustering type#!#Classic clustering",
                            "Number of clusters#!#5", "Distance Type#!#Pearson", "Apply log#!##128#No"})
        EXPECT_TRUE(has(s, row)) << row;
    // The sample stores the notes window's placeholder: no notes.
    EXPECT_EQ(s.find("Project Notes"), std::string::npos);

    s = summary("t.kst", "<ExperimentTree>\ntnofgenes=3\ndistancemeasure=5\n</ExperimentTree>\n");
    EXPECT_TRUE(has(s, "Genes#!##127#3"));
    // The distancemeasure value in this tree file must produce no row of its own.
    EXPECT_EQ(s.find("Distance measure"), std::string::npos);
}

TEST_F(Explorer, UnreadableFiles)
{
    const std::string path = put("R/Mouse/locked.csv", "a,b\n");
    ChipDB db;
    db.SetBasePath(root.c_str());
    // The file is removed after the folder was listed, so its path is still known but cannot be
    // opened. The summary reports this in its own text, the ASCII view in a message.
    std::filesystem::remove(path);
    BHString out;
    db.ExtractInfoFromCSV(path.c_str(), &out);
    EXPECT_EQ(std::string(out.getText()), "#16512#Input File\n#255#Can't open " + path + " for reading.\n");
    db.ViewProjectASCII(path.c_str());
    EXPECT_EQ(messages(), Names{"Could not open " + path + " for reading"});
}

// --- the database browser ---

class Browser : public BrowserTest {
protected:
    // Names in the order the table shows them. DataLine turns a row on the screen into a line of
    // the listing, which differs when the table is inverted. A line that is neither file nor
    // folder gives "?" so that it stands out in a comparison.
    static Names rows(const DataBrowser& b)
    {
        Names out;
        const BHTable& t = *b.filetable;
        for (int r = 0; r < t.lines; ++r) {
            const int line = t.DataLine(r);
            const DirMember* m = b.listing.File(line) ? static_cast<const DirMember*>(b.listing.File(line))
                                                      : b.listing.Folder(line);
            out.push_back(m ? m->name : "?");
        }
        return out;
    }
};

TEST_F(Browser, FoldersOnTopInTheInvertedList)
{
    put("R/Mouse/b.csv");
    put("R/Mouse/a.ksg");
    folder("R/Mouse/x");
    folder("R/Mouse/y");
    DataBrowser b("Browse", 600, 300);
    // The listing holds a.ksg, b.csv, x, y with the folders last. Read from the end, they come
    // first. The line selected at the start is the top one, y.
    EXPECT_EQ(rows(b), (Names{"y", "x", "b.csv", "a.ksg"}));
    ASSERT_NE(b.listing.Folder(b.filetable->selected), nullptr);
    EXPECT_EQ(b.listing.Folder(b.filetable->selected)->name, "y");
    // Only the order of display changes. The same listing read forwards puts the files first.
    b.filetable->inverted = 0;
    EXPECT_EQ(rows(b), (Names{"a.ksg", "b.csv", "x", "y"}));
}

TEST_F(Browser, NewFolders)
{
    DataBrowser b("Browse", 600, 300);
    struct Case {
        // A null in said means that no message is expected, and a null in made that no folder is
        // looked for.
        const char* typed;
        const char* said;
        const char* made;
    };
    // The order matters. The second case types 25 letters and makes a folder of the first 20; the
    // third types just those 20 and finds the name taken.
    const Case cases[] = {
        {"Results.2005", "Directory name contains invalid character(s).", nullptr},
        {"abcdefghijklmnopqrstuvwxy", nullptr, "abcdefghijklmnopqrst"},
        {"abcdefghijklmnopqrst", "Path already exist", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The messages are compared as a whole list, so those of the case before have to go first.
        host.asked.clear();
        host.textanswers = {c.typed};
        b.HandleNewDir();
        EXPECT_EQ(messages(), c.said ? Names{c.said} : Names{});
        if (c.made) {
            EXPECT_TRUE(std::filesystem::is_directory(mouse() + c.made));
        }
    }
    // One folder was made and two names were refused. The listing must already show the new folder
    // without being asked to refresh.
    EXPECT_EQ(b.listing.Folders(), 1);
}

TEST_F(Browser, BackOnlyBelowTheOrganism)
{
    folder("R/Mouse/sub");
    DataBrowser b("Browse", 600, 300);
    b.PrepareButtons(0);
    EXPECT_EQ(b.backbutton.style, ButtonStyle::disabled);
    // Moving the listing below the organism is what enables Back. PrepareButtons is called again
    // to work out the styles for the new place.
    b.PrepareProjects(mouse() + "sub/");
    b.PrepareButtons(0);
    EXPECT_EQ(b.backbutton.style, ButtonStyle::normal);
}

TEST_F(Browser, AnUnreadableRootLeavesTheButtonsOff)
{
    // The constructor is given no root and takes it from the settings, so this has to be set
    // before the browser is made.
    prefs.filedroot = dir + "missing/";
    DataBrowser b("Browse", 600, 300);
    b.PrepareButtons(0);
    EXPECT_EQ(b.organismtable->lines, 0);
    for (BHButton* button : {&b.newbutton, &b.backbutton, &b.explorebutton})
        EXPECT_EQ(button->style, ButtonStyle::disabled);
}

TEST_F(Browser, UpFromTheFirstOrganismGoesToTheLast)
{
    folder("R/Rat");
    folder("R/Yeast");
    DataBrowser b("Browse", 600, 300);
    b.SetSelectedOrganism(0, 1);
    // Both keys wait in the queue before the dialog runs, and Escape ends it. With Mouse, Rat and
    // Yeast the last organism has index 2.
    host.platform.key(KEYUP).key(KEYESCAPE);
    b.focus = 0;
    b.ShowDialog();
    EXPECT_EQ(b.selectedorganism, 2);
}

} // namespace

namespace {

// What the lists draw: the text handed to the platform, with its pen.
class Drawn : public BrowserTest {
protected:
    // Finds a text drawn exactly as given, whole and not as part of a longer one, and returns the
    // first such record. Null means it was not drawn. The pointer leads into the recorder's list,
    // so use it before drawing more.
    const RecordingServices::Text* drawn(const std::string& s) const
    {
        for (const auto& t : text.texts)
            if (t.text == s)
                return &t;
        return nullptr;
    }
    RecordingServices text;
};

TEST_F(Drawn, FilesOfAnotherKindAreGreyInTheSaveDialog)
{
    put("R/Mouse/notes.txt");
    put("R/Mouse/README");
    put("R/Mouse/a.csv");
    put("R/Mouse/z.csv");  // the line selected at first
    SaveBrowser d("Save", 600, 300, nullptr, "x", "csv");
    // Escape is queued beforehand so that the dialog paints its lists once and then returns.
    host.platform.key(KEYESCAPE);
    d.ShowDialog();
    // The dialog saves csv files, so notes.txt is grey while a.csv is black. README has no
    // extension and is not taken for another kind.
    for (const auto& [name, colour] : {std::pair{"notes.txt", 0x707070u}, {"README", 0u}, {"a.csv", 0u}}) {
        const RecordingServices::Text* t = drawn(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->pen, grcolor(colour)) << name;
    }
}

TEST_F(Drawn, LongSummaryRowsAreCut)
{
    // A name of 300 characters, longer than the 200 that are drawn. The cut belongs to the
    // painting only.
    const std::string cell(300, 'E');
    put("R/Mouse/wide.csv", "A,D," + cell + "\n");
    ChipDB db;
    db.SetBasePath(root.c_str());
    db.projecttable->SetSimpleSelection(0);
    db.SelectProject();
    EXPECT_NE(std::string(db.info.getText()).find(cell), std::string::npos);  // the text keeps it
    GADialogWindow window("explorer", 800, 600);
    db.Resize(800, 600);
    db.SetSelectedTab(1);
    window.BeginDraw();
    db.Paint(1);
    window.EndDraw();
    // The uncut name must not reach the platform, but its first 200 characters must, as a text of
    // exactly that length.
    EXPECT_EQ(drawn(cell), nullptr);
    EXPECT_NE(drawn(cell.substr(0, 200)), nullptr);
}

TEST_F(Drawn, AFolderNewCannotMakeIsTold)
{
    folder("R/Mouse/sub");
    DataBrowser b("Browse", 600, 300);
    b.PrepareProjects(mouse() + "sub/");
    // The listed folder is replaced by a file: nothing can be made in it.
    std::filesystem::remove(mouse() + "sub");
    put("R/Mouse/sub", "x");
    host.textanswers = {"new"};
    b.HandleNewDir();
    EXPECT_EQ(messages(), Names{"Can't create directory " + mouse() + "sub/new"});
}

} // namespace
