// Classification files, the host program's classification XML and list,
// and gene lists on the clipboard, read into and written from the
// comparator and the colouring schemes; the paste and its chooser.
#include "dialogtesthost.h"
#include "treecompare/classexchange.h"
#include "treecompare/colorscheme.h"
#include "treecompare/colschemetoclip.h"
#include "treecompare/comparator.h"
#include "projectfixture.h"
#include "windowfixture.h"
#include "engine/keys.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The chooser of the paste on scripted dialogs beside the graph windows:
// the button of a close code (1 plain, 2 grouped, 0 cancel) pressed.
struct ScriptedChooser : ScriptedDialogsBeside {
    using ScriptedDialogsBeside::ScriptedDialogsBeside;
    // The click is scripted before the dialog exists: callers call choose() first and then start
    // the paste, whose chooser meets the waiting click. The dialog built here is never shown; it
    // serves to read off where the buttons lie.
    void choose(int code, char mode)
    {
        // Button positions depend on the width, so 330 for the comparator's mode and 300 for the
        // schemes' must match the sizes the program opens the chooser with, or the click misses.
        ColSchemeToClip shape("", mode ? 330 : 300, 230, nullptr, mode);
        // A code other than 1 and 2 falls through to the cancel button.
        const BHButton& b = code == 1 ? shape.plainbutton : code == 2 ? shape.groupedbutton : shape.cancelbutton;
        click(b.x, b.y);
    }
};

// 24 genes g0 .. g23, a solution of three clusters and unassigned genes.
class Exchange : public ClusterWindow {
protected:
    // Expected values below rest on this layout: 24 genes, of which g0, g4, g8 and so on share a
    // cluster of 6, and g3, g7 and so on are the 6 without a cluster.
    void SetUp() override
    {
        solution = &prepared(4, 800, 600);
        // compare() and schemes() dereference these two globals unchecked. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_NE(thegraphcomperator, nullptr);
        ASSERT_NE(colscheme, nullptr);
        ASSERT_EQ(solution->nbrgroups, 3u);
        colscheme->redrawonadd = 0;
    }
    GraphComperator& compare() { return *thegraphcomperator; }
    ColorScheme& schemes() { return *colscheme; }
    // The selected classification's cells: "name:size", "-" unnamed, "*" the outlier cell.
    std::string cells()
    {
        // Reads the slot selected at the moment of the call, so a test that adds a classification
        // sees that one only if adding it also selected it.
        const GraphComperator& c = compare();
        if (c.selslot < 0)
            return "none";
        const classstr& s = c.slots[c.selslot];
        std::string out;
        // A blank goes before each cell but the first. Two cells, a named one of 1 gene and an
        // unnamed outlier cell of 23, give "A:1 *-:23".
        for (uint32_t k = 0; k < s.nbrgroups; ++k)
            out += std::string(out.empty() ? "" : " ") + (s.cells[k].outlier ? "*" : "") +
                   (s.names[k] ? s.names[k] : "-") + ":" + std::to_string(s.cells[k].size);
        return out;
    }
    // The selected scheme's groups: "name:size".
    std::string groups()
    {
        const ColorScheme& c = schemes();
        // A negative index means no scheme is selected. Setting nbrschemes to 0 does not change
        // it, so a test that expects "none" after a success must reset curscheme too.
        if (c.curscheme < 0)
            return "none";
        const ColorScheme::scheme& s = c.schemes[c.curscheme];
        std::string out;
        for (size_t g = 0; g < s.groupnames.size(); ++g)
            out += std::string(out.empty() ? "" : " ") + s.groupnames[g] + ":" + std::to_string(s.sizes[g]);
        return out;
    }
    bool asked(const std::string& kind, const std::string& text) const
    {
        // Searches the whole record for an exact match of kind and text, so an earlier prompt with
        // the same words also counts. Clear g.asked first where that matters.
        for (const auto& a : g.asked)
            if (a.kind == kind && a.text == text)
                return true;
        return false;
    }
    // Matches a part of the log gathered so far, so a line logged earlier in the same test
    // satisfies it as well.
    bool inlog(const std::string& text) const { return g.log.find(text) != std::string::npos; }
    // Opens files through the comparator's and the schemes' Open.
    void opencompare(const std::vector<std::string>& paths)
    {
        // The paths become the file dialog's scripted answers. assign() replaces what an earlier,
        // refused Open may have left in the queue.
        g.fileanswers.assign(paths.begin(), paths.end());
        compare().OpenSchemeFiles(solution);
    }
    void openschemes(const std::vector<std::string>& paths)
    {
        g.fileanswers.assign(paths.begin(), paths.end());
        schemes().HandleOpen();
    }
    // Set in SetUp from the reference prepared() returns; the fixture does not delete it.
    chipindi* solution = nullptr;
};

// ---- The readers, one table for both models -------------------------------------------------

