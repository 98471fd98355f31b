// The tree file: its exact text, reading it back (alone, from the middle of
// another file, as version 1), what damaged files give, and very long lines.
#include "exptreefixture.h"

#include "model/project/treekeeper.h"
#include "support/scratchhome.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads in binary so that texts compare byte for byte. A file that can't be opened gives an empty
// string, not a failure.
std::string readall(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sections of the tree of A = (0, 0), B = (5, missing), C = (0, 1).
const char* const kSmallTree = "<ExperimentTree>\n"
                               "tnofgenes=2\n"
                               "tnofnodes=5\n"
                               "tnofmeasures=3\n"
                               "TREEFILEVERSION=2\n"
                               "fishselectedexp=-1\n"
                               "fishlastroot=-1\n"
                               "distancemeasure=0\n"
                               "  <array TreeNodeFullDistance size=5>\n"
                               "0=0.0000\n1=0.0000\n2=0.0000\n3=0.7071\n4=5.7071\n"
                               "  </array TreeNodeFullDistance>\n"
                               "  <array TreeNodeArrayColor size=5>\n"
                               "0=11579568\n1=11579568\n2=11579568\n3=11579568\n4=11579568\n"
                               "  </array TreeNodeArrayColor>\n"
                               "  <array TreeNodeArrayBackForward size=5>\n"
                               "0=4 -1 -1 1\n1=3 -1 -1 0\n2=3 -1 -1 2\n3=4 1 2 3\n4=-1 0 3 4\n"
                               "  </array TreeNodeArrayBackForward>\n"
                               "  <array TreeNodeArrayName size=5>\n"
                               "0=B\n1=A\n2=C\n3=\t\n4=\t\n"
                               "  </array TreeNodeArrayName>\n"
                               "  <array TreeNodeArrayClass size=5>\n"
                               "0=\t\n1=\t\n2=\t\n3=\t\n4=\t\n"
                               "  </array TreeNodeArrayClass>\n"
                               "  <array TreeNodeRaw size=2>\n"
                               "0=5.000\t0.000\t0.000\t\n"
                               "1=N\t0.000\t1.000\t\n"
                               "  </array TreeNodeRaw>\n"
                               "</ExperimentTree>\n"
                               "<ExperimentTreeOrfName>\n0=g1\n1=g2\n</ExperimentTreeOrfName>\n"
                               "<ExperimentTreeOrfDescription>\n0=d1\n1=\n</ExperimentTreeOrfDescription>\n";

// Fixture for writing and reading tree files. Each test has a scratch folder of its own, a
// scripted host that answers the file questions, and one pane; tests that read a file back mostly
// use a second pane, so nothing can be left over from the first.
class TreeFile : public ::testing::Test {
protected:
    TreeFile()
    {
        dir = kvtest::scratchfolder("kv-tree");
    }
    ~TreeFile() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The temporary stream is closed at the end of its statement, so the file is complete before
    // its path is handed out.
    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    // Builds the tree that kSmallTree describes. A and C differ by 1 in one of two genes and join
    // at sqrt(1/2) = 0.7071. B is 5 away over the one gene it has a value for, and the root stands
    // at 5 + 0.7071 = 5.7071. The display order becomes B, A, C, so node 0 has identity 1.
    void smalltree(ExpTreeWindow& p)
    {
        setleaves(p, {{0, 0}, {5, MISS}, {0, 1}}, {"A", "B", "C"});
        p.genenames = {"g1", "g2"};
        p.genedescriptions = {"d1", ""};
        p.distancemeasure = TREEEUCLIDEAN;
        p.ComputeTree(0);
    }
    // The pane reads the file the user chooses.
    int open(ExpTreeWindow& p, const std::string& file)
    {
        // A null stream makes the pane ask for a file, and the host answers with this one. Given a
        // stream, the pane reads that instead.
        host.fileanswers = {file};
        return p.ProcessOpenTreeFromFile(nullptr);
    }
    // Saves through the file question and returns the bytes written; a result other than 0 fails
    // the test with the host's log.
    std::string save(ExpTreeWindow& p, const std::string& name)
    {
        host.fileanswers = {path(name)};
        EXPECT_EQ(p.ProcessSaveTree2File(nullptr), 0) << host.log;
        return readall(path(name));
    }
    bool logged(const std::string& t) const { return host.log.find(t) != std::string::npos; }
    // Whether two trees hold the same nodes and texts.
    static void same(const ExpTreeWindow& a, const ExpTreeWindow& b)
    {
        // The counts are asserted first because the loops below index both trees by them. A fatal
        // failure here leaves only this function, not the calling test.
        ASSERT_EQ(a.N, b.N);
        ASSERT_EQ(a.L, b.L);
        ASSERT_EQ(a.G, b.G);
        EXPECT_EQ(a.genenames, b.genenames);
        EXPECT_EQ(a.genedescriptions, b.genedescriptions);
        // The trees own different node objects, so links are compared by display index, with -1
        // for no link as in the file.
        const auto index = [](const ExpTreeNode* n) { return n ? n->displayindex : -1; };
        for (int32_t k = 0; k < a.N; ++k) {
            const ExpTreeNode& x = *a.nodes[size_t(k)];
            const ExpTreeNode& y = *b.nodes[size_t(k)];
            EXPECT_EQ(x.name, y.name);
            EXPECT_EQ(x.cls, y.cls);
            EXPECT_EQ(x.colour, y.colour);
            EXPECT_EQ(x.identity, y.identity);
            EXPECT_EQ(x.leaf, y.leaf);
            // Heights are written with four decimals, so rounding can move them by half of the
            // last one, 0.00005.
            EXPECT_NEAR(x.height, y.height, 5e-5);
            EXPECT_EQ(index(x.parent), index(y.parent));
            EXPECT_EQ(index(x.children[0]), index(y.children[0]));
            EXPECT_EQ(index(x.children[1]), index(y.children[1]));
            EXPECT_EQ(x.x, y.x);
            // Only the leaves' values are in the file, so for a join the condition is false at
            // once and no profile is compared.
            for (int32_t g = 0; x.leaf && g < a.G; ++g) {
                // A missing value is written as N and has to come back as exactly MISS; a near
                // value would count as a measurement.
                if (x.profile[size_t(g)] == MISS) {
                    EXPECT_EQ(y.profile[size_t(g)], MISS);
                } else {
                    EXPECT_NEAR(x.profile[size_t(g)], y.profile[size_t(g)], 5e-4);
                }
            }
        }
    }

    // Members are destroyed in reverse order, so the host declared first outlives the pane.
    ScopedTestHost host;
    std::filesystem::path dir;
    ExpTreeWindow pane{5};
};

TEST_F(TreeFile, ExactTextAndBack)
{
    smalltree(pane);
    // The whole text is compared, so a change in section order, spacing or number of decimals
    // shows up here. In the link section each line holds parent, first child, second child and
    // identity: "3=4 1 2 3" is a join below node 4 of nodes 1 and 2.
    EXPECT_EQ(save(pane, "tree.kst"), kSmallTree);
    EXPECT_TRUE(logged("Saving Tree : " + path("tree.kst") + "\n"));

    ExpTreeWindow back(5);
    ASSERT_EQ(open(back, path("tree.kst")), 0) << host.log;
    same(pane, back);
    EXPECT_EQ(back.nodes[1]->profile[1], 0.0f);
    // The value columns follow the display order: in "1=N 0.000 1.000" the missing value belongs
    // to B, which is node 0.
    EXPECT_EQ(back.nodes[0]->profile[1], MISS);
    EXPECT_EQ(back.nodes[0]->name, "B");
    // An empty name is written as a single tab and is read back as empty.
    EXPECT_EQ(back.nodes[3]->name, "");
    EXPECT_EQ(back.fishselected, -1);
    EXPECT_EQ(back.fishroot, -1);
    // A file chosen by the user is painted once after loading; one read from a caller's stream is
    // not.
    EXPECT_EQ(back.paints, 1);
    // The last two lines stop at the bracket because a timing that differs from run to run
    // follows.
    for (const char* line : {"Loading Experiment Tree\n", "TreeFileType  [2]\n", "Measures      [3]\n",
                             "Genes         [2]\n", "Tree decode   [", "Tree orfs     ["})
        EXPECT_TRUE(logged(line)) << line;
    // Written again, the same text.
    EXPECT_EQ(save(back, "again.kst"), kSmallTree);
}

// Values at the scale of concentrations keep three significant digits; a
// gene of ordinary values keeps three decimals.
TEST_F(TreeFile, TinyValuesKeepTheirDigits)
{
    // Scales gene 1 only, after the tree is built, so that one row is tiny and the other ordinary.
    smalltree(pane);
    for (int32_t k = 0; k < pane.L; ++k)
        if (pane.nodes[size_t(k)]->profile[1] != MISS)
            pane.nodes[size_t(k)]->profile[1] *= 1.234e-7f;
    // C's 1.0 becomes 0.0000001234, written as 0.000000123. A's zero stays 0.000, and B is skipped
    // in the loop above because scaling MISS would turn it into an ordinary number.
    const std::string text = save(pane, "tiny.kst");
    EXPECT_NE(text.find("0=5.000\t0.000\t0.000\t\n1=N\t0.000\t0.000000123\t\n"), std::string::npos) << text;
    ExpTreeWindow back(5);
    ASSERT_EQ(open(back, path("tiny.kst")), 0) << host.log;
    EXPECT_EQ(back.nodes[2]->profile[1], 1.23e-7f);
    EXPECT_EQ(back.nodes[0]->profile[0], 5.0f);
}

TEST_F(TreeFile, ClassesMeasureAndViewSelectionComeBack)
{
    setleaves(pane, randomprofiles(12, 7, 5, 0, 0.1), {});
    // Classes and colours are set before ComputeTree, while position k is still input leaf k;
    // afterwards the leaves stand in display order.
    for (int k = 0; k < 12; ++k) {
        pane.nodes[size_t(k)]->cls = k < 6 ? "left" : "right";
        pane.nodes[size_t(k)]->colour = k < 6 ? 0x0000FF : 0xFF0000;
    }
    pane.genenames.assign(7, "gene");
    pane.genedescriptions.assign(7, "");
    pane.distancemeasure = TREECORRELATION;
    pane.ComputeTree(0);
    // Both differ from the -1 of a tree without a selection, so the values read back can only come
    // from the file. They lie within the 23 nodes: 4 is a leaf, 17 a join.
    pane.fishselected = 4;
    pane.fishroot = 17;
    save(pane, "t.kst");
    ExpTreeWindow back(5);
    ASSERT_EQ(open(back, path("t.kst")), 0) << host.log;
    same(pane, back);
    EXPECT_EQ(back.distancemeasure, TREECORRELATION);
    EXPECT_EQ(back.fishselected, 4);
    EXPECT_EQ(back.fishroot, 17);
}

TEST_F(TreeFile, FromTheMiddleOfAnotherFileThroughTheCallersStream)
{
    smalltree(pane);
    const std::string file = write("p.ksg", std::string("<FileParam>\nx=1\n</FileParam>\n") + kSmallTree +
                                                "<RawData>\nID,Description,a\n");
    FILE* f = fopen(file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    // The leading section takes 29 bytes, so offset 30 is one byte into the tree's opening tag.
    // The tree has to be found although the stream has already moved past its start.
    fseek(f, 30, SEEK_SET);
    ExpTreeWindow back(5);
    EXPECT_EQ(back.ProcessOpenTreeFromFile(f), 0) << host.log;
    // The stream stays open for its owner, and nothing is painted.
    EXPECT_EQ(fgetc(f) != EOF || feof(f), true);
    fclose(f);
    same(pane, back);
    EXPECT_EQ(back.paints, 0);

    // A project without a tree: silence, the tree unchanged.
    f = fopen(write("none.ksg", "<FileParam>\n</FileParam>\n<RawData>\n").c_str(), "r");
    host.asked.clear();
    // The result is 3, as for an unusable file, but with a caller's stream no message is shown for
    // a missing section.
    EXPECT_EQ(back.ProcessOpenTreeFromFile(f), 3);
    fclose(f);
    EXPECT_TRUE(host.asked.empty());
    same(pane, back);
}

TEST_F(TreeFile, VersionOneIsComputedAgainWithItsMeasure)
{
    // The leaves only, without a version or a measure: Euclidean.
    std::string v1 = "<ExperimentTree>\ntnofgenes=2\ntnofmeasures=3\n"
                     "  <array TreeNodeArrayName size=3>\n0=A\n1=B\n2=C\n  </array TreeNodeArrayName>\n"
                     "  <array TreeNodeArrayColor size=3>\n0=255\n1=255\n2=65280\n  </array TreeNodeArrayColor>\n"
                     "  <array TreeNodeRaw size=2>\n0=0.000\t5.000\t0.000\t\n1=0.000\tN\t1.000\t\n"
                     "  </array TreeNodeRaw>\n</ExperimentTree>\n";
    // The file lists the leaves in input order and has no joins, so loading has to build them,
    // which also puts the leaves into display order.
    ASSERT_EQ(open(pane, write("v1.kst", v1)), 0) << host.log;
    EXPECT_TRUE(logged("TreeFileType  [1]\n"));
    EXPECT_TRUE(logged("Tree ORF names missing.\n"));
    ExpTreeWindow expected(5);
    // The expected tree is computed from the same values, then given what this file says
    // differently: no gene names and colours of its own. The colours are set afterwards, hence in
    // the order B, A, C.
    smalltree(expected);
    expected.genenames = {"", ""};
    expected.genedescriptions = {"", ""};
    expected.nodes[0]->colour = 255;   // B
    expected.nodes[1]->colour = 255;   // A
    expected.nodes[2]->colour = 65280; // C
    same(expected, pane);
    EXPECT_EQ(pane.distancemeasure, TREEEUCLIDEAN);

    // With its measure.
    const size_t at = v1.find("tnofgenes");
    // The measure's line goes in as the first of the section, and the value 1 selects Pearson for
    // the new computation.
    v1.insert(at, "distancemeasure=1\n");
    ASSERT_EQ(open(pane, write("v1p.kst", v1)), 0) << host.log;
    EXPECT_EQ(pane.distancemeasure, TREEPEARSON);
    EXPECT_EQ(pane.N, 5);
}

// One replacement in the small tree's text and the way its reading must fail. The message is the
// beginning of the expected text, since paths or details may follow it.
struct damage {
    const char* what;
    const char* from;  // replaced in the small tree's text
    const char* to;
    const char* message;  // shown when the user chose the file ("" none)
    const char* logline;  // "" none
};

class DamagedFile : public TreeFile, public ::testing::WithParamInterface<damage> {};

// Loads a damaged file over a tree that is already shown. Whatever the damage, the result is 3 and
// the shown tree keeps its nodes, names and values, so a new tree may replace the old one only
// after it has been read and checked completely.
TEST_P(DamagedFile, KeepsTheTreeShown)
{
    const damage& d = GetParam();
    smalltree(pane);
    std::string text = kSmallTree;
    // Only the first occurrence is replaced. The assertion catches a case whose text no longer
    // occurs in the small tree, which would otherwise test an undamaged file.
    const size_t at = text.find(d.from);
    ASSERT_NE(at, std::string::npos) << d.from;
    text.replace(at, strlen(d.from), d.to);
    // This tree has four leaves and seven nodes, the file's three and five, so a partly replaced
    // tree can't pass for the kept one.
    ExpTreeWindow shown(5);
    setleaves(shown, {{1}, {2}, {4}, {8}});
    shown.genenames = {"kept"};
    shown.genedescriptions = {""};
    shown.ComputeTree(0);
    host.asked.clear();
    EXPECT_EQ(open(shown, write("bad.kst", text)), 3) << d.what;
    if (*d.message) {
        // The host records the file question as well, so a message makes two entries and a silent
        // failure one.
        ASSERT_EQ(host.asked.size(), 2u) << d.what << ": " << host.log;  // the file, then the message
        EXPECT_EQ(host.asked[1].text.find(d.message), 0u) << d.what << ": " << host.asked[1].text;
    } else {
        EXPECT_EQ(host.asked.size(), 1u) << d.what << ": " << host.asked.back().text;
    }
    if (*d.logline) {
        EXPECT_TRUE(logged(d.logline)) << d.what;
    }
    ASSERT_EQ(shown.N, 7) << d.what;
    EXPECT_EQ(shown.genenames, std::vector<std::string>{"kept"});
    EXPECT_EQ(shown.nodes[0]->profile[0], 1.0f);
}

// The cases fall into three kinds. A missing tree or value section, or values that end early, has
// a message of its own. A missing count, a short array or a node line with three numbers instead
// of four gives 3 silently. Sections that can be read but don't form a valid tree share one
// message: three leaves need five nodes, not four; child 9 doesn't exist among five nodes; and a
// child has to name as its parent the join that lists it. A gene count far beyond the text ends
// there too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        damage{"no section", "<ExperimentTree>", "<Other>", "There are no experiment tree data present in file.", ""},
        damage{"no values", "TreeNodeRaw size", "TreeNodeRows size",
               "There are no data in file.\n(TreeNodeRaw) section not found.", ""},
        damage{"values cut short", "1=N\t0.000\t1.000\t\n", "", "Error while decoding (TreeNodeRaw) section (1).",
               "line "},
        damage{"values run out", "1=N\t0.000\t1.000\t\n", "1=N\n", "Error while decoding (TreeNodeRaw) section (2).",
               "************ Unexpected 'n' [1,0] "},
        damage{"no gene count", "tnofgenes=2\n", "", "", ""},
        damage{"no leaf count", "tnofmeasures=3\n", "", "", ""},
        damage{"no node count", "tnofnodes=5\n", "", "", ""},
        damage{"member missing", "4=\t\n  </array TreeNodeArrayName>", "  </array TreeNodeArrayName>", "", ""},
        damage{"two spaces", "3=4 1 2 3", "3=4 1 2", "", ""},
        damage{"version", "TREEFILEVERSION=2", "TREEFILEVERSION=3", "The experiment tree in ", ""},
        damage{"node count", "tnofnodes=5", "tnofnodes=4", "The experiment tree in ", ""},
        damage{"index out of range", "3=4 1 2 3", "3=4 1 9 3", "The experiment tree in ", ""},
        damage{"leaf with a child", "0=4 -1 -1 1", "0=4 2 -1 1", "The experiment tree in ", ""},
        damage{"parent disagrees", "2=3 -1 -1 2", "2=4 -1 -1 2", "The experiment tree in ", ""},
        damage{"root not last", "4=-1 0 3 4", "4=3 0 3 4", "The experiment tree in ", ""},
        damage{"no leaves", "tnofmeasures=3", "tnofmeasures=0", "The experiment tree in ", ""},
        damage{"counts beyond the text", "tnofgenes=2", "tnofgenes=2000000000", "The experiment tree in ", ""}));

