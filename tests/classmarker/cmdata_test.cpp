// Marker records and the working matrix of a run.
#include "cmfixture.h"

#include <cmath>

namespace {

using Records = CMTest;
using Matrix = CMTest;

// The array is sized by the global nbrmeasures, not by the list, so nbrmeasures must be set first
// and be at least as long as the list, or the copy runs past the end. The record given the array
// owns it from then on.
float* votesof(std::initializer_list<float> v)
{
    float* a = kv_alloc_array<float>(nbrmeasures);
    std::copy(v.begin(), v.end(), a);
    return a;
}

TEST_F(Records, CopyGivesTheTargetItsOwnVoteArrays)
{
    nbrmeasures = 3;
    markertype source;
    EXPECT_EQ(source.classes[0], -1);
    EXPECT_EQ(source.classes[3], -1);
    EXPECT_FALSE(source.separator || source.disabled || source.negative);
    source.thegene = 7;
    source.classes[0] = 2;
    source.signoise = 1.5;
    source.forvotes = votesof({1, 2, 3});
    source.extravotes = votesof({4, 5, 6});

    markertype target;
    target.againstvotes = votesof({9, 9, 9});  // the source has none: dropped
    // The address is held apart so that the check below can tell an overwritten buffer from a
    // freshly allocated one.
    float* own = votesof({0, 0, 0});
    target.forvotes = own;                     // kept and overwritten
    target = source;
    EXPECT_EQ(target.thegene, 7u);
    EXPECT_EQ(target.classes[0], 2);
    EXPECT_EQ(target.signoise, 1.5);
    EXPECT_EQ(target.forvotes, own);
    EXPECT_EQ(target.forvotes[2], 3.0f);
    EXPECT_EQ(target.againstvotes, nullptr);
    ASSERT_NE(target.extravotes, nullptr);
    // Two records sharing one array would both free it, so equal contents at a different address
    // are what count here.
    EXPECT_NE(target.extravotes, source.extravotes);
    EXPECT_EQ(target.extravotes[0], 4.0f);
    // Every array goes with its record (the leak check sees extravotes).
    markertype* list = new markertype[2];
    // list[0] keeps its default state, so delete[] meets one record without votes and one with
    // copies of its own.
    list[1] = source;
    delete[] list;
}

TEST_F(Matrix, TakesAcceptedGenesAndNothingOfRejectedOnes)
{
    load({{1, 2, 3}, {4, NA, 6}, {7, 8, 9}}, {0, 0, 1});
    // A nonzero filterreason marks gene 1 as rejected. Its row is not squeezed out: nbrgenes stays
    // 3, gene 2 stays at row 2, and row 1 reads NA throughout, even where the data had 4 and 6.
    objdata[1]->filterreason = 4;
    cmdtatype d;
    EXPECT_EQ(d.modified, 1);
    ASSERT_EQ(d.getdata(genes), 1);
    EXPECT_EQ(d.nbrgenes, 3u);
    EXPECT_EQ(d.capgenes, 3u);
    EXPECT_EQ(d.nbrmeas, 3u);
    EXPECT_EQ(d.modified, 0);
    EXPECT_EQ(d.genes[2], 2u);
    // The gene list is closed by NOROW one place past the last row, so it holds nbrgenes + 1
    // entries.
    EXPECT_EQ(d.genes[3], NOROW);
    EXPECT_EQ(d.basevals[1][0], 2.0f);
    EXPECT_EQ(d.workvals[2][2], 9.0f);
    for (uint32_t m = 0; m < 3; ++m) {
        EXPECT_EQ(d.basevals[m][1], NA);
        EXPECT_EQ(d.workvals[m][1], NA);
    }
    // Nothing to take: no genes, no measures.
    EXPECT_EQ(d.getdata(0u), 0);
    EXPECT_EQ(d.nbrgenes, 0u);
    nbrmeasures = 0;
    EXPECT_EQ(d.getdata(genes), 0);
    EXPECT_EQ(d.getdata(static_cast<ks3instance*>(nullptr)), 0);
}

TEST_F(Matrix, KeepsListedGenesInListOrder)
{
    // Gene g reads g in the first measure and 10 g in the second, so a value alone tells which
    // gene a row came from.
    load({{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}, {6, 60}, {7, 70}}, {0, 1});
    cmdtatype d;
    const uint32_t have[] = {1, 3, 7};
    d.getdata(genes);
    ASSERT_EQ(d.keepobjs(have, 3), 1);
    ASSERT_EQ(d.nbrgenes, 3u);
    // A gene listed twice gets two rows, and gene 1, kept by the call before, goes because this
    // list lacks it.
    const uint32_t list[] = {3, 3, 7};
    ASSERT_EQ(d.keepobjs(list, 3), 1);
    ASSERT_EQ(d.nbrgenes, 3u);
    EXPECT_EQ(d.capgenes, 3u);
    EXPECT_EQ(d.modified, 1);
    const uint32_t expect[] = {3, 3, 7};
    for (uint32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(d.genes[r], expect[r]);
        EXPECT_EQ(d.basevals[1][r], 10.0f * expect[r]);
        EXPECT_EQ(d.workvals[0][r], float(expect[r]));
    }
    // No listed gene is kept: the matrix stays as it was.
    const uint32_t none[] = {0, 2, 5};
    // Genes 0, 2 and 5 are still in the data set but left the matrix with the first keepobjs, so
    // the search covers the matrix's own rows only.
    EXPECT_EQ(d.keepobjs(none, 3), 0);
    EXPECT_NE(shown().find("Emptied cmdta."), std::string::npos);
    EXPECT_EQ(d.nbrgenes, 3u);
    EXPECT_EQ(d.genes[2], 7u);
    // Rows by gene: found by bisection, null when absent.
    const float* v = d.getgenedata(7, NOROW);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[1], 70.0f);
    EXPECT_EQ(d.getgenedata(4, NOROW), nullptr);
    // With 9, beyond the three rows, as second argument, an absent gene must still give null.
    EXPECT_EQ(d.getgenedata(4, 9), nullptr);
}

