// The expert menu of a distance-criterion solution, run on the best solution
// of a short clustering run with scripted answers.
#include "engine/callbacks.h"
#include "engine/lineio.h"
#include "usermenufixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// An accepted answer replaces the limit and a refused one leaves it alone. The cases sit on both
// edges of the range: 2 and 200000 are taken, 1 and 200001 are not, and 0 is taken although it
// lies outside it.
TEST_F(UserMenu, DataSizeLimitTakesZeroOrTwoThroughTheCapacity)
{
    run();
    const struct {
        const char* answer;
        uint32_t limit;
        bool accepted;
    } cases[] = {{"0", 0, true}, {"2", 2, true}, {"200000", 200000, true}, {"1", 7, false}, {"200001", 7, false}};
    for (const auto& c : cases) {
        // Set again for each case, since an accepted answer changes it. No case offers 7, so
        // finding 7 afterwards shows that the answer was refused.
        maxitems2read = 7;
        host.log.clear();
        menu({0}, {c.answer});
        EXPECT_EQ(maxitems2read, c.limit) << c.answer;
        EXPECT_TRUE(logged("Current data size limit 7.\n"));
        EXPECT_EQ(logged("Must be 0 or 2 through 200000.\n"), !c.accepted) << c.answer;
        if (c.accepted) {
            EXPECT_TRUE(logged("Data size limit set to " + std::string(c.answer) + ".\n"));
        }
    }
}

TEST_F(UserMenu, DistanceBetweenTwoNamedGenes)
{
    run();
    // Item 1 runs three times, with one text for each. Of the three, just "g3 g7" names two known
    // genes, so one distance is logged, and the last message comes from the third text.
    menu({1, 1, 1}, {"g3", "g3 g7", "g3 nothere"});
    float d;
    getdistbody(d, objdata[3]->data, objdata[7]->data);
    EXPECT_TRUE(logged(kv_format("Distance between 'g3' and 'g7' is %.4g.\n", double(d))));
    EXPECT_EQ(count("Distance between"), 1u);
    EXPECT_EQ(host.lastmessage, "Can't find ORF 'nothere'.");
}

TEST_F(UserMenu, ListsAndPrintsGroups)
{
    run();
    const group& g = best().groupat(1);
    std::string members;
    for (uint32_t k = 0; k < g.grpsize; ++k)
        members += " " + std::to_string(g.slice[k]);
    // The texts and the one yes are handed out in the order the prompts come. Moving an item in
    // this list therefore gives its answer to another item.
    menu({2, 4, 5, 17, 3, 2, 7}, {gid(1), gid(1), "999", gid(1)}, {1});
    EXPECT_TRUE(logged(members + "\n"));
    // Three listings with a line for each of the run's 3 clusters make 9.
    EXPECT_EQ(count("Grp "), 3u * 3u + 0u);  // averages, sums of squares, Pearsonness
    EXPECT_TRUE(logged("Group sums of squares:\n"));
    const size_t at = host.log.find("Total:  ");
    ASSERT_NE(at, std::string::npos);
    // The 8 skips "Total:  ", both spaces included. The number is read back from printed digits,
    // so the tolerance grows with the cost.
    EXPECT_NEAR(atof(host.log.c_str() + at + 8), cost(best()), 1e-4 * (1.0 + cost(best())));
    EXPECT_TRUE(logged("Group id " + gid(1) + ", size " + std::to_string(g.grpsize) + ". Maxin "));
    EXPECT_EQ(count("Obj "), 2u * g.grpsize);
    // The printed group: a row per gene and the mean, five values each.
    char first[32];
    snprintf(first, sizeof first, " %9.5f", double(objdata[g.slice[0]]->data[0]));
    EXPECT_TRUE(logged(first));
    const size_t rows = std::count(host.log.begin(), host.log.end(), '\n');
    // A lower bound, because the log also holds the lines of the other items.
    EXPECT_GE(rows, g.grpsize + 1);
}