TEST_F(Exchange, ReadersOfBothModels)
{
    // One input with the result expected from each model, as cells() and groups() print them. The
    // two readers differ on purpose in this table, so a change to one column does not imply the
    // same change to the other.
    struct Case {
        const char* what;
        char kind;  // 'l' grouped list, 'k' classification file, 'x' host XML
        std::string input;
        const char* comparator;
        const char* schemes;
    };
    // Gene o goes to group o modulo 6, so group 0 holds g0, g6, g12 and g18. Lines have no name
    // field, and since the groups take 6 x 4 = 24 genes, no unclassified rest is expected.
    std::string sixgroups;
    for (uint32_t group = 0; group < 6; ++group)
        for (uint32_t o = group; o < 24; o += 6)
            sixgroups += "g" + std::to_string(o) + "\t" + std::to_string(group) + "\t1.0\t0\n";
    // g1 stands in both classes. The comparator leaves it in the first (A:1 B:1), while the
    // schemes move it to the last (A:0 B:2); both leave 24 - 2 = 22 genes over.
    const std::string xml = "<Header>\n<Name>Mine\n</Header>\n<Classes>\n  <Class name=\"A\">\n  <Gene name=\"g1\"/>\n"
                            "  </Class>\n  <Class name=\"B\">\n  <Gene name=\"g1\"/>\n  <Gene name=\"g2\"/>\n"
                            "  </Class>\n</Classes>\n";
    // The comparator drops groups without genes and the schemes keep those before the last gene,
    // as in "A:0 B:1". The comparator joins lines by group number, so runs 0, 1, 0 make X:2 Y:1;
    // the schemes start a group at each change of number and get X, Y and Z. A group called
    // Unclassified joins the comparator's outlier cell (1 + 22 = 23) but stays apart from the
    // schemes' own rest (1 and 22).
    const Case cases[] = {
        {"two headers, then one ID", 'l', ">>A\n>>B\ng1\n", "B:1 *-:23", "A:0 B:1 Unclassified:23"},
        {"a header without name", 'l', ">>\ng1\n", "No Name:1 *-:23", "No Name:1 Unclassified:23"},
        {"a gene listed again later", 'l', ">>A\ng1\n>>B\ng1\ng2\n", "A:1 B:1 *-:22", "A:1 B:1 Unclassified:22"},
        {"last header Unclassified", 'l', ">>A\ng1\n>>Unclassified\ng2\n", "A:1 *Unclassified:23",
         "A:1 Unclassified:1 Unclassified:22"},
        {"tabs and CR between tokens", 'l', ">>A\r\ng1\tg2\rnothere\n", "A:2 *-:22", "A:2 Unclassified:22"},
        {"group runs 0, 1, 0", 'k', "g0\t0\t1.0\t0\tX\ng1\t1\t1.0\t0\tY\ng2\t0\t1.0\t0\tZ\n", "X:2 Y:1 *-:21",
         "X:1 Y:1 Z:1 Unclassified:21"},
        {"a line of two fields", 'k', "g0\t7\n", "-:1 *-:23", "Unclassified:1 Unclassified:23"},
        {"group numbers out of range", 'k', "g0\t200001\t1.0\t0\tA\ng1\t-1\t1.0\t0\tB\ng2\t1\t1.0\t0\tC\n",
         "C:1 *-:23", "Unclassified:0 Unclassified:0 C:1 Unclassified:23"},
        {"an empty name field", 'k', "; a comment\nheading\ng0\t0\t1.0\t0\t\r\ng1\t0\t1.0\t0\tZ\r\n",
         "Cluster 1:2 *-:22", "Cluster 1:2 Unclassified:22"},
        {"a file naming no gene", 'k', "nobody\t0\t1.0\t0\tA\n", "*-:24", "Unclassified:0 Unclassified:24"},
        {"an outlier-flagged line", 'k', "g0\t0\t1.0\t0\tA\ng1\t1\t1.0\t1\tUnclassified\n", "A:1 *Unclassified:23",
         "A:1 Unclassified:1 Unclassified:22"},
        {"more groups than the solution has clusters", 'k', sixgroups, "-:4 -:4 -:4 -:4 -:4 -:4",
         "Cluster 1:4 Cluster 2:4 Cluster 3:4 Cluster 4:4 Cluster 5:4 Cluster 6:4"},
        {"host XML, a gene in two classes", 'x', xml, "A:1 B:1 *-:22", "A:0 B:2 Unclassified:22"},
    };
    // Numbers the files so that two cases do not write to the same path; list cases are read from
    // memory and use no number.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == 'l') {
            std::string name = "list";
            // The 0 turns the name prompt off. The name is passed as a variable because this
            // reader can write the name typed by the user back into it.
            EXPECT_EQ(compare().CreateClassificationFromMemory(c.input.c_str(), name, 0, solution), 1);
            EXPECT_EQ(schemes().CreateColorSchemeFromMemory(c.input.c_str(), "list", 0), 1);
        } else {
            const std::string path = writefile("case" + std::to_string(n++) + (c.kind == 'k' ? ".ksc" : ".xml"), c.input);
            opencompare({path});
            // The path is queued a second time because the comparator's Open has already taken its
            // answer.
            openschemes({path});
        }
        EXPECT_EQ(cells(), c.comparator);
        EXPECT_EQ(groups(), c.schemes);
        // Room for the next case.
        compare().nbrclass = 0;
        // The table has thirteen rows and the schemes refuse an Open once six are held, so without
        // this reset the later file cases would fail. The selection needs no reset, since each row
        // is expected to add and select a new entry.
        schemes().nbrschemes = 0;
    }
}