// A matrix of n genes over the given number of measures, values 100 g + m.
void fill(cmdtatype& d, uint32_t n, uint32_t meas)
{
    std::vector<std::vector<float>> rows(n, std::vector<float>(meas));
    for (uint32_t g = 0; g < n; ++g)
        for (uint32_t m = 0; m < meas; ++m)
            rows[g][m] = float(100 * g + m);
    // Each call replaces the global data set, so matrices filled earlier can be used afterwards
    // only because they hold copies of their values.
    freedataset();
    allocdataset();
    nbrmeasures = meas;
    for (uint32_t g = 0; g < n; ++g) {
        putgenexp(g, newgenexp());
        objdata[g]->cmcolumndata = static_cast<float*>(malloc(sizeof(float) * meas));
        memcpy(objdata[g]->cmcolumndata, rows[g].data(), sizeof(float) * meas);
    }
    // A failed ASSERT leaves fill alone; the calling test carries on.
    ASSERT_EQ(d.getdata(n), 1);
}

TEST_F(Matrix, AssignmentReusesRowsOfTheSameShapeOnly)
{
    cmdtatype target, ten, thirty, wide;
    fill(target, 20, 4);
    fill(ten, 10, 4);
    fill(thirty, 30, 4);
    // Filled last, this leaves nbrmeasures at 5, so the assignments between four-measure matrices
    // below must go by the matrices' own nbrmeas.
    fill(wide, 10, 5);
    // An unchanged column address after the assignment shows that the storage was reused: 10 genes
    // fit the 20 there is room for, and capgenes stays 20.
    float* rows = target.basevals[0];
    target = ten;
    EXPECT_EQ(target.basevals[0], rows);
    EXPECT_EQ(target.nbrgenes, 10u);
    EXPECT_EQ(target.capgenes, 20u);
    EXPECT_EQ(target.genes[10], NOROW);
    EXPECT_EQ(target.workvals[3][9], 903.0f);
    // 30 genes exceed the room for 20, so new rows are needed and capgenes grows to 30.
    target = thirty;
    EXPECT_EQ(target.capgenes, 30u);
    EXPECT_EQ(target.workvals[3][29], 2903.0f);
    // Another measure count is another shape, even with room for the genes.
    target = wide;
    EXPECT_EQ(target.nbrmeas, 5u);
    EXPECT_EQ(target.workvals[4][9], 904.0f);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Matrix, FailedAssignmentLeavesTheTargetAsItWas)
{
    cmdtatype target, source, empty;
    fill(target, 4, 3);
    // Eight genes do not fit the target's four rows, which forces the assignment to allocate and
    // gives the loop below something to fail.
    fill(source, 8, 3);
    target = empty;
    // Short memory is said as such, and noted, not taken for a bad source.
    std::string said = "Invalid cmdtatype assignment (0).\n";
    // Each pass makes a later allocation fail, from the first to the fifth, so the target must
    // survive a failure at every one of these stages, not just at the start.
    for (long step = 1; step <= 5; ++step) {
        kv_memoryranout = false;
        kv_failalloc_countdown = step;
        target = source;
        // Disarmed before the checks, so that a countdown still running cannot hit a later
        // allocation.
        kv_failalloc_countdown = 0;
        EXPECT_EQ(target.nbrgenes, 4u);
        EXPECT_EQ(target.workvals[2][3], 302.0f);
        EXPECT_TRUE(kv_memoryranout);
        said += "Can't allocate the class-marker data.\n";
    }
    kv_memoryranout = false;
    EXPECT_EQ(shown(), said);
}