TEST_F(UserMenu, MovesOnlyShowTheirCost)
{
    run();
    const auto before = labels(best());
    const double c0 = cost(best());
    // Gene 0 into another cluster, then a number out of range, then stop.
    const uint32_t other = best().objgroup[0] == best().conttab[0].grpnumber ? 1 : 0;
    // Gene 0 goes to a cluster it is not in. 5000 is beyond the 60 genes of the run. The answers 0
    // and 1 go on once and then stop.
    menu({9}, {"0", gid(other), "5000"}, {0, 1});
    EXPECT_TRUE(logged("Costf before: "));
    EXPECT_TRUE(logged("Costf after : "));
    EXPECT_EQ(labels(best()), before);
    // Compared without a tolerance: the menu has to leave the very same value behind, not one that
    // is merely close.
    EXPECT_EQ(cost(best()), c0);
}

TEST_F(UserMenu, AddingGroupsIsUndoneAfterShowingTheCost)
{
    run();
    const auto before = labels(best());
    chipindi& b = best();
    // What the merge of clusters 1 and 2 into 0 costs, reckoned here.
    std::vector<std::vector<uint32_t>> merged(1);
    // The members are copied before the menu runs, because the slices belong to the solution that
    // the menu works on.
    for (uint32_t p = 0; p < 3; ++p)
        merged[0].insert(merged[0].end(), b.groupat(p).slice, b.groupat(p).slice + b.groupat(p).grpsize);
    menu({10}, {gid(0), gid(1) + " " + gid(2)});
    EXPECT_TRUE(logged("Adding to gid " + gid(0) + ": gid " + gid(1) + "\n"));
    EXPECT_TRUE(logged("Adding to gid " + gid(0) + ": gid " + gid(2) + "\n"));
    const size_t at = host.log.find("Costf after : ");
    ASSERT_NE(at, std::string::npos);
    const double after = atof(host.log.c_str() + at + 14);
    EXPECT_EQ(labels(best()), before);
    // Member 1 serves as scratch space for the merged cluster, so its own solution is lost here.
    chipindi& y = member(1);
    place(y, merged);
    EXPECT_NEAR(after, plaincost(y), 1e-4 * (1.0 + after));
}