TEST_F(Exchange, NamesOfWhatIsRead)
{
    // The folder and the blank check that the name is the last part of the path, kept whole with
    // its extension.
    const std::string ksc = writefile("folder/run one.ksc", "g0\t0\t1.0\t0\tA\n");
    // "<Name>" is not closed here, and the two models fall back differently: the comparator to
    // "Unknown", the schemes to the file's name. The missing "</Class>" does not stop the reading.
    const std::string xml = writefile("host.xml", "<Header>\n<Name>Mine\n</Header>\n<Classes>\n<Class name=\"A\">\n"
                                                  "<Gene name=\"g1\"/>\n</Classes>\n");
    const std::string named = writefile("named.xml", "<Header>\n<Name>Tissues</Name>\n</Header>\n<Classes>\n"
                                                     "<Class name=\"A\">\n<Gene name=\"g1\"/>\n</Classes>\n");
    opencompare({ksc, xml, named});
    // Stops the test before slots that were not filled are looked at.
    ASSERT_EQ(compare().nbrclass, 3);
    EXPECT_STREQ(compare().slots[0].name, "run one.ksc");
    EXPECT_EQ(compare().slots[0].diskbased, 1);
    EXPECT_STREQ(compare().slots[1].name, "Unknown") << "\"<Name>\" without \"</Name>\"";
    EXPECT_EQ(compare().slots[1].diskbased, 1);
    EXPECT_STREQ(compare().slots[2].name, "Tissues");
    EXPECT_TRUE(inlog("Reading ksc classification in " + ksc + ".\n"));
    EXPECT_TRUE(inlog("Reading xml classification in " + xml + ".\n"));
    EXPECT_TRUE(inlog("Valid genes found : 1\n"));

    openschemes({ksc, xml, named});
    ASSERT_EQ(schemes().nbrschemes, 3);
    EXPECT_EQ(schemes().schemes[0].name, "run one.ksc");
    EXPECT_EQ(schemes().schemes[1].name, "host.xml");
    EXPECT_EQ(schemes().schemes[2].name, "Tissues");
}

TEST_F(Exchange, GroupedListsAskTheirNameAndLogTheirCount)
{
    // One answer for two prompts: the comparator's takes it, and the schemes' prompt then finds
    // none, which counts as cancelled.
    g.textanswers = {"Typed"};
    std::string name;
    // The 1 asks for the name. The typed text must arrive both in the variable and in the stored
    // classification.
    EXPECT_EQ(compare().CreateClassificationFromMemory(">>A\ng1\ng2\n", name, 1, solution), 1);
    EXPECT_TRUE(asked("text", "Name of the classification :"));
    EXPECT_EQ(name, "Typed");
    EXPECT_STREQ(compare().slots[compare().selslot].name, "Typed");
    // A cancelled prompt keeps the name proposed.
    EXPECT_EQ(schemes().CreateColorSchemeFromMemory(">>A\ng1\n", "", 1), 1);
    EXPECT_TRUE(asked("text", "Name of the coloring scheme :"));
    EXPECT_EQ(schemes().schemes[0].name, "Clipboard");
    EXPECT_TRUE(inlog("Valid genes in clipboard : 1\n"));
}

// ---- Writers and round trips --------------------------------------------------------------------