TEST_F(TreeFile, ShortLineIsReportedAndReadingGoesOn)
{
    smalltree(pane);
    // A first line one value short, then one line more than the genes.
    std::string text = kSmallTree;
    // The 21 characters are the whole first line with its newline. The new line has two values for
    // three leaves, and the log's [0,1] names gene 0 and the last leaf that was filled.
    text.replace(text.find("0=5.000\t0.000\t0.000\t\n"), 21, "0=5.000\t0.000\n");
    // A replacement of length 0 inserts. The short line uses up the line after it, so without this
    // extra line there would be none left for gene 1.
    text.replace(text.find("  </array TreeNodeRaw>"), 0, "2=7.000\t7.000\t7.000\t\n");
    ASSERT_EQ(open(pane, write("short.kst", text)), 0) << host.log;
    EXPECT_TRUE(logged("************ Unexpected 'n' [0,1] ")) << host.log;
    // The next line's text was read as the last value.
    EXPECT_EQ(pane.nodes[2]->profile[0], 1.0f);
}

TEST_F(TreeFile, NamesSectionsAreOptional)
{
    smalltree(pane);
    std::string text = kSmallTree;
    // The name section comes before the descriptions, so cutting from here removes both. The names
    // then come back as one empty string for each of the two genes.
    text.erase(text.find("<ExperimentTreeOrfName>"));
    ExpTreeWindow back(5);
    ASSERT_EQ(open(back, write("noorfs.kst", text)), 0);
    EXPECT_TRUE(logged("Tree ORF names missing.\n"));
    EXPECT_EQ(back.genenames, std::vector<std::string>(2));
    EXPECT_EQ(back.N, 5);

    text = kSmallTree;
    // Only the descriptions go this time, and the names still load.
    text.erase(text.find("<ExperimentTreeOrfDescription>"));
    ASSERT_EQ(open(back, write("nodesc.kst", text)), 0);
    EXPECT_TRUE(logged("Tree ORF descriptions missing.\n"));
    EXPECT_EQ(back.genenames, (std::vector<std::string>{"g1", "g2"}));
}

