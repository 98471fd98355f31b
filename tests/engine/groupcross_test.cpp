// The grouping crossover: injection of a donor's group segment into a copy
// of the receiver, and a property test of random operator sequences.
#include "groupsupport.h"
#include "support/textfile.h"

#include "engine/rvrandom.h"

#include <unistd.h>

namespace {

class GroupCrossover : public GroupFixture {};

// The donor is the object called; the numbers are the first and last list position of its segment
// and the position in the child where it goes. Here donor group {1, 2} goes to position 2, and {0,
// 1, 2, 3} is marked damaged because it loses 1 and 2.
TEST_F(GroupCrossover, ASegmentOfOneGroupInjectsExactlyThatGroup)
{
    objects(9);
    sumindi* donor = make({{0, 4}, {1, 2}, {3, 5, 6}});
    sumindi* receiver = make({{0, 1, 2, 3}, {4, 5}, {6, 7, 8}});
    sumindi* child = make();
    donor->onechild(*receiver, *child, 1, 1, 2);
    EXPECT_EQ(groupsof(*child), (grouping{{0, 3}, {4, 5}, {1, 2}, {6, 7, 8}}));
    EXPECT_TRUE(child->groupat(2).injected);
    EXPECT_FALSE(child->groupat(2).damaged);
    EXPECT_TRUE(child->groupat(0).damaged);
    EXPECT_EQ(sumindi::postcrosses, 1);
    EXPECT_NE(child->evalmask, 0);
    EXPECT_TRUE(child->statsmatch());
    EXPECT_TRUE(consistent(*child));
    // The receiver is only read.
    EXPECT_EQ(groupsof(*receiver), (grouping{{0, 1, 2, 3}, {4, 5}, {6, 7, 8}}));
}

// A first position greater than the last runs over the end of the donor's list: 3 to 0 means {4,
// 5} and then {0, 1}. Both are placed from position 1 on, and the receiver's large group shrinks
// to {2, 3}.
TEST_F(GroupCrossover, AWrappingSegmentKeepsTheDonorsOrder)
{
    objects(8);
    sumindi* donor = make({{0, 1}, {2}, {3}, {4, 5}});
    sumindi* receiver = make({{6, 7}, {0, 1, 2, 3, 4, 5}});
    sumindi* child = make();
    donor->onechild(*receiver, *child, 3, 0, 1);
    EXPECT_EQ(groupsof(*child), (grouping{{6, 7}, {4, 5}, {0, 1}, {2, 3}}));
    EXPECT_TRUE(consistent(*child));
}

// The injected {2, 3, 4} takes every object of the receiver's equal group, which drops out, so the
// child still has three groups. {0, 1, 6} loses nothing and must not be marked damaged.
TEST_F(GroupCrossover, GroupsEqualToTheReceiversComeBackIntact)
{
    objects(7);
    sumindi* donor = make({{0, 1}, {2, 3, 4}});
    sumindi* receiver = make({{5}, {2, 3, 4}, {0, 1, 6}});
    sumindi* child = make();
    donor->onechild(*receiver, *child, 1, 1, 0);
    EXPECT_EQ(groupsof(*child), (grouping{{2, 3, 4}, {5}, {0, 1, 6}}));
    EXPECT_TRUE(child->groupat(0).injected);
    EXPECT_FALSE(child->groupat(2).damaged);
    EXPECT_TRUE(child->statsmatch());
    EXPECT_TRUE(consistent(*child));
}

TEST_F(GroupCrossover, RefusedDonorGroupsAreSkipped)
{
    objects(8);
    sumindi* donor = make({{0, 1}, {2, 3}, {4, 5}});
    sumindi* receiver = make({{0, 2, 4, 6}, {1, 3, 5, 7}});
    sumindi* child = make();
    suminfo::refusecross = {donor->groupat(1).grpnumber};
    donor->onechild(*receiver, *child, 0, 2, 0);
    const grouping g = groupsof(*child);
    // {0, 1} and {4, 5} are injected, while the refused {2, 3} leaves 2 and 3 where the receiver
    // had them. The remains {2, 6} and {3, 7} make four groups in all.
    EXPECT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0], (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(g[1], (std::vector<uint32_t>{4, 5}));
    EXPECT_TRUE(consistent(*child));
    // All refused: the child is the receiver, with the refused groups damaged.
    suminfo::refusecross = {0, 1, 2};
    worklines.clear();
    // The child still holds the first result, so this also shows that onechild starts again from
    // the receiver.
    donor->onechild(*receiver, *child, 0, 2, 0);
    EXPECT_NE(worklines.find("No inject"), std::string::npos);
    EXPECT_EQ(groupsof(*child), groupsof(*receiver));
    EXPECT_TRUE(child->groupat(0).damaged);
}

// Each child must come out with the member order of its own parent, c1 that of p1 and c2 that of
// p2, although both parents hold the same set.
TEST_F(GroupCrossover, SingleGroupParentsGiveSingleGroupChildren)
{
    objects(6);
    sumindi* p1 = make({{5, 4, 3, 2, 1, 0}});
    sumindi* p2 = make({{0, 1, 2, 3, 4, 5}});
    sumindi* c1 = make();
    sumindi* c2 = make();
    p1->crossover(*p2, *c1, *c2);
    for (sumindi* c : {c1, c2}) {
        EXPECT_EQ(c->nbrgroups, 1u);
        EXPECT_EQ(c->groupat(0).grpsize, 6u);
        EXPECT_TRUE(consistent(*c));
    }
    EXPECT_EQ(groupsof(*c1), (grouping{{5, 4, 3, 2, 1, 0}}));
    EXPECT_EQ(groupsof(*c2), (grouping{{0, 1, 2, 3, 4, 5}}));
}

TEST_F(GroupCrossover, ChildrenDependOnlyOnTheSeed)
{
    objects(30, 0, 6);
    sumindi* p1 = make();
    sumindi* p2 = make();
    fill(p1, {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15}, {16, 17, 18, 19}, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29}});
    fill(p2, {{0, 5, 10, 15, 20, 25}, {1, 6, 11, 16, 21, 26}, {2, 7, 12, 17, 22, 27}, {3, 8, 13, 18, 23, 28, 4, 9, 14, 19, 24, 29}});
    sumindi* c[4] = {make(), make(), make(), make()};
    seedvalue = 4242;
    p1->crossover(*p2, *c[0], *c[1]);
    // The seed is set back because the first crossover may have moved it on; otherwise the second
    // pair would start from another state.
    seedvalue = 4242;
    p1->crossover(*p2, *c[2], *c[3]);
    EXPECT_EQ(groupsof(*c[0]), groupsof(*c[2]));
    EXPECT_EQ(groupsof(*c[1]), groupsof(*c[3]));
    // Both parents place all 30 objects, so a child with an unassigned object has lost one on the
    // way.
    for (sumindi* x : c) {
        EXPECT_TRUE(consistent(*x));
        EXPECT_TRUE(x->statsmatch());
        EXPECT_TRUE(unassigned(*x).empty());
    }
}