TEST_F(Exchange, ComparatorSaveSchemeReadsBackItsCellsAndLabels)
{
    chipindi& x = *solution;
    // Makes a classification from the solution's own clusters, so that its cells are known and can
    // be compared after the round trip.
    const int slot = compare().AddOneClassification(x.objgroup, x.groupslots, x.nbrobj, 0, "run", 1, -1, nullptr,
                                                    CLASSNOTEVALUATED, nullptr, nullptr);
    ASSERT_GE(slot, 0);
    // A reference to the slot and not a copy, so the renaming below shows in `was` and in the
    // labels later computed from it.
    const classstr& was = compare().slots[slot];
    // Items are not held in gene order: itemindex leads from a gene to its item, whose cluster is
    // the cell.
    const auto cellof = [&](uint32_t o) { return was.items[was.itemindex[o]].cluster; };
    // A named cell is written as "middle (size 6)" and an unnamed one as "Size 6", so one file
    // tests both forms of label.
    compare().SetCellName(slot, int(cellof(1)), "middle");
    // Three clusters and the outlier cell, which is the last one, number 3, and holds g3.
    ASSERT_EQ(was.nbrgroups, 4);
    ASSERT_EQ(was.cells[3].outlier, 1);
    ASSERT_EQ(cellof(3), 3u);
    const std::string path = (dir / "saved.ksc").string();
    g.fileanswers = {path};
    compare().SaveSelectedScheme();
    const std::string text = slurp(path);
    // That g4 follows g0 shows genes written cell by cell instead of in gene order. The search
    // covers the whole text, since the number of g0's cell is taken from the data and not assumed.
    const std::string first = "g0\t" + std::to_string(cellof(0)) + "\t1.0\t0\tSize 6\ng4\t";
    EXPECT_NE(text.find(first), std::string::npos) << text;
    EXPECT_NE(text.find("g1\t" + std::to_string(cellof(1)) + "\t1.0\t0\tmiddle (size 6)\n"), std::string::npos);
    // The fourth field is the outlier flag, 1 for genes without a cluster and 0 for the others.
    EXPECT_NE(text.find("g3\t3\t1.0\t1\tUnclassified\n"), std::string::npos);
    // One line for each of the 24 genes, outliers included.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);

    opencompare({path});
    // The saved classification is still there; the file read back is added beside it and selected.
    ASSERT_EQ(compare().nbrclass, 2);
    const classstr& back = compare().slots[compare().selslot];
    ASSERT_EQ(back.nbrgroups, was.nbrgroups);
    for (uint32_t k = 0; k < back.nbrgroups; ++k) {
        EXPECT_EQ(back.cells[k].size, was.cells[k].size);
        EXPECT_EQ(back.cells[k].outlier, was.cells[k].outlier);
        // Names that were null before saving come back filled, because the file holds labels: the
        // unnamed cell returns with the name "Size 6".
        ASSERT_NE(back.names[k], nullptr);
        EXPECT_EQ(back.names[k], comparatorcelllabel(was, k));
    }
    for (uint32_t o = 0; o < 24; ++o)
        EXPECT_EQ(back.items[back.itemindex[o]].cluster, cellof(o));

    // Copy: each cell's label, then its genes; the host list leaves out the outliers.
    compare().selslot = int8_t(slot);
    compare().CopySelected2Clipboard();
    EXPECT_NE(g.clipboard.find(">>Size 6\ng0\ng4\ng8\n"), std::string::npos);
    EXPECT_NE(g.clipboard.find(">>middle (size 6)\ng1\ng5\n"), std::string::npos);
    EXPECT_NE(g.clipboard.find(">>Unclassified\ng3\ng7\n"), std::string::npos);
    // rfind() with position 0 tests the beginning: the text must start with a header, without
    // anything before it.
    EXPECT_EQ(g.clipboard.rfind(">>", 0), 0u);
    EXPECT_TRUE(asked("message", "Clipboard filled."));
    g.fileanswers = {(dir / "host.gsc").string()};
    compare().SaveCurrent4Genespring();
    const std::string list = slurp((dir / "host.gsc").string());
    char line[32];
    // The cell number is padded to two digits, so cell 0 gives "KS 00".
    snprintf(line, sizeof line, "g0\tKS %02u\ng4\t", cellof(0));
    EXPECT_NE(list.find(line), std::string::npos) << list;
    EXPECT_EQ(list.find("g3\t"), std::string::npos);
    // 24 genes less the 6 outliers leave 18 lines.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 18);
}

// The list names g5 before g2, yet file and clipboard give g2 first: groups keep the order of the
// list, while genes inside a group follow their own order.
TEST_F(Exchange, SchemeSavedAndCopiedByGroup)
{
    // The genes not listed make the last group, "Unclassified".
    ASSERT_EQ(schemes().CreateColorSchemeFromMemory(">>B\ng5\ng2\n>>A\ng1\n", "s", 0), 1);
    const std::string path = (dir / "scheme.ksc").string();
    g.fileanswers = {path};
    schemes().HandleSave(0);
    const std::string text = slurp(path);
    // Comparing from position 0 fixes the order of the groups as well as the lines, with the
    // unlisted genes last and flagged 1.
    EXPECT_EQ(text.rfind("g2\t0\t1.0\t0\tB\ng5\t0\t1.0\t0\tB\ng1\t1\t1.0\t0\tA\ng0\t2\t1.0\t1\tUnclassified\n", 0), 0u)
        << text;
    schemes().HandleCopy2Clipboard(0);
    EXPECT_EQ(g.clipboard.rfind(">>B\ng2\ng5\n>>A\ng1\n>>Unclassified\ng0\ng3\n", 0), 0u);
    EXPECT_TRUE(inlog("Clipboard size " + std::to_string(g.clipboard.size()) + " bytes.\n"));
    // Read back: the same groups.
    openschemes({path});
    // The 21 flagged lines return as one group. No second "Unclassified" follows, because the file
    // names all 24 genes and leaves none over.
    EXPECT_EQ(groups(), "B:2 A:1 Unclassified:21");
}