// Goes through the result codes. Saving gives 3 without a tree, 2 when the question is cancelled,
// 1 when the file can't be opened and 0 when written. Opening gives 1 when cancelled and 2 when
// the file can't be opened; 3 is an unusable file and 0 a loaded one. The two sets don't match, so
// a caller can't treat them alike.
TEST_F(TreeFile, ChoosingAndOpeningFiles)
{
    // No tree: nothing written, nothing asked.
    EXPECT_EQ(pane.ProcessSaveTree2File(nullptr), 3);
    EXPECT_TRUE(host.asked.empty());
    smalltree(pane);
    // With no answer queued, the host behaves like a user who cancels the file question.
    host.fileanswers.clear();
    EXPECT_EQ(pane.ProcessSaveTree2File(nullptr), 2);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].kind, "save");
    host.fileanswers = {path("no/such/folder/t.kst")};
    EXPECT_EQ(pane.ProcessSaveTree2File(nullptr), 1);
    EXPECT_EQ(host.lastmessage, "Can't open " + path("no/such/folder/t.kst") + " for writing.");
    // A good file is not touched by a failed write.
    save(pane, "good.kst");
    EXPECT_EQ(readall(path("good.kst")), kSmallTree);

    host.fileanswers.clear();
    EXPECT_EQ(pane.ProcessOpenTreeFromFile(nullptr), 1);
    EXPECT_EQ(host.asked.back().text, "Load a tree file (*.kst,*.ksg,*.ksp)");
    EXPECT_EQ(open(pane, path("missing.kst")), 2);
    EXPECT_EQ(host.lastmessage, "Could not open " + path("missing.kst") + " for reading");
    // Neither failed attempt touches the tree that was there.
    EXPECT_EQ(pane.N, 5);
}

