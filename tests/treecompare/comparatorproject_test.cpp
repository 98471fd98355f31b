// The comparator's project sections, its spreadsheet table, its links and
// scores on real clusterings of the sample, and both panes in a project
// saved and opened again.
#include "engine/bhstring.h"
#include "graphics/grpixels.h"
#include "grtesthost.h"
#include "projectfixture.h"
#include "support/keptglobals.h"
#include "treecompare/colorscheme.h"
#include "treecompare/comparator.h"
#include "treecompare/exptree.h"
#include "twocolumns.h"
#include "views/clusterwindow.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Round trips of a comparator's sections through a real file: saved() writes them, reread() parses
// them into a second comparator, and the tests compare the raw text as well as the restored
// fields. Checking both matters because some fields are written but deliberately not taken back as
// written.
class ComparatorSections : public ModelTest {
protected:
    // Returns the path so that a call can be nested in slurp() or reread(). With the default name,
    // a later call in the same test overwrites the earlier file.
    std::string saved(GraphComperator& p, const std::string& name = "compare.txt")
    {
        const std::string path = (dir / name).string();
        FILE* f = fopen(path.c_str(), "w");
        p.SaveClassCompare(f);
        fclose(f);
        return path;
    }
    // Passes on the reader's own status: the tests expect 0 for a complete read and 1 for a
    // refused one. The section name the reader hands back is dropped.
    static int reread(const std::string& path, GraphComperator& into)
    {
        FILE* f = fopen(path.c_str(), "r");
        BHString section;
        const int r = into.OpenClassCompare(f, &section);
        fclose(f);
        return r;
    }
};

// An empty comparator still writes its header with a count of 0, and reading that is a success
// that leaves no classifications, not an error.
TEST_F(ComparatorSections, NothingToKeep)
{
    GraphComperator p(10);
    const std::string path = saved(p);
    EXPECT_EQ(slurp(path), "<ClassCompare>\ncurnbrofclass=0\n</ClassCompare>\n");
    GraphComperator back(10);
    EXPECT_EQ(reread(path, back), 0);
    EXPECT_EQ(back.nbrclass, 0);
}

