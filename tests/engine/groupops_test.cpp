// Operators of one grouping: random choices, placement, the elimination
// mutation, inversion of the group list, searches and labellings.
#include "groupsupport.h"

#include "engine/population.h"
#include "engine/rvrandom.h"

#include <algorithm>

namespace {

// Counts matches that do not overlap, since the search resumes behind each hit. `what` must not be
// empty, or the position would never advance.
int groupcountof(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
        ++n;
    return n;
}

class GroupOperators : public GroupFixture {};

TEST_F(GroupOperators, NoUsedGroupMeansNoRandomGroupAndNoDraw)
{
    objects(4);
    sumindi* x = make();
    // make() points the individual's seed at seedvalue, so a draw inside randomgrp() would show as
    // a change of this number.
    const uint32_t before = seedvalue;
    EXPECT_EQ(x->randomgrp(), -1);
    EXPECT_EQ(seedvalue, before);
}

TEST_F(GroupOperators, RandomGroupsFollowTheSeed)
{
    objects(8);
    sumindi* x = make({{0}, {1}, {2, 3}});
    // The draw is replayed on a copy of the seed. Equal seeds afterwards show that randomgrp()
    // drew exactly as one rvrandom(s, 3) does, with 3 being the used groups; the unassigned
    // objects 4 to 7 add no choice here.
    uint32_t s = seedvalue;
    const int g = x->randomgrp();
    EXPECT_EQ(g, int(x->groupat(rvrandom(s, 3)).grpnumber));
    EXPECT_EQ(seedvalue, s);
    // With unassigned objects the phantom group is one more choice.
    uint32_t seen = 0;
    // Three used groups plus the phantom give four choices, so about 200 / 4 = 50 hits are
    // expected. The bounds 20 and 100 leave wide room for chance.
    for (int i = 0; i < 200; ++i)
        if (x->anyrandomgrp() == x->groupslots)
            ++seen;
    EXPECT_GT(seen, 20u);
    EXPECT_LT(seen, 100u);
}

TEST_F(GroupOperators, TheOnlyObjectOfTheOnlyGroupGetsANewGroup)
{
    objects(3);
    sumindi* x = make({{1}});
    // Object 1 is alone in the only group, so choosing that group again would change nothing. The
    // answer is therefore the slot that would open next.
    EXPECT_EQ(x->randomgroup4obj(1), int(x->nextfreegroup()->grpnumber));
    // Unassigned objects join the existing group.
    EXPECT_EQ(x->randomgroup4obj(0), int(x->groupat(0).grpnumber));
}

TEST_F(GroupOperators, PlacementAsksTheGroupsAndOpensOneWhenAllRefuse)
{
    // The second argument fixes the number of groups at three, which is what later makes opening a
    // fourth impossible.
    objects(6, 3);
    sumindi* x = make({{0}, {1}});
    // Refusals go by group number, not by list position, so the numbers are read from the groups
    // themselves.
    suminfo::refuseobj = {x->groupat(0).grpnumber};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(x->randomgroup4obj(4), int(x->groupat(1).grpnumber));
    suminfo::refuseobj.insert(x->groupat(1).grpnumber);
    EXPECT_EQ(x->randomgroup4obj(4), int(x->nextfreegroup()->grpnumber));
    x->nextfreegroup()->put(2);
    suminfo::refuseobj.insert(x->groupat(2).grpnumber);
    // All three groups allowed are now in use and each refuses, so there is neither a group to
    // join nor one to open.
    EXPECT_EQ(x->randomgroup4obj(4), -1);
    // Filling then leaves the objects unassigned, each reported.
    x->randomfill();
    // Objects 0, 1 and 2 were placed by hand, which leaves 3, 4 and 5 to be refused and logged
    // once each.
    EXPECT_EQ(unassigned(*x).size(), 3u);
    EXPECT_EQ(groupcountof(host.log, "No grp for obj "), 3);
    EXPECT_TRUE(consistent(*x));
}

TEST_F(GroupOperators, ARandomFillPlacesEveryObject)
{
    objects(40, 0, 5);
    sumindi* x = make();
    // Cleared first so that the check below can tell that the fill itself marks the individual for
    // evaluation.
    x->evalmask = 0;
    x->randomfill();
    EXPECT_TRUE(unassigned(*x).empty());
    // With the base hooks a new group opens only when there is none to join.
    EXPECT_EQ(x->nbrgroups, 1u);
    EXPECT_NE(x->evalmask, 0);
    EXPECT_TRUE(x->statsmatch());
    EXPECT_TRUE(consistent(*x));
}

// The weighted overload of randomgrp() returns an entry of the object array, not a group number.
// It changes both arrays, so a caller can draw repeatedly without getting the same entry twice,
// provided it lowers the count by one each time.
TEST_F(GroupOperators, WeightedChoiceRemovesTheChosenEntry)
{
    objects(1);
    sumindi* x = make();
    uint32_t objs[] = {10, 11, 12};
    // Only an entry with a positive weight can be drawn, which makes the result certain whatever
    // the seed.
    float weights[] = {0, 0, 1};
    EXPECT_EQ(x->randomgrp(3, objs, weights), 12);
    uint32_t objs2[] = {10, 11, 12};
    float weights2[] = {1, 0, 0};
    EXPECT_EQ(x->randomgrp(3, objs2, weights2), 10);
    // The last entry, object 12 with weight 0, has moved into the slot of the chosen object 10,
    // and its weight has moved along with it.
    EXPECT_EQ(objs2[0], 12u);
    EXPECT_EQ(weights2[0], 0.0f);
    EXPECT_EQ(x->randomgrp(0, objs2, weights2), -1);
    // Over many draws the choice follows the weights.
    int hits[3] = {};
    for (int i = 0; i < 3000; ++i) {
        // Both arrays are rebuilt for each draw because the call alters them. The objects equal
        // their positions, so the result can index hits directly.
        uint32_t o[] = {0, 1, 2};
        float w[] = {1, 2, 3};
        ++hits[x->randomgrp(3, o, w)];
    }
    // The weights sum to 6, so 3000 draws should give about 3000 * 1 / 6 = 500 for the first entry
    // and 3000 * 3 / 6 = 1500 for the last. The tolerances are more than five standard deviations
    // wide.
    EXPECT_NEAR(hits[0], 500, 120);
    EXPECT_NEAR(hits[2], 1500, 150);
}

// With no other group to take the members, all seven objects must end up together again, yet the
// individual still has to be marked for evaluation.
TEST_F(GroupOperators, MutatingASingleGroupLeavesOneGroup)
{
    objects(7);
    sumindi* x = make({{0, 1, 2, 3, 4, 5, 6}});
    x->evalmask = 0;
    x->mutate();
    EXPECT_EQ(x->nbrgroups, 1u);
    EXPECT_EQ(x->groupat(0).grpsize, 7u);
    EXPECT_NE(x->evalmask, 0);
    EXPECT_TRUE(x->statsmatch());
    EXPECT_TRUE(consistent(*x));
}

TEST_F(GroupOperators, TheEliminationSpreadsOneGroupOverTheOthers)
{
    objects(12);
    sumindi* x = make({{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}});
    // The copy needs an individual already sized for the instance, hence make() before the
    // assignment. It preserves the partition that mutate() is about to change.
    sumindi* before = make();
    *before = *x;
    x->mutate();
    // One of the four groups is dissolved and its three objects join the remaining groups, so no
    // object may be left in the phantom.
    EXPECT_EQ(x->nbrgroups, 3u);
    EXPECT_TRUE(unassigned(*x).empty());
    EXPECT_FALSE(*x == *before);
    EXPECT_TRUE(x->statsmatch());
    EXPECT_TRUE(consistent(*x));
}

// The list as letters A, B, ... by the lowest object of each group.
std::string letters(const groupoide& x)
{
    // Uses the first stored member of each group, which is also the lowest here because the tests
    // that call this build groups of one object.
    std::string s;
    for (const auto& g : groupsof(x))
        s += char('A' + g[0]);
    return s;
}

TEST_F(GroupOperators, SegmentInversionExamples)
{
    objects(5);
    sumindi* x = make({{0}, {1}, {2}, {3}, {4}});
    // Positions 1 to 3 hold B, C, D and are mirrored to D, C, B; the result 1 reports a change.
    EXPECT_EQ(x->groupsegmentinvert(1, 3), 1u);
    EXPECT_EQ(letters(*x), "ADCBE");
    fill(x, {{0}, {1}, {2}, {3}, {4}});
    // A start behind the end wraps around: positions 3, 4, 0 hold D, E, A and receive A, E, D, so
    // E in the middle stays put.
    EXPECT_EQ(x->groupsegmentinvert(3, 0), 1u);
    EXPECT_EQ(letters(*x), "DBCAE");
    // A segment of one group returns 0. A position equal to the group count is out of range on
    // either side and returns 8, with the list untouched in all three calls.
    EXPECT_EQ(x->groupsegmentinvert(2, 2), 0u);
    EXPECT_EQ(x->groupsegmentinvert(5, 1), 8u);
    EXPECT_EQ(x->groupsegmentinvert(1, 5), 8u);
    EXPECT_EQ(letters(*x), "DBCAE");
}

TEST_F(GroupOperators, SegmentInversionReversesTheCircularSegmentInPlace)
{
    for (uint32_t n = 2; n <= 7; ++n)
        for (uint32_t a = 0; a < n; ++a)
            for (uint32_t b = 0; b < n; ++b) {
                // One object more than groups, so the phantom is never empty while the list is
                // being reordered.
                objects(n + 1);
                grouping g;
                for (uint32_t i = 0; i < n; ++i)
                    g.push_back({i});
                sumindi* x = make(g);
                std::string expected = letters(*x);
                std::vector<uint32_t> positions;
                // Walks from a to b modulo n and tests for the end only after storing the
                // position, so a == b gives one position and not a full circle. For n = 5, a = 3,
                // b = 0 it collects 3, 4, 0.
                for (uint32_t p = a;; p = (p + 1) % n) {
                    positions.push_back(p);
                    if (p == b)
                        break;
                }
                const std::string old = expected;
                // Reads from the unchanged copy, since mirroring within one string would overwrite
                // letters still needed.
                for (size_t i = 0; i < positions.size(); ++i)
                    expected[positions[i]] = old[positions[positions.size() - 1 - i]];
                x->groupsegmentinvert(a, b);
                EXPECT_EQ(letters(*x), expected) << n << " " << a << " " << b;
                EXPECT_TRUE(consistent(*x));
            }
}

TEST_F(GroupOperators, InversionChangesOnlyTheListOrder)
{
    objects(10);
    sumindi* x = make({{0, 1}, {2}, {3, 4, 5}, {6}, {7, 8}});
    sumindi* before = make();
    *before = *x;
    // Neither equality nor the hash may depend on the list order, and evalmask must stay 0 because
    // the partition, and so its evaluation, is unchanged.
    const uint32_t h = x->rehash();
    x->evalmask = 0;
    for (int i = 0; i < 20; ++i)
        x->invert();
    EXPECT_TRUE(*x == *before);
    EXPECT_EQ(x->rehash(), h);
    EXPECT_EQ(x->evalmask, 0);
    EXPECT_TRUE(consistent(*x));
}

TEST_F(GroupOperators, SearchFindsTheGroupOfAMarkedSet)
{
    objects(6);
    sumindi* x = make({{0, 3}, {1, 2}, {4}});
    std::vector<uint8_t> marks(6, 0);
    marks[1] = marks[2] = 1;
    // A match needs both the count and the marks to fit one group exactly; a count of 3 with two
    // marks finds nothing, and neither does {1, 2, 4}, which spans two groups.
    EXPECT_EQ(x->gsearch(2, marks.data()), &x->groupat(1));
    EXPECT_EQ(x->gsearch(3, marks.data()), nullptr);
    marks[4] = 1;
    EXPECT_EQ(x->gsearch(3, marks.data()), nullptr);
    std::fill(marks.begin(), marks.end(), 0);
    marks[5] = 1;  // unassigned
    EXPECT_EQ(x->gsearch(1, marks.data()), nullptr);
    std::fill(marks.begin(), marks.end(), 0);
    EXPECT_EQ(x->gsearch(0, marks.data()), nullptr);
}

TEST_F(GroupOperators, LabelsPerObject)
{
    objects(7);
    sumindi* a = make({{4, 2}, {0, 5}, {6}});
    sumindi* b = make({{6}, {5, 0}, {2, 4}});
    std::vector<uint32_t> la(7), lb(7);
    a->canonize(la.data());
    b->canonize(lb.data());
    // canonize() numbers the groups in the order their first object appears. Object 0 gives {0, 5}
    // label 0, the unassigned 1 and 3 share label 1, {2, 4} gets 2 and {6} gets 3, so the order of
    // groups and members in the list does not matter.
    EXPECT_EQ(la, (std::vector<uint32_t>{0, 1, 2, 1, 2, 0, 3}));
    EXPECT_EQ(la, lb);
    a->objs2contidxs(la.data());
    // Here the labels are list positions, so {4, 2} is 0, and the unassigned objects share the
    // value 7.
    EXPECT_EQ(la, (std::vector<uint32_t>{1, 7, 0, 7, 0, 1, 2}));
    a->objs2contidxsph(la.data());
    // This variant gives each unassigned object a label of its own behind the three groups: object
    // 1 gets 3 and object 3 gets 4.
    EXPECT_EQ(la, (std::vector<uint32_t>{1, 3, 0, 4, 0, 1, 2}));
    for (uint32_t o = 0; o < 7; ++o)
        EXPECT_EQ(*a->obj2address(o), o);
}

} // namespace