TEST_F(TreeFile, LinesLongerThanTheReadersBufferLoadWhole)
{
    // A comb of 15,000 leaves: node L + i joins the previous node and leaf i + 1.
    const int L = 15000, N = 2 * L - 1;
    // The header announces 2 * 15,000 - 1 = 29,999 nodes; the count has to fit the leaves or the
    // file is refused.
    std::string t = "<ExperimentTree>\ntnofgenes=2\ntnofnodes=" + std::to_string(N) + "\ntnofmeasures=" +
                    std::to_string(L) + "\nTREEFILEVERSION=2\ndistancemeasure=1\n";
    // Appends one complete section to the text, so the calls below also fix the order of the
    // sections.
    const auto array = [&](const char* name, int n, const std::function<std::string(int)>& value) {
        t += std::string("  <array ") + name + " size=" + std::to_string(n) + ">\n";
        for (int k = 0; k < n; ++k)
            t += std::to_string(k) + "=" + value(k) + "\n";
        t += std::string("  </array ") + name + ">\n";
    };
    // Leaves 0 and 1 both belong to join 15000, leaf 2 to join 15001, and so on to leaf 14999
    // under node 29998, the root. Each join is the child of the next one. These links have to
    // agree with the children written below.
    const auto parent = [&](int k) { return k == N - 1 ? -1 : k == 0 ? L : k < L ? L + k - 1 : k + 1; };
    // Heights rise by 1 with each join, from 1 at node 15000 to 14,999 at the root, so no parent
    // is lower than its child.
    array("TreeNodeFullDistance", N, [&](int k) { return k < L ? std::string("0.0000") : std::to_string(k - L + 1); });
    array("TreeNodeArrayColor", N, [](int) { return std::string("255"); });
    array("TreeNodeArrayBackForward", N, [&](int k) {
        const std::string p = std::to_string(parent(k));
        if (k < L)
            return p + " -1 -1 " + std::to_string(k);
        // The first join has two leaves, 0 and 1. Each later one takes the join before it and one
        // new leaf: node 15001 has children 15000 and 2.
        const int first = k == L ? 0 : k - 1;
        return p + " " + std::to_string(first) + " " + std::to_string(k - L + 1) + " " + std::to_string(k);
    });
    array("TreeNodeArrayName", N, [&](int k) { return k < L ? "leaf" + std::to_string(k) : std::string("\t"); });
    array("TreeNodeArrayClass", N, [](int) { return std::string("\t"); });
    // Long negative numbers make the lines long: for gene 0 the cells take 9 to 11 characters with
    // their tab, about 154,000 in one line. Each value depends on leaf and gene, so a piece lost
    // or read twice would shift the values after it.
    array("TreeNodeRaw", 2, [&](int g) {
        std::string line;
        char cell[32];
        for (int k = 0; k < L; ++k) {
            snprintf(cell, sizeof cell, "%.3f\t", -100.0 - k - 0.5 * g);
            line += cell;
        }
        return line;
    });
    t += "</ExperimentTree>\n";
    // Guards the test itself: were the text to get shorter, the long lines might no longer be
    // tested.
    ASSERT_GT(t.size(), 2 * 100240u);
    ASSERT_EQ(open(pane, write("comb.kst", t)), 0) << host.log.substr(0, 2000);
    ASSERT_EQ(pane.N, N);
    // Exact comparison is possible because whole and half numbers of this size have exact float
    // values. The last leaf is checked since it stands at the end of the long line.
    EXPECT_EQ(pane.nodes[L - 1]->profile[0], -100.0f - float(L - 1));
    EXPECT_EQ(pane.nodes[L - 1]->profile[1], -100.5f - float(L - 1));
    EXPECT_EQ(pane.nodes[L - 1]->name, "leaf14999");
    EXPECT_EQ(pane.distancemeasure, TREEPEARSON);
    // Every node placed, however deep.
    for (int32_t k = 0; k < pane.N; ++k)
        ASSERT_GE(pane.nodes[size_t(k)]->x, 0) << k;
}