TEST_F(Exchange, LongNamesAndManyGroups)
{
    // Saving adds " (size 1)" to the 255 letters, so the name read back is 264 characters long and
    // must not be cut.
    const std::string longname(255, 'n');
    std::string name = "long";
    ASSERT_EQ(compare().CreateClassificationFromMemory((">>" + longname + "\ng0\n").c_str(), name, 0, solution), 1);
    const std::string path = (dir / "long.ksc").string();
    g.fileanswers = {path};
    compare().SaveSelectedScheme();
    // The path passes 300 characters while its parts, 200 and 104 long, stay under the usual limit
    // of 255 for a single file name.
    const std::string deep = writefile(std::string(200, 'f') + "/" + std::string(100, 'p') + ".ksc", slurp(path));
    ASSERT_GT(deep.size(), 300u);
    opencompare({deep});
    EXPECT_EQ(cells(), longname + " (size 1):1 *Unclassified:23");
    openschemes({deep});
    EXPECT_EQ(groups(), longname + " (size 1):1 Unclassified:23");

    // 300 groups: the schemes name theirs "Cluster %u"; in the
    // comparator the empty headers after the last gene rename one group.
    compare().nbrclass = 0;
    schemes().nbrschemes = 0;
    std::string many;
    // Headers G0 to G23 have one gene each and G24 to G299 have none, so the genes are used up
    // long before the headers end.
    for (int k = 0; k < 300; ++k)
        many += ">>G" + std::to_string(k) + "\n" + (k < 24 ? "g" + std::to_string(k) + "\n" : "");
    EXPECT_EQ(compare().CreateClassificationFromMemory(many.c_str(), name, 0, solution), 1);
    ASSERT_EQ(compare().nbrclass, 1);
    // Empty headers make no cells, and with 24 genes in 24 cells there is no outlier cell either.
    EXPECT_EQ(compare().slots[compare().selslot].nbrgroups, 24);
    EXPECT_STREQ(compare().slots[compare().selslot].names[23], "G23");
    EXPECT_EQ(schemes().CreateColorSchemeFromMemory(many.c_str(), "many", 0), 1);
    ASSERT_EQ(schemes().nbrschemes, 1);
    const ColorScheme::scheme& s = schemes().schemes[0];
    ASSERT_EQ(s.lastgroup, 23) << "the empty groups after the last gene are not kept";
    EXPECT_EQ(s.groupnames[0], "Cluster 1") << "over 255 groups, no names";
    EXPECT_EQ(s.groupnames[23], "Cluster 24");
    EXPECT_EQ(s.stored[23], 23);
}

// ---- Bad input ------------------------------------------------------------------------------------