TEST_F(ComparatorSections, ClassificationsComeBack)
{
    GraphComperator p(10);
    twocolumns(p);
    p.SetCellName(1, 0, "first cell");
    // Values are set after twocolumns() so that the height, the cell name and the quality differ
    // from what building the columns gave, and can be recognised in the text.
    p.slots[1].cells[1].y = 321;
    p.slots[0].quality = 0.25;
    const std::string text = slurp(saved(p));
    // rfind with position 0 can match only at the very start, so this is a prefix test: the header
    // and the first item line must come first, in exactly this layout.
    EXPECT_EQ(text.rfind("<ClassCompare>\ncurnbrofclass=2\n</ClassCompare>\n<ClassComp0>\nthename=A\ndiskbased=0\n"
                         "quality=0.25000\n  <array ClassComp0table size=10>\n0=0 0 0\n",
                         0),
              0u)
        << text;
    // The outlier cell's gene is written with the gene count; an unnamed cell with an empty name.
    EXPECT_NE(text.find("thename=B\ndiskbased=0\nquality=-340282346638528859811704183484516925440.00000\n"),
              std::string::npos);
    // An item line holds the gene first and its cell second: gene 9 lies in the outlier cell,
    // written as 10 because the data set has ten genes. The heights array that follows has three
    // entries, the outlier cell included.
    EXPECT_NE(text.find("9=9 10 0\n  </array ClassComp1table>\n  <array ClassComp1tabgrpy size=3>\n"),
              std::string::npos);
    EXPECT_NE(text.find("1=321\n"), std::string::npos);
    EXPECT_NE(text.find("  <array ClassComp1namegrp size=3>\n0=first cell\n1=\n2=\n  </array ClassComp1namegrp>\n"),
              std::string::npos);

    GraphComperator back(10);
    ASSERT_EQ(reread(saved(p), back), 0);
    ASSERT_EQ(back.nbrclass, 2);
    for (int c = 0; c < 2; ++c) {
        const classstr& was = p.Column(c);
        const classstr& now = back.Column(c);
        EXPECT_STREQ(now.name, was.name);
        ASSERT_EQ(now.nbrgroups, was.nbrgroups);
        EXPECT_EQ(now.hasoutliergroup, was.hasoutliergroup);
        for (uint32_t g = 0; g < now.nbrgroups; ++g) {
            EXPECT_EQ(now.cells[g].size, was.cells[g].size);
            EXPECT_EQ(now.cells[g].y, was.cells[g].y) << "heights come back";
            EXPECT_EQ(now.cells[g].outlier, was.cells[g].outlier);
        }
        // Items are compared position by position, so the order of genes within the column has to
        // survive, not just which cell each belongs to.
        for (uint32_t k = 0; k < 10; ++k)
            EXPECT_EQ(now.items[k].gene, was.items[k].gene);
        // Column A was written with diskbased=0, so the 1 comes from the reading, not from the
        // file.
        EXPECT_EQ(now.diskbased, 1) << "read from a project";
        // Slot 0 was saved with a quality of 0.25; after reading, the column still counts as not
        // evaluated.
        EXPECT_EQ(now.quality, CLASSNOTEVALUATED) << "the quality is not read";
    }
    for (int c = 0; c < 2; ++c)
        for (uint32_t g = 0; g < back.Column(c).nbrgroups; ++g)
            EXPECT_EQ(back.Column(c).cells[g].colour, p.Column(c).cells[g].colour) << "the colours come back";
    // A file without the colours (an older one) reads as before.
    std::string old = slurp(saved(p));
    for (const char* column : {"ClassComp0", "ClassComp1"}) {
        // The erased span runs from the indent of the opening tag to the newline after the closing
        // tag, so no half line is left to upset the reader.
        const std::string open = std::string("  <array ") + column + "colors", close = std::string("</array ") + column + "colors>\n";
        const size_t a = old.find(open), b = old.find(close);
        ASSERT_NE(a, std::string::npos);
        ASSERT_NE(b, std::string::npos);
        old.erase(a, b + close.size() - a);
    }
    // Makes sure that both colour arrays are really gone; otherwise the next read would prove
    // nothing about files without them.
    ASSERT_EQ(old.find("colors"), std::string::npos);
    std::ofstream(dir / "old.txt", std::ios::binary) << old;
    GraphComperator older(10);
    ASSERT_EQ(reread((dir / "old.txt").string(), older), 0);
    EXPECT_EQ(older.nbrclass, 2);
    EXPECT_STREQ(back.Column(1).names[0], "first cell");
    // The file holds an empty name for this cell ("1="), which comes back as a null pointer and
    // not as an empty string.
    EXPECT_EQ(back.Column(1).names[1], nullptr);
    EXPECT_EQ(back.Column(1).cells[2].outlier, 1);
    EXPECT_EQ(back.repaint, 1);
}