// ---- a program without the tree pane -----------------------------------------------------

// What a pane or the keeper reads from a project and writes back into one, with its log.
class KeptTree : public TreeFile {
protected:
    // The log without its timings.
    std::string untimed() const { return std::regex_replace(host.log, std::regex("\\[[0-9.]+ secs\\]"), "[]"); }
    // Takes reading and writing as callables, so that the pane and the keeper go through the same
    // steps. Returns the text written and the log without timings. The log is cleared first, so it
    // covers this run only.
    template <typename Open, typename Save>
    std::pair<std::string, std::string> reopen(Open open, Save save, const std::string& project, int expected)
    {
        host.log.clear();
        FILE* in = fopen(project.c_str(), "r");
        // A plain expectation, since a fatal one can't be used in a function that returns a value.
        EXPECT_NE(in, nullptr);
        EXPECT_EQ(open(in), expected) << host.log;
        fclose(in);
        // Every run writes to this same file and empties it on opening, so the text is read back
        // before the next run can replace it.
        const std::string out = path("out.ksg");
        FILE* f = fopen(out.c_str(), "w");
        save(f);
        fclose(f);
        return {readall(out), untimed()};
    }
    // Binds the keeper's own open and save to the steps above.
    std::pair<std::string, std::string> reopen(ExpTreeKeeper& k, const std::string& project, int expected)
    {
        return reopen([&](FILE* f) { return k.open(f); }, [&](FILE* f) { k.save(f); }, project, expected);
    }
};

