// The tree's builders on a loaded data set: the experiments over every gene
// (coloured by the attribute chosen in the raw-data pane), a cluster's genes,
// the clusters of a solution, and a project that keeps its tree.
#include "dialogscope.h"
#include "exptreefixture.h"
#include "projectfixture.h"
#include "views/clusterwindow.h"
#include "views/rawpane.h"
#include "views/viewhooks.h"
#include "engine/keys.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

// Fixture for building trees from the project's loaded data. The pane is installed before each
// test body, and the data tables, the raw-data pane and the memory limit are globals that the
// tests share with the builders.
class TreeBuilders : public Project {
protected:
    TreeBuilders() { installexperimenttree(); }
    // The memory test lowers this global to 1000, so it goes back to 0 after every test; otherwise
    // later builds in the same process would be refused too.
    ~TreeBuilders() override { genestorememorylimit = 0; }
    // Throws instead of asserting, because a fatal gtest assertion can't be used in a function
    // that returns a value.
    ExpTreeWindow& tree()
    {
        ExpTreeWindow* t = exptreewindow();
        if (!t)
            throw std::runtime_error("no tree pane");
        return *t;
    }
    // Selects the attribute as the raw-data pane would. The position within the pane's own list is
    // stored, not the attribute number that list holds, and CalcSeparator must follow before a
    // tree is built.
    void chooseattribute(const char* name)
    {
        for (int a = 0; a < rawwin->table.nattrib; ++a)
            if (strcmp(attribtype[rawwin->table.attribs[size_t(a)]], name) == 0) {
                rawwin->table.chosen = a;
                rawwin->table.CalcSeparator(0);
                return;
            }
        FAIL() << "no attribute " << name;
    }
    // The leaf made from input position k.
    const ExpTreeNode& leaf(int32_t k)
    {
        // After a build the leaves fill the first L places in display order, not input order, so a
        // leaf is found by its identity.
        for (int32_t p = 0; p < tree().L; ++p)
            if (tree().nodes[size_t(p)]->identity == k)
                return *tree().nodes[size_t(p)];
        throw std::runtime_error("no leaf");
    }
    // Gives null when no leaf has the name, which is how a test shows that a gene was left out.
    const ExpTreeNode* named(const std::string& name)
    {
        for (int32_t p = 0; p < tree().L; ++p)
            if (tree().nodes[size_t(p)]->name == name)
                return tree().nodes[size_t(p)].get();
        return nullptr;
    }
};