TEST_F(Exchange, BadInputIsRefusedWithTheProgramsWords)
{
    std::string name;
    // A gene before the first header refuses the text as a whole, although a header follows.
    EXPECT_EQ(compare().CreateClassificationFromMemory("g1\n>>A\n", name, 0, solution), 0);
    EXPECT_TRUE(asked("message", "Error : The first line of the data in clipboard must be '>>NAMEOFTHEGROUP' "
                                 "followed by a list genes (One ORF per line)."));
    EXPECT_EQ(compare().CreateClassificationFromMemory(">>A\nnobody\n", name, 0, solution), 0);
    EXPECT_EQ(schemes().CreateColorSchemeFromMemory(">>A\nnobody\n", "s", 0), 0);
    EXPECT_TRUE(asked("message", "No valid data in clipboard."));
    // A refused text must leave nothing half added in either model.
    EXPECT_EQ(compare().nbrclass, 0);
    EXPECT_EQ(schemes().nbrschemes, 0);

    // A file that cannot be read stops the reading; the files before it stay.
    const std::string good = writefile("good.ksc", "g0\t0\t1.0\t0\tA\n");
    const std::string missing = (dir / "missing.ksc").string();
    // The good file stands on both sides of the missing one: a count of 1 shows that the first
    // stayed and that the third was not read.
    opencompare({good, missing, good});
    EXPECT_TRUE(asked("message", "Can't open " + missing + " for reading."));
    EXPECT_EQ(compare().nbrclass, 1);
    openschemes({good, missing, good});
    EXPECT_EQ(schemes().nbrschemes, 1);

    // Host XML: no "Classes" (nor "Header") section, no class, an unclosed value.
    const std::string noclasses = writefile("noclasses.xml", "<Other>\n</Other>\n");
    const std::string noclass = writefile("noclass.xml", "<Classes>\n<Gene name=\"g1\"/>\n</Classes>\n");
    // The quote after g2 is not closed. That value is lost and logged, but g1, read before it,
    // still makes a classification.
    const std::string unclosed = writefile("unclosed.xml", "<Classes>\n<Class name=\"A\">\n<Gene name=\"g1\"/>\n"
                                                           "<Gene name=\"g2\n</Classes>\n");
    opencompare({noclasses, good});
    EXPECT_TRUE(inlog("Header section not found.\n"));
    EXPECT_TRUE(inlog("Classes section not found.\n"));
    EXPECT_TRUE(asked("message", "Invalid file " + noclasses));
    // The count is still the 1 from the earlier part, so neither the invalid file nor the good one
    // after it was added.
    EXPECT_EQ(compare().nbrclass, 1) << "no further file";
    opencompare({unclosed});
    EXPECT_TRUE(inlog("Error while reading classif.\n"));
    EXPECT_EQ(cells(), "A:1 *-:23");
    for (const std::string& file : {noclasses, noclass}) {
        openschemes({file, good});
        EXPECT_TRUE(asked("message", "File " + file + " is not a valid classification file."));
    }
    // Still the one scheme read earlier: both invalid files were refused, and each ended its Open
    // before the good file.
    EXPECT_EQ(schemes().nbrschemes, 1);

    // Six schemes: Open refuses; writers without a selection.
    for (int i = schemes().nbrschemes; i < 6; ++i)
        schemes().CreateColorSchemeFromMemory(">>A\ng1\n", "s", 0);
    g.fileanswers = {good};
    schemes().HandleOpen();
    EXPECT_TRUE(asked("message", "Delete a previous classification first"));
    // The scripted answer is still waiting, which shows that the refusal came before the file
    // dialog.
    EXPECT_EQ(g.fileanswers.size(), 1u) << "no file asked";
    compare().selslot = -1;
    // Remembers where the record ends, so that the check below looks at the three new messages and
    // not at older ones.
    const size_t before = g.asked.size();
    compare().SaveSelectedScheme();
    compare().CopySelected2Clipboard();
    compare().SaveCurrent4Genespring();
    ASSERT_EQ(g.asked.size(), before + 3);
    for (size_t i = before; i < g.asked.size(); ++i)
        EXPECT_EQ(g.asked[i].text, "Select a classification first.");

    // A file that cannot be written.
    compare().selslot = int8_t(compare().order[0]);
    // The folder "none" is not created, so opening the file for writing fails.
    const std::string nowhere = (dir / "none" / "x.ksc").string();
    g.fileanswers = {nowhere};
    compare().SaveSelectedScheme();
    EXPECT_TRUE(asked("message", "Can't open " + nowhere + " for writing."));
}

// A value counts as a class when the letter before the blank in front of name= is an "s", as in
// "Class name". Here "c" follows the stray s after "b" and is a class, "b" follows a quote and is
// not, and "a" has nothing before it. The value "d" has no closing quote, so it is counted in
// `unclosed` and left out of the list.
TEST(XmlValues, NameAtTheStartAndClassesByTheLetterBefore)
{
    int unclosed = 0;
    const std::vector<xmlvalue> v = xmlnamevalues("name=\"a\" name=\"b\"s name=\"c\"<Gene name=\"d", &unclosed);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].value, "a");
    EXPECT_FALSE(v[0].isclass);
    EXPECT_EQ(v[1].value, "b");
    EXPECT_FALSE(v[1].isclass);
    EXPECT_EQ(v[2].value, "c");
    EXPECT_TRUE(v[2].isclass);
    EXPECT_EQ(unclosed, 1);
    // The counter may be null. A blank at the start of the text, with no letter before it, must
    // not make a class.
    EXPECT_TRUE(xmlnamevalues(" name=\"x\"", nullptr).size() == 1 && !xmlnamevalues(" name=\"x\"", nullptr)[0].isclass);
}

// ---- Paste and its chooser --------------------------------------------------------------------------