// A stop requested beforehand must take effect before the crossover draws a random number or
// writes to a child, hence the check that the seed is unchanged.
TEST_F(GroupCrossover, AFastStopLeavesTheChildrenAlone)
{
    objects(4);
    sumindi* p1 = make({{0, 1}, {2, 3}});
    sumindi* p2 = make({{0, 2}, {1, 3}});
    sumindi* c1 = make({{0, 1, 2, 3}});
    sumindi* c2 = make({{0, 1, 2, 3}});
    const uint32_t before = seedvalue;
    faststoprequested = 1;
    p1->crossover(*p2, *c1, *c2);
    // The flag is global and has to be cleared, or later crossovers in the same run would stop
    // too.
    faststoprequested = 0;
    EXPECT_EQ(seedvalue, before);
    EXPECT_EQ(groupsof(*c1), (grouping{{0, 1, 2, 3}}));
}

// ---- Property: the tables stay consistent under any operator sequence ----------

class GroupProperty : public GroupFixture, public ::testing::WithParamInterface<uint32_t> {};

// Four individuals go through 300 random steps, and after every step the tables, the statistics,
// equality and the hash are checked. All choices derive from the parameter, so a failing seed can
// be run again.
TEST_P(GroupProperty, RandomOperatorsKeepEveryInvariant)
{
    uint32_t r = GetParam() * 2654435761u + 12345u;
    const uint32_t n = 1 + rvrandom(r, 40);
    const unsigned limits = rvrandom(r, 3);
    // At most one of the two limits is drawn, so the order in which the arguments are evaluated
    // cannot change the sequence. With limits 0 neither applies.
    objects(n, limits == 1 ? 1 + rvrandom(r, n) : 0, limits == 2 ? 1 + rvrandom(r, n) : 0);
    // The operators that draw from seedvalue, rather than from r, are made repeatable as well.
    seedvalue = rvdraw(r);
    constexpr int count = 4;
    sumindi* x[count];
    for (sumindi*& p : x) {
        p = make();
        p->randomfill();
    }
    sumindi* s1 = make();
    sumindi* s2 = make();
    for (int step = 0; step < 300; ++step) {
        sumindi& a = *x[rvrandom(r, count)];
        sumindi& b = *x[rvrandom(r, count)];
        // a and b may be the same individual; the operators that need two different ones test this
        // flag and otherwise do nothing.
        const bool two = &a != &b;
        const uint32_t op = rvrandom(r, 15);
        const uint32_t obj = rvrandom(r, n);
        switch (op) {
        case 0:  // into any group, free ones and the phantom included
            // The random number stays below its bound, so the + 1 is what lets index groupslots,
            // the phantom, come up.
            a.grouptab[rvrandom(r, a.groupslots + 1)].put(obj);
            break;
        case 1:
            // A negative result means that no group was found for the object, and it must not be
            // used as an index.
            if (const int g = a.randomgroup4obj(obj); g >= 0)
                a.grouptab[g].put(obj);
            break;
        case 2:
            a.groupat(rvrandom(r, a.groupslots + 1)).emptyit();
            break;
        case 3:
            // Without a used group there is nothing to move. The target may equal nbrgroups, one
            // past the last valid position, so refused moves are covered too.
            if (a.nbrgroups)
                a.groupat(rvrandom(r, a.nbrgroups)).contmove(rvrandom(r, a.nbrgroups + 1));
            break;
        case 4:
            a.groupsegmentinvert(rvrandom(r, a.nbrgroups + 1), rvrandom(r, a.nbrgroups + 1));
            break;
        case 5:
            a.mutate();
            break;
        case 6:
            a.randomfill();
            break;
        case 7:
            // The children are built in the scratch individuals because both parents are still
            // being read; only then do they replace a and b.
            if (two) {
                a.crossover(b, *s1, *s2);
                a = *s1;
                b = *s2;
            }
            break;
        case 8:
            // The donor b needs at least one group to have a segment. The insert position can
            // reach a.nbrgroups + 1, beyond the end of the receiver's list.
            if (two && b.nbrgroups) {
                b.onechild(a, *s1, rvrandom(r, b.nbrgroups), rvrandom(r, b.nbrgroups), rvrandom(r, a.nbrgroups + 2));
                a = *s1;
            }
            break;
        case 9:
            a.gsort(rvrandom(r, 2) ? groupoide::gsortgsizeup : groupoide::gsortgsizedn, *s1, nullptr);
            break;
        case 10:
            if (two)
                a = b;
            break;
        case 11:
            // The swallowed group is drawn from positions 1 to nbrgroups - 1, so it is never group
            // 0 itself, and at least two groups are needed.
            if (a.nbrgroups > 1)
                a.groupat(0).swallow(a.groupat(1 + rvrandom(r, a.nbrgroups - 1)).contents);
            break;
        case 12:
            a.groupat(rvrandom(r, a.groupslots + 1)).sortit(rvrandom(r, 2) ? group::objnrascend : group::objnrdescend);
            break;
        case 13:
            a.greset();
            break;
        case 14: {  // a snapshot round trip
            FILE* f = kvtest::scratchstream();
            ASSERT_TRUE(a.savetodisk(fileno(f)));
            lseek(fileno(f), 0, SEEK_SET);
            ASSERT_TRUE(s1->loadfmdisk(fileno(f)));
            fclose(f);
            // Equality ignores group numbers and list order, so the groups are compared once more
            // in list order.
            ASSERT_TRUE(*s1 == a);
            ASSERT_EQ(groupsof(*s1), groupsof(a));
            break;
        }
        }
        // The scratch individuals are checked as well, since several operators write to them.
        for (sumindi* p : {x[0], x[1], x[2], x[3], s1, s2}) {
            const char* why = nullptr;
            ASSERT_TRUE(p->checkgroups(&why)) << "step " << step << " op " << op << ": " << why;
        }
        for (sumindi* p : x)
            ASSERT_TRUE(p->statsmatch()) << "step " << step << " op " << op;
        // Equality agrees with the canonical labels and the unassigned
        // objects, and equal groupings hash alike.
        std::vector<uint32_t> la(n), lb(n);
        a.canonize(la.data());
        b.canonize(lb.data());
        bool same = a.nbrgroups == b.nbrgroups && la == lb;
        // An object is unassigned when its group is number groupslots. The two slot counts are
        // each used with their own individual.
        for (uint32_t o = 0; o < n; ++o)
            same = same && (a.objgroup[o] == a.groupslots) == (b.objgroup[o] == b.groupslots);
        // The comparison works both ways: it catches groupings wrongly called equal as well as
        // those wrongly called different.
        ASSERT_EQ(a == b, same) << "step " << step;
        if (same) {
            ASSERT_EQ(a.rehash(), b.rehash());
        }
    }
}

// Range leaves out its end, so the seeds are 1 to 40.
INSTANTIATE_TEST_SUITE_P(Seeds, GroupProperty, ::testing::Range(1u, 41u));

} // namespace