TEST_F(Matrix, NormalisesTheSelectedRowsOfEveryColumn)
{
    // Columns: ordinary, one selected value missing, no selected value, no spread.
    load({{1, 5, NA, 2}, {3, NA, NA, 2}, {8, 7, 4, 2}, {5, 9, NA, 2}}, {0, 0, 1, 1});
    cmdtatype& d = *instcmdta;
    EXPECT_EQ(d.normalize(nullptr), 0);
    EXPECT_EQ(shown(), "No mask in normalize.\n");
    // One flag per row: genes 0, 1 and 3 set the mean and the norm, gene 2 does not.
    const char mask[] = {1, 1, 0, 1};
    ASSERT_EQ(d.normalize(mask), 1);
    EXPECT_EQ(d.modified, 1);
    // The selected values 1, 3 and 5 have mean 3 and deviations -2, 0 and 2. Each is divided by
    // the root of their summed squares, about 2.83, giving -0.707, 0 and 0.707. Including the
    // unselected 8 would move the mean to 4.25.
    const double n0 = std::sqrt(4.0 + 0.0 + 4.0);
    EXPECT_FLOAT_EQ(d.workvals[0][0], float(-2 / n0));
    EXPECT_FLOAT_EQ(d.workvals[0][1], 0.0f);
    EXPECT_FLOAT_EQ(d.workvals[0][3], float(2 / n0));
    EXPECT_EQ(d.workvals[0][2], 8.0f);  // not selected
    // Here 5 and 9 average 7, and the norm is the root of 4 + 4; the missing value enters neither
    // and stays NA.
    EXPECT_FLOAT_EQ(d.workvals[1][0], float(-2 / std::sqrt(8.0)));
    EXPECT_EQ(d.workvals[1][1], NA);
    for (uint32_t r : {0u, 1u, 3u}) {
        EXPECT_EQ(d.workvals[2][r], NA);
        // Equal values have a norm of 0; the result is 0 rather than a division by it.
        EXPECT_EQ(d.workvals[3][r], 0.0f);
    }
    EXPECT_EQ(d.basevals[0][0], 1.0f);  // the values as taken stay
}

TEST(Comparators, OrderTheirRecords)
{
    // Larger values sort first. a and c tie on 2.0 and compare equal although their other fields
    // differ.
    ooodtype a{2.0, 1, 0, -1, 0, 0, 0}, b{3.0, 0, 0, -1, 0, 0, 1}, c{2.0, 5, 1, -1, 0, 0, 2};
    EXPECT_GT(ooodtype_valdn(&a, &b), 0);
    EXPECT_EQ(ooodtype_valdn(&a, &c), 0);
    markertype m1, m2;
    // The second number exceeds a signed 32-bit int. Comparing by subtraction would wrap 4 -
    // 3000000000 to 1294967300 and report the wrong order.
    m1.thegene = 4, m2.thegene = 3000000000u;
    EXPECT_LT(markertype_thegeneup(&m1, &m2), 0);
    char x[] = "abc", y[] = "abd";
    objstr s1{0, x}, s2{0, y};
    EXPECT_LT(objstr_strup(&s1, &s2), 0);
    // Value descending, then object ascending: f1 and f2 tie on 1.0, so object 1 comes before
    // object 2.
    objfitvaltype f1{2, 1.0}, f2{1, 1.0}, f3{0, 0.5};
    EXPECT_GT(objfitvaltype_valdnobjup(&f1, &f2), 0);
    EXPECT_LT(objfitvaltype_valdnobjup(&f1, &f3), 0);
    // The two orders disagree on k1 and k2: by value first, 5.0 puts k1 ahead, while by second
    // class first, 1 before 2 puts k2 ahead. k1 and k3 tie on both, so the object number decides.
    objcl2valtype k1{1, 2, 5.0}, k2{0, 1, 1.0}, k3{0, 2, 5.0};
    EXPECT_LT(objcl2valtype_valdnobjup(&k1, &k2), 0);
    EXPECT_GT(objcl2valtype_valdnobjup(&k1, &k3), 0);
    EXPECT_GT(objcl2valtype_c2upvaldnobjup(&k1, &k2), 0);
    EXPECT_GT(objcl2valtype_c2upvaldnobjup(&k1, &k3), 0);
}

} // namespace