// Each case damages one spot of a good file. Sections are read in order, so damage in ClassComp1
// leaves the first classification in place, while damage in the header or in ClassComp0 leaves
// none.
TEST_F(ComparatorSections, DamagedSectionsAreRefused)
{
    GraphComperator p(10);
    twocolumns(p);
    const std::string good = slurp(saved(p));
    struct bad {
        const char* what;
        std::string from, to;
        int kept;  // classifications read before the failure
    };
    // Only the first match of each pattern is replaced, and that decides which section suffers:
    // "9=9 10 0" first occurs in ClassComp1, "0=0 0 0" in ClassComp0. In the cell case, 3 is
    // refused because three heights allow only cells 0 to 2, apart from the gene count that marks
    // the outlier cell.
    const bad cases[] = {
        {"a missing section", "<ClassComp1>", "<Other>", 1},
        {"a short item array", "9=9 10 0\n", "", 1},
        {"a gene beyond the data set", "9=9 10 0\n", "9=10 10 0\n", 1},
        {"a negative gene", "\n0=0 0 0\n", "\n0=-1 0 0\n", 0},
        {"a cell beyond the heights", "9=9 10 0\n", "9=9 3 0\n", 1},
        {"no name", "thename=A\n", "", 0},
        {"no heights", "  <array ClassComp0tabgrpy size=2>\n0=", "  <array ClassComp0nothing size=2>\n0=", 0},
        {"a count beyond nine", "curnbrofclass=2", "curnbrofclass=10", 0},
    };
    for (const bad& b : cases) {
        std::string text = good;
        const size_t at = text.find(b.from);
        // A pattern that no longer occurs in the saved text would mean the layout has changed and
        // the case damages nothing.
        ASSERT_NE(at, std::string::npos) << b.what;
        text.replace(at, b.from.size(), b.to);
        // Messages are cleared and a new comparator is made for each case, so neither an earlier
        // message nor an earlier classification can satisfy the checks.
        host.asked.clear();
        GraphComperator into(10);
        EXPECT_EQ(reread(writefile("bad.txt", text), into), 1) << b.what;
        EXPECT_TRUE(asked("message", "Missing classification parameters")) << b.what;
        EXPECT_EQ(into.nbrclass, b.kept) << b.what;
        if (b.to == "<Other>") {
            EXPECT_TRUE(asked("message", "Can't find start of section ClassComp1")) << "the reader's own words first";
        }
    }
}

// Counts beyond 16 bits: every item of a large data set is kept, saved and read back.
TEST_F(ComparatorSections, SeventyThousandGenes)
{
    constexpr uint32_t n = 70000;
    GraphComperator p(n);
    std::vector<uint32_t> groups(n);
    // Every seventh gene gets the value n, which is also passed as the outlier marker; the others
    // are spread over cells 0 to 4. The outlier cell therefore follows as cell 5 and holds 70000 /
    // 7 = 10000 genes.
    for (uint32_t o = 0; o < n; ++o)
        groups[o] = o % 7 == 6 ? n : o % 5;
    ASSERT_EQ(p.AddOneClassification(groups.data(), n, n, 0, "large", 1, -1, nullptr, 0.0, nullptr, nullptr), 0);
    EXPECT_EQ(p.slots[0].nbritems, n);
    EXPECT_EQ(p.slots[0].cells[5].size, n / 7);
    GraphComperator back(n);
    ASSERT_EQ(reread(saved(p, "large.txt"), back), 0);
    ASSERT_EQ(back.slots[0].nbritems, n);
    // itemindex leads from a gene to its place in items, so cells are compared gene by gene
    // whatever order the items are stored in.
    for (uint32_t o = 0; o < n; ++o)
        ASSERT_EQ(back.slots[0].items[back.slots[0].itemindex[o]].cluster,
                  p.slots[0].items[p.slots[0].itemindex[o]].cluster)
            << o;
}

class CompareTable : public ComparatorSections {
protected:
    // The members are built before this body runs, so panesize is constructed while the two window
    // sizes still have their earlier values.
    CompareTable()
    {
        g.SetMainTask();
        g.win(4).AllocateWH(800, 800);
        winsizewclcmp = winsizehclcmp = 800;
        selectgrdevice(4);
    }
    // The body runs before the members are destroyed, so the device is switched back to 0 while
    // the graphics host still exists.
    ~CompareTable() override { selectgrdevice(0); }
    // Drawing is buffered: without the flush the image could lack what was just painted. The lock
    // lasts until the pixel has been read.
    uint16_t pixel(int x, int y)
    {
        g.win(4).FlushBuffer();
        auto lock = g.win(4).LockImage();
        return lock.image().pixel(x, y);
    }
    kvtest::KeptGlobals panesize{winsizewclcmp, winsizehclcmp};
    GraphTestHost g;
};