struct keptcase {
    const char* what;
    const char* from;  // replaced in the small tree's text
    const char* to;
    int read;          // what reading the project gives
};

class KeptTrees : public KeptTree, public ::testing::WithParamInterface<keptcase> {};

// The pane is the reference: the same project goes through a window and through the keeper, and
// both the text written and the log have to be equal. A change to how the pane writes, rounds or
// logs a tree therefore needs the same change in the keeper.
TEST_P(KeptTrees, WrittenAndLoggedAsThePaneDoes)
{
    const keptcase& c = GetParam();
    std::string text = std::string("<FileParam>\nx=1\n</FileParam>\n") + kSmallTree + "<RawData>\nID,a\n";
    // The first case has an empty search text, which is found at position 0 and replaced by
    // nothing, so that project stays as it is.
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, strlen(c.from), c.to);
    const std::string project = write("p.ksg", text);

    ExpTreeWindow window(5);
    const auto [panetext, panelog] = reopen([&](FILE* f) { return window.ProcessOpenTreeFromFile(f); },
                                            [&](FILE* f) { window.ProcessSaveTree2File(f); }, project, c.read);
    ExpTreeKeeper keeper;
    const auto [keptext, keptlog] = reopen(keeper, project, c.read);
    EXPECT_EQ(keptext, panetext) << c.what;
    EXPECT_EQ(keptlog, panelog) << c.what;
    // The flag is for leaves-only trees; a damaged or absent tree doesn't set it either.
    EXPECT_FALSE(keeper.legacy()) << c.what;
}