TEST_F(Exchange, PastingAPlainList)
{
    // `words` also decides the expected outcome: null means both pastes succeed, a text means they
    // refuse and add nothing.
    struct Case {
        const char* what;
        std::string clipboard;
        const char* comparator;
        const char* schemes;
        const char* words;  // the message, or null
    };
    std::string everyone;
    for (int o = 0; o < 24; ++o)
        everyone += "g" + std::to_string(o) + "\n";
    // A plain list splits the genes in two, the unlisted first: one known ID gives 23 others and 1
    // marked. Unknown and repeated IDs are passed over. A list of all genes leaves nothing to
    // divide and is refused like an empty one, with words of its own.
    const Case cases[] = {
        {"one known, one unknown", "g1\nnothere\n", "Other genes:23 Marked genes:1", "Other genes:23 Marked genes:1",
         nullptr},
        {"a repeated ID, tabs between", "g1\tg1\tnothere", "Other genes:23 Marked genes:1",
         "Other genes:23 Marked genes:1", nullptr},
        {"every gene", everyone, "none", "none", "All genes present in clipboard.\nNo work done."},
        {"no known gene", "nothere\n", "none", "none", "No valid data in clipboard."},
        {"an empty clipboard", "", "none", "none", "Too many or no data in clipboard"},
        {"999,999 bytes", std::string(999999, 'x'), "none", "none", "Too many or no data in clipboard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.clipboard = c.clipboard;
        // Prompts of the case before would otherwise satisfy asked() below.
        g.asked.clear();
        {
            ScriptedChooser chooser(g);
            // The click must be scripted before HandlePaste(), which does not return until its
            // chooser is closed.
            chooser.choose(1, 1);
            g.textanswers = {"Mine"};
            EXPECT_EQ(compare().HandlePaste(solution) != 0, c.words == nullptr);
            chooser.choose(1, 0);
            // Filled again for the second paste, since the first may have used the answer up.
            g.textanswers = {"Mine"};
            schemes().HandleClipboard();
        }
        EXPECT_EQ(cells(), c.comparator);
        EXPECT_EQ(groups(), c.schemes);
        if (c.words) {
            EXPECT_EQ(g.lastmessage, c.words);
            continue;
        }
        EXPECT_TRUE(asked("text", "Name of the coloring scheme :"));
        EXPECT_STREQ(compare().slots[compare().selslot].name, "Mine");
        EXPECT_EQ(compare().slots[compare().selslot].hasoutliergroup, 0) << "two groups, no outlier cell";
        EXPECT_EQ(schemes().schemes[0].marked, 1);
        EXPECT_TRUE(inlog("Compatible genes in clipboard : 1\n"));
        // The selections are reset along with the counts because the refused cases that follow
        // expect "none", which cells() and groups() report for a negative index.
        compare().nbrclass = 0, compare().selslot = -1;
        schemes().nbrschemes = 0, schemes().curscheme = -1;
    }
}

// "Set as coloring scheme" of the cluster list: the clusters as a scheme
// through the schemes' own reader, the genes of no cluster last.
TEST_F(Exchange, TheClustersBecomeAScheme)
{
    const char* items[33];
    ASSERT_EQ(gheader->grpopupfill(solution, 270, 30, 0, items), 1);
    // Ties number 7, passed to the menu call below, to its label, so that an item inserted earlier
    // in the menu fails here with a clear message.
    ASSERT_STREQ(items[7], "Set as coloring scheme");
    // One cluster gets a name so that both forms of group name are tested: its own text, and the
    // "Grp ... Size ..." made for the others.
    solution->infoat(1).name = strdup("Named");
    // The window's own hooks, not the fixture's recording ones.
    setviewhooks(&hooks.kept);
    gheader->grpopupoptcall(solution, 0, 0, 0, 7);
    setviewhooks(&hooks);
    ASSERT_EQ(schemes().nbrschemes, 1);
    // A solution without a pop counts as generation 0 and age 0.
    const int generation = solution->pop ? int(solution->pop->generation) : 0;
    const int age = solution->pop ? int(solution->pop->age) : 0;
    EXPECT_EQ(schemes().schemes[0].name, "Gen " + std::to_string(generation) + " Age " + std::to_string(age));
    std::string expected;
    for (uint32_t p = 0; p < solution->nbrgroups; ++p) {
        const group& c = solution->groupat(p);
        // A cluster with grpnumber 2 and 6 genes gives "Grp 2 Size 6:6 "; the blank at the end
        // separates it from the next group and from "Unclassified".
        expected += (p == 1 ? std::string("Named") : "Grp " + std::to_string(c.grpnumber) + " Size " + std::to_string(c.grpsize)) +
                    ":" + std::to_string(c.grpsize) + " ";
    }
    EXPECT_EQ(groups(), expected + "Unclassified:" + std::to_string(solution->phantom().grpsize));
    EXPECT_TRUE(inlog("Valid genes found : " + std::to_string(24 - solution->phantom().grpsize)))
        << "the clipboard was not read";
}

// A grouped list carries its own names, so no answer is scripted here and the classification is
// called "Clipboard". A and B take three genes, which leaves 21.
TEST_F(Exchange, PastingAGroupedListAndCancelling)
{
    g.clipboard = ">>A\ng1\ng2\n>>B\ng3\n";
    {
        ScriptedChooser chooser(g);
        chooser.choose(2, 1);
        EXPECT_EQ(compare().HandlePaste(solution), 1);
        chooser.choose(2, 0);
        schemes().HandleClipboard();
    }
    EXPECT_EQ(cells(), "A:2 B:1 *-:21");
    EXPECT_STREQ(compare().slots[compare().selslot].name, "Clipboard");
    EXPECT_EQ(groups(), "A:2 B:1 Unclassified:21");

    // Static because a lambda assigned to a plain function pointer cannot capture a local
    // variable. It is set to 0 separately since a static keeps its value when the test is repeated
    // in one process.
    static int reads;
    reads = 0;
    const auto saved = clipboard2txt;
    clipboard2txt = [](char*, long size) {
        ++reads;
        return size - 1;
    };
    {
        ScriptedChooser chooser(g);
        // The two ways to cancel are shared out: the button for the comparator, Escape for the
        // schemes.
        chooser.choose(0, 1);
        EXPECT_EQ(compare().HandlePaste(solution), 0);
        chooser.key(KEYESCAPE);
        schemes().HandleClipboard();
    }
    // The hook is global, so it is put back before the checks and later tests read the real
    // clipboard function again.
    clipboard2txt = saved;
    EXPECT_EQ(reads, 0) << "a cancelled chooser leaves the clipboard unread";
    // The one entry in each model comes from the grouped paste above; the cancelled ones added
    // none.
    EXPECT_EQ(compare().nbrclass, 1);
    EXPECT_EQ(schemes().nbrschemes, 1);
}

// Runs the chooser alone, without a cluster window or a paste: `host` feeds it the mouse and
// records what is shown, `text` records the strings drawn.
class Chooser : public ::testing::Test {
protected:
    // The offset of 10 and 8 pixels puts both press and release inside the button. The events wait
    // in the host until ShowDialog() runs.
    void click(const BHButton& b) { host.press(b.x + 10, b.y + 8).release(b.x + 10, b.y + 8); }
    // Text and position must match exactly, so a changed layout fails here as well as a changed
    // wording.
    bool drawnat(const std::string& s, int x, int y) const
    {
        for (const auto& t : text.texts)
            if (t.text == s && t.x == x && t.y == y)
                return true;
        return false;
    }
    WidgetTestHost host;
    RecordingServices text;
};

// Two modes with three close codes make six dialogs. The expected places follow from the width: at
// 330 the cancel button lies at x 270 and the plain one at 190, at 300 they lie at 240 and 200.
TEST_F(Chooser, TwoModesTheirFaceAndCloseCodes)
{
    static std::vector<std::string> pages;
    pages.clear();
    const auto savedhelp = showhelp;
    showhelp = [](const char* page) { pages.push_back(page); };
    for (const char mode : {char(1), char(0)}) {
        const int w = mode ? 330 : 300;
        for (int code : {0, 1, 2}) {
            ColSchemeToClip d("Choose clipboard format", w, 230, nullptr, mode);
            EXPECT_EQ(d.cancelbutton.x, w - 60);
            EXPECT_EQ(d.cancelbutton.y, 206);
            EXPECT_EQ(d.helpbutton.x, 10);
            EXPECT_EQ(d.plainbutton.x, mode ? w - 140 : w - 100);
            EXPECT_EQ(d.plainbutton.y, 59);
            EXPECT_EQ(d.groupedbutton.y, 160);
            EXPECT_EQ(d.groupedbutton.width, mode ? 130 : 90);
            EXPECT_EQ(d.plainbutton.label, mode ? "Create Classification" : "Create Scheme");
            // Help is clicked before the closing button. If it closed the dialog, ShowDialog()
            // would not return the code of the second click.
            click(d.helpbutton);
            click(code == 0 ? d.cancelbutton : code == 1 ? d.plainbutton : d.groupedbutton);
            EXPECT_EQ(d.ShowDialog(), code);
            EXPECT_EQ(host.frame(0).title, "Choose clipboard format");
            EXPECT_STREQ(d.MouseHint(d.groupedbutton.x + 5, d.groupedbutton.y + 5),
                         mode ? "Create a multiple clusters classification" : "Create a multiple group color scheme");
        }
        EXPECT_EQ(host.shown.back(), "show " + std::to_string(w) + " 230");
    }
    // Restored before the last checks, because the hook is global and the lambda would go on
    // filling `pages` in later tests.
    showhelp = savedhelp;
    // One help page for each of the 2 x 3 dialogs.
    EXPECT_EQ(pages, std::vector<std::string>(6, "HowTo/HowToCreateClass.htm")) << "Help leaves the dialog open";
    // The recorder has kept the strings of all six dialogs, so text of both modes can be checked
    // here after the loop.
    EXPECT_TRUE(drawnat("This option will generate a two clusters classification.", 30, 26));
    EXPECT_TRUE(drawnat("'Create Scheme' button.", 30, 159));
    EXPECT_TRUE(drawnat("scheme.Copy a list of genes in the clipboard separate", 30, 127));
}

}  // namespace