TEST_F(UserMenu, ImposingAnEmptyListLeavesGeneZeroAloneInTheTarget)
{
    run();
    chipindi& b = best();
    const uint32_t target = b.objgroup[0];
    // Read before the menu shrinks the cluster. With a size of 20, gene 0 stays and 19 genes
    // leave, which makes 3 + 20 - 1 = 22 clusters.
    const uint32_t size = b.grouptab[target].grpsize;
    menu({11}, {std::to_string(target), ""});
    EXPECT_EQ(b.grouptab[target].grpsize, 1u);
    EXPECT_EQ(b.grouptab[target].slice[0], 0u);
    // The other genes of the target became clusters of their own.
    EXPECT_EQ(b.nbrgroups, 3u + size - 1);
    const size_t at = host.log.find("Costf after1: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(atof(host.log.c_str() + at + 14), plaincost(b), 1e-4);
}

TEST_F(UserMenu, KMeannessOfAFixedPoint)
{
    run();
    const auto before = labels(best());
    menu({16}, {}, {0});
    EXPECT_TRUE(logged("All-Time-Best is a k-Means solution.\n")) << host.log;
    EXPECT_TRUE(asked("yesno", "Restore the All-Time-Best?"));
    EXPECT_EQ(labels(best()), before);
}

TEST_F(UserMenu, PerturbationTestRefusesRanksOutsideTheGenes)
{
    run(40);
    // 0 and 41 lie just outside the 40 genes. Each is refused before the number of trials is
    // asked, so each run of the item uses up one text.
    menu({18, 18}, {"0", "41"});
    EXPECT_EQ(count("Must be 1 through 40.\n"), 2u);
    EXPECT_TRUE(asked("text", "Max rank distance from center [1..40]:"));
    EXPECT_FALSE(asked("text", "Number of trials:"));
    menu({18}, {"40", "3"});
    EXPECT_TRUE(logged("Perturbation test max closest rank 40, 3 trials:\n"));
    int same = -1, diff = -1, better = -1;
    const size_t at = host.log.rfind("Same ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(sscanf(host.log.c_str() + at, "Same %d, Diff %d, Better %d", &same, &diff, &better), 3);
    // Every trial ends as either same or different, and a better result counts among the different
    // ones.
    EXPECT_EQ(same + diff, 3);
    EXPECT_LE(better, diff);
}

TEST_F(UserMenu, TimeOfTheBestInTenths)
{
    run();
    pop()->bestgeneration = 17;
    pop()->bestevals = 321;
    // 1234 divided by ten gives the 123 tenths expected below.
    pop()->besttime = 1234;
    menu({19});
    EXPECT_TRUE(logged(std::string("Best solution got at gen 17, 321 evals, 123 s/10 (") + sec10th2str(123) + ")\n"));
}

TEST_F(UserMenu, SavesTheBestAsAStamp)
{
    run(30);
    const std::string path = (dir / "best.bin").string();
    menu({20}, {path});
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // For 30 genes this is 278 bytes: a 4-byte gene count, 8 bytes per gene, a second 4-byte count
    // and one label byte per gene. The check must come before the copies below, which read at
    // fixed offsets.
    ASSERT_EQ(bytes.size(), 4u + 30u * 8u + 4u + 30u);
    uint32_t n, count;
    memcpy(&n, bytes.data(), 4);
    memcpy(&count, bytes.data() + 4 + 30 * 8, 4);
    EXPECT_EQ(n, 30u);
    EXPECT_EQ(count, 1u);
    for (uint32_t o = 0; o < 30; ++o)
        EXPECT_EQ(uint8_t(bytes[4 + 30 * 8 + 4 + o]), best().grouptab[best().objgroup[o]].contsidx()) << o;
}

TEST_F(UserMenu, ExtractsAGroupWithItsNamesQuoted)
{
    run();
    chipindi& b = best();
    const uint32_t o = b.groupat(0).slice[0];
    // The two strings are given up in different ways, the gene's name through releasegenepart and
    // the attribute's through free. Each replacement comes from kv_strdup.
    releasegenepart(objdata[o]->name);
    objdata[o]->name = kv_strdup("a \"quoted\", name");
    free(attribname[0]);
    attribname[0] = kv_strdup("e\"1");
    const std::string path = (dir / "group.csv").string();
    menu({13}, {gid(0), path});
    std::ifstream in(path);
    std::string header, first;
    std::getline(in, header);
    std::getline(in, first);
    // A search that starts at position 0 and must succeed there tests for a prefix. The quote
    // inside e"1 is written twice and the whole field is quoted.
    EXPECT_EQ(header.rfind("ORF,NAME,\"e\"\"1\",\"e2\"", 0), 0u) << header;
    EXPECT_EQ(first.rfind("\"a \"\"quoted\"\", name\",\"d", 0), 0u) << first;
}

TEST_F(UserMenu, OptimizesAndReevaluatesThePopulation)
{
    run();
    const double c0 = cost(best());
    menu({8, 6}, {}, {1, 1});
    EXPECT_TRUE(logged("Population optimized.\n"));
    // The best's cost was summed exactly; re-evaluated, it is summed in
    // single precision again: equal within that rounding error.
    EXPECT_LE(cost(best()), c0 * (1.0 + FITTOLERANCE));
    EXPECT_TRUE(asked("yesno", "Are you sure?"));
}

// Every item once, on data with missing values, cancelling each prompt and
// answering yes to every question ("Stop here?" ends the moves).
TEST_F(UserMenu, EveryItemRunsOnASolution)
{
    run(50, 0.1);
    // The menu call below scripts no answers, so each question falls back on this yes.
    host.yesnodefault = 1;
    std::vector<int> items;
    // Items 0 through 22; menu adds the quit item itself.
    for (int i = 0; i < QUIT; ++i)
        items.push_back(i);
    menu(items);
    EXPECT_TRUE(logged(" getdists\n"));
    EXPECT_TRUE(logged("Population optimized.\n"));
    EXPECT_TRUE(best().checkgroups());
}

} // namespace