TEST_F(TreeBuilders, ExperimentsOfTheSampleColouredByTheirClass)
{
    loadpath(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv", 3);
    ASSERT_NE(rawwin, nullptr);
    chooseattribute("Class");
    ExpTreeWindow& t = tree();
    EXPECT_EQ(t.GetAllData(0), 1);
    ASSERT_EQ(t.L, 38);
    // Each join takes two nodes and makes one, so 38 leaves need 37 joins: 2 * 38 - 1 = 75.
    EXPECT_EQ(t.N, 75);
    EXPECT_EQ(t.G, int32_t(inst().NBROBJ));
    EXPECT_TRUE(logged("Received genes " + std::to_string(inst().NBROBJ) + " measures 38\n"));
    for (int k = 0; k < 38; ++k) {
        char name[16];
        snprintf(name, sizeof name, "S%02d", k + 1);
        EXPECT_EQ(leaf(k).name, name);
        // The first 27 experiments are of one class: k = 26 (S27) is the last ALL and k = 27 (S28)
        // the first AML.
        EXPECT_EQ(leaf(k).cls, k < 27 ? "ALL" : "AML") << k;
        EXPECT_EQ(leaf(k).colour, k < 27 ? 0x0000FFu : 0xFF0000u) << k;
        // A leaf is a column of the data: its profile is indexed by gene, the gene's data by
        // experiment.
        EXPECT_EQ(leaf(k).profile[5], objdata[5]->data[k]);
    }
    EXPECT_EQ(t.genenames[0], objdata[0]->name);
    EXPECT_EQ(t.genedescriptions[0], objdata[0]->description);
    // The root's class comes from children of one class only.
    EXPECT_TRUE(t.nodes[size_t(t.N - 1)]->cls.empty());

    // Without an attribute: "No class", all green.
    rawwin->table.chosen = -1;
    rawwin->table.CalcSeparator(0);
    t.GetAllData(0);
    ASSERT_EQ(t.L, 38);
    for (int k = 0; k < 38; ++k) {
        EXPECT_EQ(leaf(k).cls, "No class");
        EXPECT_EQ(leaf(k).colour, 0x007F00u);
    }
}

TEST_F(TreeBuilders, BladderBatchesCycleThroughThreeColours)
{
    const std::string path = std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    // The data set lies outside the source folder, so its absence skips the test instead of
    // failing it.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " not found";
    loadpath(path, 3);
    chooseattribute("Class");
    tree().GetAllData(0);
    ASSERT_EQ(tree().L, 57);
    // The classes stand in blocks: experiments 0 to 7, 8 to 47 and the last nine, 48 to 56.
    for (int k = 0; k < 57; ++k)
        EXPECT_EQ(leaf(k).colour, k < 8 ? 0x0000FFu : k < 48 ? 0xFF0000u : 0x007F00u) << k;
}

TEST_F(TreeBuilders, MeasureAskedFirstAndKeptWhenCancelled)
{
    load(clustereddata(30, 5, 3, 4), 3);
    ExpTreeWindow& t = tree();
    // Starts from another measure, so Pearson afterwards can only come from the click.
    t.distancemeasure = TREEEUCLIDEAN;
    DialogScope dialogs(host);
    // A cluster's genes from the tool bar: Pearson clicked, Compute; the
    // progress dialog then computes at its first idle call.
    const uint32_t genes[] = {2, 5, 7, 11}, experiments[] = {0, 1, 2, 3, 4};
    // The events are queued before the call because both dialogs run inside it.
    dialogs.click(15, 34).key(KEYRETURN).idle(6);
    viewhooks().TreeFromGenes(genes, 4, experiments, 5);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Choose distance measure 250 120", "Computing tree 200 100"}));
    // An empty script shows that each queued event was taken by a dialog.
    EXPECT_TRUE(dialogs.script.empty());
    EXPECT_EQ(t.distancemeasure, TREEPEARSON);
    ASSERT_EQ(t.G, 4);
    ASSERT_EQ(t.L, 5);
    EXPECT_EQ(t.N, 9);
    // Rows follow the order of the gene list: row 1 is gene 5 and row 2 is gene 7.
    EXPECT_EQ(t.genenames[1], "g5");
    EXPECT_EQ(leaf(3).profile[2], objdata[7]->data[3]);

    // Cancelled after clicking Correlation: nothing built, the measure taken.
    dialogs.shown.clear();
    dialogs.click(15, 58).key(KEYESCAPE);
    // The argument 1 asks for the measure first; a cancelled question gives 0 and leaves the
    // four-gene tree in place.
    EXPECT_EQ(t.GetAllData(1), 0);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Choose distance measure 250 120"}));
    EXPECT_EQ(t.G, 4);
    EXPECT_EQ(t.distancemeasure, TREECORRELATION);
}

TEST_F(TreeBuilders, RefusedBeforeAnythingChangesWithoutTheMemory)
{
    load(clustereddata(30, 5, 3, 4), 3);
    ExpTreeWindow& t = tree();
    t.GetAllData(0);
    ASSERT_EQ(t.L, 5);
    genestorememorylimit = 1000;
    host.asked.clear();
    // A refusal for memory still returns 1, unlike a cancelled question, so only the message and
    // the unchanged counts tell it from a build.
    EXPECT_EQ(t.GetAllData(0), 1);
    EXPECT_EQ(host.lastmessage, "Not enough memory for an experiment tree of 5 leaves.");
    EXPECT_EQ(t.L, 5);
    EXPECT_EQ(t.N, 9);
    EXPECT_EQ(t.G, 30);
}

TEST_F(TreeBuilders, ClustersAsLeaves)
{
    load(clustereddata(60, 38, 5, 11), 5);
    chipindi& x = initialised(0);
    // The sizes 5, 8, 10, 13 and 18 all differ, so a leaf can be found by its size. They add up to
    // 54 of the 60 genes; the other six, gene 57 among them, are outliers.
    const std::vector<std::vector<uint32_t>> clusters = {
        {0, 5, 10, 15, 20}, {1, 6, 11, 16, 21, 26, 31, 36},
        {2, 7, 12, 17, 22, 27, 32, 37, 42, 47}, {3, 8, 13, 18, 23, 28, 33, 38, 43, 48, 53, 58, 4},
        {9, 14, 19, 24, 29, 34, 39, 44, 49, 54, 59, 25, 30, 35, 40, 45, 50, 55}};
    place(x, clusters);
    ASSERT_EQ(x.nbrgroups, 5u);
    // Only the first cluster gets a name, so both labels are seen: the name where there is one,
    // otherwise the ID.
    x.infoat(0).dropname();
    x.infoat(0).name = kv_strdup("first");
    ExpTreeWindow& t = tree();

    // Average profiles: one leaf a cluster, no question asked.
    host.asked.clear();
    ASSERT_EQ(t.CreateTreeFromClustering(&x, 0, 0), 1);
    EXPECT_TRUE(host.asked.empty());
    ASSERT_EQ(t.L, 5);
    // Here clusters are the leaves, so the 38 experiments take the place of the genes and their
    // names become the row names.
    EXPECT_EQ(t.G, 38);
    EXPECT_EQ(t.genenames[3], attribname[3]);
    EXPECT_TRUE(logged("Generating clustering tree..."));
    for (uint32_t p = 0; p < 5; ++p) {
        const group& g = x.groupat(p);
        const ExpTreeNode* n = named("Size " + std::to_string(g.grpsize));
        ASSERT_NE(n, nullptr) << p;
        EXPECT_EQ(n->cls, p == 0 ? std::string("first") : "ID " + std::to_string(g.grpnumber));
        EXPECT_EQ(n->colour, bgipalette[g.grpnumber % 15]);
        EXPECT_EQ(n->profile[7], x.infoat(p).mean.mean[7]);
    }

    // Every gene, outliers included.
    host.yesnoanswers = {1, 1};
    // The second answer decides about the outliers: 1 gives 54 + 6 = 60 leaves, 0 gives 54.
    ASSERT_EQ(t.CreateTreeFromClustering(&x, 0, 1), 1);
    ASSERT_EQ(t.L, 60);
    const ExpTreeNode* outlier = named("g57");
    ASSERT_NE(outlier, nullptr);
    EXPECT_EQ(outlier->cls, "Unclassified");
    EXPECT_EQ(outlier->colour, 0x0000FFu);
    // Gene 6 is in the second list, hence group 1.
    EXPECT_EQ(named("g6")->cls, "ID " + std::to_string(x.groupat(1).grpnumber));
    EXPECT_EQ(named("g6")->profile[2], objdata[6]->data[2]);
    // Outliers left out.
    host.yesnoanswers = {1, 0};
    t.CreateTreeFromClustering(&x, 0, 1);
    EXPECT_EQ(t.L, 54);
    EXPECT_EQ(named("g57"), nullptr);

    // One cluster is not enough; the tree stays.
    place(x, {{0, 1, 2, 3}});
    EXPECT_EQ(t.CreateTreeFromClustering(&x, 1, 0), 0);
    EXPECT_EQ(host.lastmessage, "Sorry, there must be at least two clusters.");
    EXPECT_EQ(t.L, 54);
}

TEST_F(TreeBuilders, ProjectKeepsItsTree)
{
    // A fatal failure inside run would only leave run itself; the wrapper ends this test as well.
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 2)));
    ExpTreeWindow& t = tree();
    t.distancemeasure = TREEPEARSON;
    t.GetAllData(0);
    ASSERT_EQ(t.L, 6);
    const std::string text = slurp(save());
    // After the clusters, before the data.
    EXPECT_TRUE(inorder(text, {"<IndiCluster0>", "</IndiCluster5>", "<ExperimentTree>", "</ExperimentTree>",
                               "<ExperimentTreeOrfName>", "<ExperimentTreeOrfDescription>", "<RawData>"}));
    // The names are copied now, since reopening loads a tree into the pane.
    std::vector<std::string> names;
    for (int32_t k = 0; k < t.N; ++k)
        names.push_back(t.nodes[size_t(k)]->name);
    ASSERT_TRUE(reopen((dir / "project.ksg").string())) << host.log;
    // The pane is asked for again instead of relying on the reference taken before reopening.
    ExpTreeWindow& back = tree();
    ASSERT_EQ(back.N, 11);
    EXPECT_EQ(back.distancemeasure, TREEPEARSON);
    for (int32_t k = 0; k < back.N; ++k)
        EXPECT_EQ(back.nodes[size_t(k)]->name, names[size_t(k)]);
    EXPECT_TRUE(logged("Opening Tree "));
    EXPECT_TRUE(ksgkept.tree.empty());
    // Saved again, the one tree of the pane.
    const std::string again = slurp(save("again.ksg"));
    // First and last occurrence at the same place mean that the section was written once.
    EXPECT_EQ(again.find("<ExperimentTree>"), again.rfind("<ExperimentTree>"));
}

} // namespace