// ---- Operators that read the population ------------------------------------------

namespace {

class GroupPopulation : public GroupFixture {
protected:
    GroupPopulation()
    {
        populationsizetouse = 0;
        threadconfiggiven = 0;
        threadconfigtouse = 0;
        TRACEMEGABYTESIZE = 20;
    }
    ~GroupPopulation() override
    {
        // This destructor runs before that of GroupFixture, so the population goes while the
        // instance it is attached to still exists. Both pointers are null if build() never ran.
        delete pop;
        if (proto)
            proto->cleanit();
    }

    // A population of four members over n objects, each bound to the master
    // thread; the noisy order is the member order.
    void build(uint32_t n)
    {
        objects(n);
        proto = new sumindi;
        pop = new population(*proto, 4, 0, 1);
        pop->attachinstance(inst);
        ASSERT_TRUE(pop->describeall(false, "aux"));
        ASSERT_TRUE(pop->makemasterthreaddata());
        for (uint32_t i = 0; i < pop->popsize; ++i)
            pop->bindtomaster(pop->indis[i]);
        // Fixed after the thread data exists, so that draws from the master thread's seed repeat
        // from run to run.
        ThreadSeedArray[0] = 2024;
    }
    sumindi* member(uint32_t i) { return static_cast<sumindi*>(pop->indis[i]); }