TEST_F(CompareTable, ColumnsLinesAndSorting)
{
    GraphComperator p(10);
    // With no classifications the two leading columns share the whole width. Each classification
    // adds a column, and with three of them all five are 0.2 wide, the first classification being
    // table column 2.
    EXPECT_EQ(std::vector<float>(p.table.widths.begin(), p.table.widths.begin() + 3),
              (std::vector<float>{0.2f, 0.8f, 0.0f}));
    const uint32_t a[10] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    // The last value, 7, is the outlier marker passed for B, so gene 9 is the one gene in B's
    // outlier cell.
    const uint32_t b[10] = {0, 0, 1, 1, 1, 0, 0, 0, 0, 7};
    const uint32_t c[10] = {2, 1, 0, 2, 1, 0, 2, 1, 0, 2};
    p.AddOneClassification(a, 99, 10, 0, "A", 1, -1, nullptr, 0.0, nullptr, nullptr);
    p.AddOneClassification(b, 7, 10, 0, "B", 1, -1, nullptr, 0.0, nullptr, nullptr);
    p.AddOneClassification(c, 99, 10, 0, "C", 1, -1, nullptr, 0.0, nullptr, nullptr);
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(p.table.widths[size_t(k)], 0.2f) << "column " << k;
    EXPECT_EQ(p.table.titles[2], "A");
    EXPECT_EQ(p.table.titles[4], "C");

    // Sorting by a classification orders the genes by their cell there.
    p.table.selected = 3;
    p.table.HandleClickOnHeader(4, 0);
    EXPECT_EQ(p.table.selected, -1) << "the selection is cleared";
    // In C, cell 0 holds genes 2, 5 and 8, cell 1 holds 1, 4 and 7, and cell 2 holds 0, 3, 6 and
    // 9. Within a cell the genes stay in ascending order.
    EXPECT_EQ(p.table.lineorder, (std::vector<uint32_t>{2, 5, 8, 1, 4, 7, 0, 3, 6, 9}));
    p.table.HandleClickOnHeader(0, 0);
    EXPECT_EQ(p.table.lineorder, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "unnamed genes by number";
    const std::vector<uint32_t> kept = p.table.lineorder;
    p.table.HandleClickOnHeader(7, 0);
    EXPECT_EQ(p.table.lineorder, kept) << "an empty column does not sort";

    // Line 9 (gene 9) in column B: a red bar crossed in black; line 2 selected.
    p.table.selected = 2;
    // The pixel checks take line k to be gene k, which holds because the click on column 0 put the
    // genes back in number order and the click on column 7 changed nothing.
    p.table.Paint();
    const int top = 64 + 16 + 14 * 9;
    const float span = 800 + 1 - 16 - 1;
    const int left = int(0.2f * span * 3), right = int(0.2f * span * 4);  // B is the third column
    EXPECT_EQ(pixel(left + 20, top + 8), grpixel(0x0000FFu)) << "the outlier cell's red";
    // The cross is sampled close to both upper corners of the bar, while the red is sampled
    // further in, away from its strokes.
    EXPECT_EQ(pixel(left + 6, top + 2), grpixel(0x000000u)) << "crossed in black";
    EXPECT_EQ(pixel(right - 4, top + 2), grpixel(0x000000u));
    // Gene 2 is in cell 1 of B, so the bar keeps that cell's colour even on the selected line; the
    // selection shows in column 0.
    EXPECT_EQ(pixel(left + 20, 64 + 16 + 14 * 2 + 7), grpixel(p.Column(1).cells[1].colour));
    EXPECT_EQ(pixel(10, 64 + 16 + 14 * 2 + 7), grpixel(0xA08080u)) << "the selected line";
    EXPECT_EQ(pixel(10, 64 + 16 + 14 * 1 + 7), grpixel(0xE0E0E0u)) << "odd lines";
    EXPECT_EQ(pixel(10, 64 + 16 + 14 * 4 + 7), grpixel(0xF0F0F0u)) << "even lines";
}

// Two clusterings of the sample (k-means to four and six clusters).
class SampleComparison : public Project {
protected:
    // An ASSERT here leaves only this helper, not the test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE before using the two pointers.
    void clusterings()
    {
        loadpath((std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv").string(), 4);
        four = &initialised(0);
        // Must be set before the second initialised() call, which is expected to give six
        // clusters; the first one works with the four given to loadpath.
        nbrofkmeans = 6;
        six = &initialised(1);
        ASSERT_EQ(four->nbrgroups, 4u);
        ASSERT_EQ(six->nbrgroups, 6u);
    }
    // Passes the solution itself along with its groups. The quality handed in is "not evaluated",
    // yet the scoring test finds the solution's cost in the slot, so adding with a solution also
    // scores it.
    int add(chipindi& x, GraphComperator& p)
    {
        return p.AddOneClassification(x.objgroup, x.groupslots, x.nbrobj, 0, "k", 1, -1, &x, CLASSNOTEVALUATED,
                                      nullptr, nullptr);
    }
    chipindi* four = nullptr;
    chipindi* six = nullptr;
};

// Counts shared genes the slow way for every pair of cells, then checks both CountCommon and the
// links stored in the left column's cells against that count.
TEST_F(SampleComparison, LinksCountTheGenesEveryPairOfCellsShares)
{
    ASSERT_NO_FATAL_FAILURE(clusterings());
    const uint32_t n = inst().NBROBJ;
    GraphComperator p(static_cast<int>(n));
    ASSERT_GE(add(*four, p), 0);
    ASSERT_GE(add(*six, p), 0);
    const classstr& a = p.Column(0);
    const classstr& b = p.Column(1);
    uint64_t linked = 0;
    for (uint32_t g = 0; g < a.nbrgroups; ++g) {
        for (uint32_t h = 0; h < b.nbrgroups; ++h) {
            uint32_t brute = 0;
            for (uint32_t o = 0; o < n; ++o)
                brute += a.items[a.itemindex[o]].cluster == g && b.items[b.itemindex[o]].cluster == h;
            EXPECT_EQ(p.CountCommon(&a, short(g), &b, short(h), 0), brute) << g << " " << h;
            // Stays 0 when no link to cell h is stored, so a pair without a link must share no
            // genes.
            uint32_t link = 0;
            for (uint32_t k = 0; k < a.cells[g].nbrlinks; ++k)
                if (a.cells[g].linkcells[k] == h)
                    link = a.cells[g].linkcounts[k];
            EXPECT_EQ(link, brute) << g << " " << h;
        }
        for (uint32_t k = 0; k < a.cells[g].nbrlinks; ++k)
            linked += a.cells[g].linkcounts[k];
    }
    // Each gene is in one cell of either column and so belongs to one pair; the link counts must
    // add up to the number of genes.
    EXPECT_EQ(linked, n);
}

TEST_F(SampleComparison, ScoringReproducesTheSolution)
{
    ASSERT_NO_FATAL_FAILURE(clusterings());
    const uint32_t n = inst().NBROBJ;
    GraphComperator p(static_cast<int>(n));
    const int slot = add(*four, p);
    ASSERT_GE(slot, 0);
    const classstr& c = p.slots[slot];
    // The solution's cost (its means recomputed from the members: the last
    // digits may differ) and each gene's fit exactly.
    four->preparegetgenesolutiondata();
    EXPECT_NEAR(c.quality, four->fitvalue(), 1e-6 * four->fitvalue());
    genesoldatatype r;
    for (uint32_t k = 0; k < n; ++k) {
        // The column's items have their own order, so the solution is asked by gene number and not
        // by k. The fit is narrowed to float before the exact comparison because that is how the
        // expected value is stored.
        four->getgenesolutiondata(&r, c.items[k].gene);
        ASSERT_EQ(c.items[k].fit, float(r.fit)) << "gene " << c.items[k].gene;
    }
    // Refused during a run: the quality and the fits stay.
    classstr& s = p.slots[slot];
    // Marker values, together with evaluating against the other solution (six), make sure that a
    // scoring that went ahead would show as a change.
    s.quality = 1.5;
    s.items[0].fit = 0.125f;
    const auto saved = ggastate;
    // Stands in for a running algorithm. The real function is put back before the checks, so a
    // failing one cannot leave it replaced.
    ggastate = [] { return 1; };
    s.evaluate(six, 0);
    ggastate = saved;
    EXPECT_TRUE(
        asked("message", "The algorithm is currently running,\nit must be stopped before activating\nthis command."));
    EXPECT_EQ(s.quality, 1.5);
    EXPECT_EQ(s.items[0].fit, 0.125f);
}

// Both panes in a project: saved with it, read back when it is opened.
TEST_F(Project, ComparatorAndSchemesComeBackWithTheProject)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 7)));
    ASSERT_NE(thegraphcomperator, nullptr);
    ASSERT_NE(colscheme, nullptr);
    add2classcompare(best(), thegraphcomperator);
    std::vector<uint32_t> halves(40);
    for (uint32_t o = 0; o < 40; ++o)
        halves[o] = o < 20 ? 0 : 1;
    thegraphcomperator->AddOneClassification(halves.data(), 99, 40, 1, "halves", 1, -1, nullptr, 0.0, nullptr,
                                             nullptr);
    // The name given through index 1 is expected in column 0 after reopening, beside "halves":
    // this index is not the column's position as read back.
    thegraphcomperator->SetCellName(1, 1, "second half");
    thegraphcomperator->showoutliers = 1;
    thegraphcomperator->lowfit = 12.5f;
    colscheme->AddOneColorScheme(halves.data(), "halves", nullptr, 0);
    std::vector<std::vector<int16_t>> heights;
    // Colours no matching would give: what the window showed comes back.
    std::vector<std::vector<uint32_t>> colours;
    for (int c = 0; c < thegraphcomperator->nbrclass; ++c) {
        heights.emplace_back();
        colours.emplace_back();
        for (uint32_t g = 0; g < thegraphcomperator->Column(c).nbrgroups; ++g) {
            heights.back().push_back(thegraphcomperator->Column(c).cells[g].y);
            // Gives every cell its own colour as long as a column has fewer than 16 cells: column
            // 1, cell 0 gets 17 times the base, 0x112233. This has to happen before saving.
            thegraphcomperator->Column(c).cells[g].colour = 0x010203u * (c * 16 + g + 1);
            colours.back().push_back(thegraphcomperator->Column(c).cells[g].colour);
        }
    }
    const std::string path = save();
    const std::string text = slurp(path);
    // The order of sections in the file is part of the format checked here: comparator, then
    // colouring schemes, then the algorithm's parameters.
    EXPECT_LT(text.find("</FileParam>\n<ClassCompare>\ncurnbrofclass=2\n"), text.find("<ColorScheme>\n"));
    EXPECT_LT(text.find("<ColorScheme>\n"), text.find("<BHGGAParam>"));

    ASSERT_TRUE(reopen(path)) << host.log;
    // The global is checked again and every value is fetched through it anew, since reopening may
    // have replaced the comparator.
    ASSERT_NE(thegraphcomperator, nullptr);
    ASSERT_EQ(thegraphcomperator->nbrclass, 2);
    EXPECT_STREQ(thegraphcomperator->Column(0).name, "halves");
    EXPECT_STREQ(thegraphcomperator->Column(1).name, "3 clusters (srv)");
    EXPECT_STREQ(thegraphcomperator->Column(0).names[1], "second half");
    for (int c = 0; c < 2; ++c)
        for (uint32_t g = 0; g < thegraphcomperator->Column(c).nbrgroups; ++g) {
            EXPECT_EQ(thegraphcomperator->Column(c).cells[g].y, heights[size_t(c)][g]);
            EXPECT_EQ(thegraphcomperator->Column(c).cells[g].colour, colours[size_t(c)][g]) << c << " " << g;
        }
    EXPECT_EQ(thegraphcomperator->showoutliers, 1);
    EXPECT_EQ(thegraphcomperator->lowfit, 12.5f);
    ASSERT_EQ(colscheme->nbrschemes, 1);
    EXPECT_EQ(colscheme->schemes[0].name, "halves");
    // Gene 25 lies in the second half, hence group 1.
    EXPECT_EQ(colscheme->schemes[0].stored[25], 1);
    EXPECT_TRUE(logged("Class Compare   ["));
}