// The three readable trees give 0, the damaged and the absent one 3. Saving follows in those two
// cases as well, so the keeper also has to match what a pane without a tree writes.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptTrees,
    ::testing::Values(keptcase{"a tree", "", "", 0},
                      // The layout gives a flat tree a first node of height 1.
                      keptcase{"no height", "3=0.7071\n4=5.7071\n", "3=0.0000\n4=0.0000\n", 0},
                      keptcase{"no names", "<ExperimentTreeOrfName>", "<Other>", 0},
                      keptcase{"damaged", "3=4 1 2 3", "3=4 1 9 3", 3},
                      keptcase{"none", "<ExperimentTree>", "<Other>", 3}));

TEST_F(KeptTree, LeavesOnlyTreeStaysAsItWasRead)
{
    // Building it takes the pane: the project keeps the sections as they stand.
    const std::string v1 = "<ExperimentTree>\ntnofgenes=1\ntnofmeasures=2\n"
                           "  <array TreeNodeRaw size=1>\n0=1.000\t2.000\t\n  </array TreeNodeRaw>\n</ExperimentTree>\n";
    ExpTreeKeeper keeper;
    const auto [kept, log] = reopen(keeper, write("v1.ksg", v1), 0);
    // Reading gave 0 and yet nothing is written. The legacy flag tells this apart from a project
    // without a tree, so a caller has to ask for it before relying on the keeper's output.
    EXPECT_EQ(kept, "");
    EXPECT_TRUE(keeper.legacy());
}