    sumindi* proto = nullptr;
    population* pop = nullptr;
};

TEST_F(GroupPopulation, ReinsertionCopiesWholeGroupsOfTheBetterHalf)
{
    build(8);
    fill(member(0), {{4, 5}, {6, 7}, {0, 1, 2, 3}});
    fill(member(1), {{4, 5, 6}, {7}, {0, 1, 2, 3}});
    fill(member(3), {{0, 1, 2, 3}});
    // Cleared so that the value checked later is the credit from this one call.
    member(0)->offspring = member(1)->offspring = 0;
    // The result counts the objects still unassigned. Either donor can supply 4 to 7 completely
    // with two groups, while its {0, 1, 2, 3} collides with objects already placed.
    EXPECT_EQ(member(3)->popreinsert(), 0u);
    const grouping g = groupsof(*member(3));
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g.back(), (std::vector<uint32_t>{0, 1, 2, 3}));
    // The group sizes reveal the donor: member 0 gives two groups of two, member 1 gives groups of
    // three and one.
    const bool from0 = g[0].size() == 2;
    sumindi* donor = member(from0 ? 0 : 1);
    // Two groups were copied, and three is the group count of the donor and of the result alike.
    EXPECT_FLOAT_EQ(donor->offspring, 2.0f / 3.0f);
    for (uint32_t p = 0; p < 2; ++p) {
        EXPECT_FALSE(member(3)->groupat(p).injected);
        EXPECT_FALSE(member(3)->groupat(p).damaged);
    }
    EXPECT_TRUE(member(3)->statsmatch());
    EXPECT_TRUE(consistent(*member(3)));
}