// A project saved with comparator columns, colouring schemes and a tree,
// opened and saved again by the command line (which has neither the
// comparator nor the schemes' pane), holds their sections as the panes
// write them after opening it.
TEST_F(Project, CommandLineKeepsThePanesSections)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 7)));
    add2classcompare(best(), thegraphcomperator);
    std::vector<uint32_t> halves(40);
    // Genes 0 to 19 go to cell 0, 20 to 37 to cell 1, and the last two get 99, the outlier marker,
    // so this column also has an outlier cell.
    for (uint32_t o = 0; o < 40; ++o)
        halves[o] = o < 20 ? 0 : o < 38 ? 1 : 99;
    thegraphcomperator->AddOneClassification(halves.data(), 99, 40, 0, "halves", 1, -1, nullptr, 0.75, nullptr,
                                             nullptr);
    thegraphcomperator->SetCellName(1, 1, "second half");
    // A column of fewer cells after one of more, and heights beyond the drawing area.
    thegraphcomperator->order[0] = 1, thegraphcomperator->order[1] = 0;
    thegraphcomperator->Column(1).cells[0].y = 1400;
    thegraphcomperator->Column(0).cells[1].y = -30;
    thegraphcomperator->showoutliers = 1;
    thegraphcomperator->lowfit = 12.5f;
    colscheme->AddOneColorScheme(halves.data(), "halves", nullptr, 0);
    ExpTreeWindow* tree = exptreewindow();
    ASSERT_NE(tree, nullptr);
    // The tree is filled before saving so that the project has an experiment tree section to carry
    // through both routes.
    tree->GetAllData(0);
    const std::string saved = save();

    // The same options go to the window program and the command line, so a difference in the saved
    // text does not come from different settings.
    ASSERT_TRUE(reopen(saved, {"-p6", "-a4"})) << host.log;
    const std::string panes = slurp(save("panes.ksg"));
    const std::string engineksg = (dir / "engine.ksg").string();
    std::string out;
    // With --no-run the engine only opens and saves, so the sections must pass through it without
    // a run.
    ASSERT_EQ(engine("-p6 -a4 --data '" + saved + "' --no-run --save-ksg '" + engineksg + "'", out), 0) << out;
    const std::string fromengine = slurp(engineksg);
    // Cuts from the first tag up to, but not including, the second. If either is absent it gives a
    // fixed text, which would make two files lacking the same section compare equal.
    const auto part = [](const std::string& text, const std::string& from, const std::string& to) {
        const size_t a = text.find(from), b = text.find(to);
        return a == std::string::npos || b == std::string::npos ? std::string("(missing)") : text.substr(a, b - a);
    };
    // This span covers the colouring schemes too, as they lie between the comparator's sections
    // and the parameters.
    EXPECT_EQ(part(fromengine, "<ClassCompare>", "<BHGGAParam>"), part(panes, "<ClassCompare>", "<BHGGAParam>"));
    EXPECT_EQ(part(fromengine, "shownoiseval=", "POPSIZE="), part(panes, "shownoiseval=", "POPSIZE="));
    EXPECT_EQ(part(fromengine, "<ExperimentTree>", "<RawData>"), part(panes, "<ExperimentTree>", "<RawData>"));
    // These last checks show that the compared parts really hold the expected content and are not
    // equal merely because both were empty or absent.
    EXPECT_NE(panes.find("shownoiseval=1\nfilterval=12.500\n"), std::string::npos);
    // The column was added as not disk based; the 1 appears because the panes wrote it after
    // reading it from a project, and the engine's text has to agree.
    EXPECT_NE(panes.find("thename=halves\ndiskbased=1\n"), std::string::npos);
    EXPECT_NE(panes.find("<ExperimentTree>"), std::string::npos);
    EXPECT_NE(panes.find("<ColorScheme0>\ncolschemename=halves\n"), std::string::npos);
}

}  // namespace