TEST_F(KeptTree, TheCommandLineWritesAReopenedProjectsTreeAndNotes)
{
    // A clustered sample with a tree put in: reopened and saved, the same sections.
    const std::string sample = (std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv").string();
    // Runs the engine inside the scratch folder, so relative file names end up there. The home and
    // configuration folders point there too, which keeps the user's own settings out of the test.
    // Error output goes to a file that the assertions show.
    const auto run = [&](const std::string& args) {
        const std::string cmd = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
                                dir.string() + "' '" + KV_ENGINE_BINARY + "' " + args + " >/dev/null 2>err.txt";
        const int raw = std::system(cmd.c_str());
        // The exit code is valid only if the program ended by itself; one stopped by a signal
        // gives -1 and fails the comparison with 0.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    ASSERT_EQ(run("-p16 -a2 -r4242 --clusters 3 --data " + sample + " --save-ksg a.ksg"), 0) << readall(path("err.txt"));
    std::string project = readall(path("a.ksg"));
    const size_t raw = project.find("<RawData>");
    ASSERT_NE(raw, std::string::npos);
    // The tree goes in before the notes do: inserting at the front of the text would shift the
    // position found for the data section.
    project.insert(raw, kSmallTree);
    // The notes pane's placeholder is no one's notes: not saved. Notes put in travel along.
    ASSERT_EQ(project.find("<ProjectNotes>"), std::string::npos);
    project.insert(0, "<ProjectNotes>\n>Kept notes\n</ProjectNotes>\n");
    write("t.ksg", project);
    // The project is only reopened and saved, without a new run, so the tree and notes in the
    // result have to come from the file.
    ASSERT_EQ(run("--data t.ksg --no-run --save-ksg b.ksg --log log.txt"), 0) << readall(path("err.txt"));
    const std::string again = readall(path("b.ksg"));
    // The whole text has to reappear byte for byte, including rounding and the order of the
    // sections.
    EXPECT_NE(again.find(kSmallTree), std::string::npos);
    EXPECT_EQ(again.find("<ExperimentTree>"), again.rfind("<ExperimentTree>"));
    // A backward search limited to position 0 succeeds only if the text begins with the notes.
    EXPECT_EQ(again.rfind("<ProjectNotes>\n>Kept notes\n</ProjectNotes>\n", 0), 0u);
    EXPECT_NE(readall(path("log.txt")).find("Loading Experiment Tree\nTree loaded   ["), std::string::npos);
}

} // namespace