TEST_F(GroupPopulation, ReinsertionSkipsRefusedGroupsAndStopsWithoutDonors)
{
    build(8);
    fill(member(0), {{4, 5}, {6, 7}, {0, 1, 2, 3}});
    fill(member(1), {{4, 5, 6, 7}, {0, 1, 2, 3}});
    fill(member(3), {{0, 1, 2, 3}});
    // Every donor group that would fit is refused by number. The remaining {0, 1, 2, 3} overlaps
    // the receiver, so objects 4 to 7 stay unassigned and no donor earns credit.
    suminfo::refusereinsert = {member(0)->groupat(0).grpnumber, member(0)->groupat(1).grpnumber,
                               member(1)->groupat(0).grpnumber};
    member(0)->offspring = member(1)->offspring = 0;
    EXPECT_EQ(member(3)->popreinsert(), 4u);
    EXPECT_EQ(groupsof(*member(3)), (grouping{{0, 1, 2, 3}}));
    EXPECT_EQ(member(0)->offspring, 0.0f);
    EXPECT_EQ(member(1)->offspring, 0.0f);
    EXPECT_TRUE(consistent(*member(3)));
}

TEST_F(GroupPopulation, PopulationSearchLooksAtTheOtherMembers)
{
    build(8);
    fill(member(0), {{4, 5, 6}, {0, 1, 2, 3, 7}});
    fill(member(1), {{0, 1}, {4, 5}, {2, 3, 6, 7}});
    fill(member(2), {{4, 5}});
    fill(member(3), {{4, 5}, {0, 1, 2, 3, 6, 7}});
    std::vector<uint8_t> marks(8, 0);
    marks[4] = marks[5] = 1;
    // The caller's own {4, 5} is passed over. Members 1 and 2 both hold the set, and the earlier
    // one in the order is returned.
    EXPECT_EQ(member(3)->gpopsearch(2, marks.data()), &member(1)->groupat(1));
    EXPECT_EQ(member(3)->gsearch(2, marks.data()), &member(3)->groupat(0));
    marks[6] = 1;
    EXPECT_EQ(member(3)->gpopsearch(3, marks.data()), &member(0)->groupat(0));
    // The unassigned objects count as a group here.
    std::vector<uint8_t> rest(8, 1);
    rest[4] = rest[5] = 0;
    // The caller's own second group has these six members but is not searched, so the match is the
    // phantom of member 2, which holds everything except 4 and 5.
    EXPECT_EQ(member(3)->gpopsearch(6, rest.data()), &member(2)->phantom());
}

} // namespace
