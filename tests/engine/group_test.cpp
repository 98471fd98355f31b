// Groups: moving objects between groups, opening and closing groups, the
// statistics hooks, list moves and the member-set hash.
#include "groupsupport.h"

namespace {

class Groups : public GroupFixture {};

// A put into the object's own group returns 0 and leaves order and position alone, yet both hooks
// still run, with the same group named as source and target.
TEST_F(Groups, PuttingAnObjectIntoItsOwnGroupChangesNothing)
{
    objects(6);
    sumindi* x = make({{0, 1}, {2, 3}});
    const grouping before = groupsof(*x);
    // Recording starts only after the groups are built, so the exact list compared below holds
    // nothing from the setup.
    suminfo::recording = true;
    const uint32_t g = x->objgroup[1];
    EXPECT_EQ(x->grouptab[g].put(1), 0u);
    EXPECT_EQ(groupsof(*x), before);
    EXPECT_EQ(x->objpos[1], 1u);
    const std::string self = "G" + std::to_string(g);
    EXPECT_EQ(suminfo::calls, (std::vector<std::string>{"preput " + self + " 1", "putupdate " + self + " 1 from " + self}));
    EXPECT_TRUE(consistent(*x));
}

// Each case: the starting groups, the object, where it goes (a list position,
// or -1 for the next free group, -2 for the phantom group), the flags and
// the groups afterwards in list order, then the unassigned objects.
struct MoveCase {
    const char* name;
    grouping start;
    uint32_t obj;
    int target;
    // In these cases 1 means the object was unassigned before, 2 that its old group lost its last
    // object and closed, and 4 that the target was empty and had to be opened. The values add up:
    // an only object put into the next free group gives 2 + 4.
    uint32_t flags;
    grouping after;
    std::vector<uint32_t> phantom;
};

class GroupMoves : public GroupFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(GroupMoves, MoveObjectsAndKeepTheTablesConsistent)
{
    const MoveCase& c = GetParam();
    objects(6);
    sumindi* x = make(c.start);
    // The target is looked up before the put because positions shift when a group closes. In
    // OnlyObjectIntoAnotherGroup the target {1, 2} stands at position 1, and at position 0 once
    // {0} is gone.
    group* target = c.target == -1   ? x->nextfreegroup()
                    : c.target == -2 ? &x->phantom()
                                     : &x->groupat(uint32_t(c.target));
    EXPECT_EQ(target->put(c.obj), c.flags);
    EXPECT_EQ(groupsof(*x), c.after);
    EXPECT_EQ(unassigned(*x), c.phantom);
    EXPECT_TRUE(consistent(*x));
    EXPECT_TRUE(x->statsmatch());
}

// A moved object goes to the end of its new slice, the phantom's included: 0 put into {1, 2} gives
// {1, 2, 0}, and 0 put into the phantom {3, 4, 5} gives {3, 4, 5, 0}. The objects left behind keep
// their order.
INSTANTIATE_TEST_SUITE_P(
    Table, GroupMoves,
    ::testing::Values(
        MoveCase{"UnassignedIntoTheNextFreeGroup", {{0, 1}}, 4, -1, 1 + 4, {{0, 1}, {4}}, {2, 3, 5}},
        MoveCase{"UnassignedIntoAUsedGroup", {{0, 1}, {2}}, 5, 0, 1, {{0, 1, 5}, {2}}, {3, 4}},
        MoveCase{"OnlyObjectIntoAnotherGroup", {{0}, {1, 2}, {3}}, 0, 1, 2, {{1, 2, 0}, {3}}, {4, 5}},
        MoveCase{"OnlyObjectIntoTheNextFreeGroup", {{0}, {1, 2}}, 0, -1, 2 + 4, {{1, 2}, {0}}, {3, 4, 5}},
        MoveCase{"LastObjectOfTheListToTheFront", {{0, 1}, {2}, {3, 4}}, 3, 0, 0, {{0, 1, 3}, {2}, {4}}, {5}},
        MoveCase{"MiddleObjectBackward", {{0, 1, 2}, {3}}, 1, 1, 0, {{0, 2}, {3, 1}}, {4, 5}},
        MoveCase{"IntoThePhantomGroup", {{0, 1}, {2}}, 0, -2, 0, {{1}, {2}}, {3, 4, 5, 0}},
        MoveCase{"LastObjectIntoThePhantomGroup", {{0, 1}, {2}}, 2, -2, 2, {{0, 1}}, {3, 4, 5, 2}},
        MoveCase{"AllPlacedFromTheLastGroup", {{0, 1, 2}, {3, 4, 5}}, 5, 0, 0, {{0, 1, 2, 5}, {3, 4}}, {}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(Groups, TheEmptiedGroupBecomesTheNextFreeGroup)
{
    objects(6);
    sumindi* x = make({{0}, {1, 2}, {3}});
    // The number must be read before the put; afterwards objgroup[0] names the target group.
    const uint32_t g = x->objgroup[0];
    suminfo::recording = true;
    x->groupat(1).put(0);
    EXPECT_EQ(x->nextfreegroup(), &x->grouptab[g]);
    EXPECT_EQ(x->nbrgroups, 2u);
    EXPECT_TRUE(x->grouptab[g].damaged);
    EXPECT_EQ(x->grouptab[g].slice, nullptr);
    // The emptied group hears of it instead of the removal.
    EXPECT_EQ(suminfo::calls.at(1), "emptyupdate G" + std::to_string(g));
}

// With four fixed slots and one used group, position 1 is the next free group and position 3 is
// out of turn. The put still works and returns the usual flags, but leaves messages in the log.
TEST_F(Groups, OpeningAnEmptyGroupOutOfTurnIsReportedAndDone)
{
    objects(5, 4);
    sumindi* x = make({{0, 1}});
    group& late = x->groupat(3);  // a free group, not the next one
    EXPECT_EQ(late.put(2), 1u + 4u);
    const std::string n = std::to_string(late.grpnumber);
    EXPECT_NE(host.log.find("Creating suboptimal group " + n + ".\n"), std::string::npos);
    EXPECT_NE(host.log.find("RawCreating suboptimal group " + n + ".\n"), std::string::npos);
    EXPECT_EQ(groupsof(*x), (grouping{{0, 1}, {2}}));
    // The opened group moves from position 3 up to 1, so the used groups stay together at the head
    // of the list.
    EXPECT_EQ(late.contsidx(), 1u);
    EXPECT_TRUE(consistent(*x));
}

// Emptying a whole group differs from putting its objects into the phantom one by one: {0, 5}
// lands in front of {4, 6, 7}, not behind it, and the only hook called is one emptyupdate.
TEST_F(Groups, EmptyingTheFirstGroupLeadsThePhantomSlice)
{
    objects(8);
    sumindi* x = make({{0, 5}, {1, 2}, {3}});
    // The numbers are noted first because groupat goes by list position. The remaining groups move
    // up one position but keep their numbers.
    const uint32_t g0 = x->groupat(0).grpnumber, g1 = x->groupat(1).grpnumber, g2 = x->groupat(2).grpnumber;
    suminfo::recording = true;
    x->groupat(0).emptyit();
    EXPECT_EQ(groupsof(*x), (grouping{{1, 2}, {3}}));
    EXPECT_EQ(x->groupat(0).grpnumber, g1);
    EXPECT_EQ(x->groupat(1).grpnumber, g2);
    EXPECT_EQ(unassigned(*x), (std::vector<uint32_t>{0, 5, 4, 6, 7}));
    EXPECT_EQ(x->nextfreegroup()->grpnumber, g0);
    EXPECT_EQ(suminfo::calls, std::vector<std::string>{"emptyupdate G" + std::to_string(g0)});
    EXPECT_TRUE(consistent(*x));
}

// contmove returns 1 for a move, 0 when the group already stands there and 8 when it refuses. With
// four used groups the valid targets are 0 to 3, so 4 is refused, and so is moving a free group.
TEST_F(Groups, ListMovesKeepEachSlice)
{
    objects(9);
    sumindi* x = make({{0, 1}, {2}, {3, 4, 5}, {6}});
    EXPECT_EQ(x->groupat(0).contmove(x->nbrgroups), 8u);
    EXPECT_EQ(x->groupat(1).contmove(1), 0u);
    EXPECT_EQ(x->nextfreegroup()->contmove(0), 8u);
    // Moving {0, 1} from position 0 to 2 shifts the two groups between one place forward; the
    // later move from 3 to 0 shifts three groups back.
    EXPECT_EQ(x->groupat(0).contmove(2), 1u);
    EXPECT_EQ(groupsof(*x), (grouping{{2}, {3, 4, 5}, {0, 1}, {6}}));
    EXPECT_TRUE(consistent(*x));
    EXPECT_EQ(x->groupat(3).contmove(0), 1u);
    EXPECT_EQ(groupsof(*x), (grouping{{6}, {2}, {3, 4, 5}, {0, 1}}));
    EXPECT_TRUE(consistent(*x));
}

// The swallowed objects are appended in their slice order and the emptied group leaves the list. A
// group given its own contents stays as it is.
TEST_F(Groups, SwallowingTakesEveryObjectInItsOrder)
{
    objects(6);
    sumindi* x = make({{0}, {1, 2, 3}, {4}});
    x->groupat(0).swallow(x->groupat(1).contents);
    EXPECT_EQ(groupsof(*x), (grouping{{0, 1, 2, 3}, {4}}));
    x->groupat(0).swallow(x->groupat(0).contents);
    EXPECT_EQ(groupsof(*x), (grouping{{0, 1, 2, 3}, {4}}));
    EXPECT_TRUE(x->statsmatch());
    EXPECT_TRUE(consistent(*x));
}

TEST_F(Groups, SortingASliceRenumbersThePositions)
{
    objects(6);
    sumindi* x = make({{4, 0, 5, 2}});
    x->groupat(0).sortit(group::objnrdescend);
    EXPECT_EQ(groupsof(*x), (grouping{{5, 4, 2, 0}}));
    x->groupat(0).sortit(group::objnrascend);
    EXPECT_EQ(groupsof(*x), (grouping{{0, 2, 4, 5}}));
    EXPECT_TRUE(consistent(*x));
}

TEST_F(Groups, ObjectComparatorsAreThreeWay)
{
    EXPECT_EQ(group::objnrascend(3, 1), 1);
    EXPECT_EQ(group::objnrascend(1, 3), -1);
    EXPECT_EQ(group::objnrascend(2, 2), 0);
    EXPECT_EQ(group::objnrdescend(3, 1), -1);
    EXPECT_EQ(group::objnrdescend(2, 2), 0);
}

// The expected hash reads the members in ascending order as digits in base 10, here also the
// object count: {3, 1} gives 1 * 10 + 3 = 13 and {2, 7, 5} gives 257. Neither the order in the
// slice nor the group's number counts.
TEST_F(Groups, TheHashDependsOnlyOnTheMemberSet)
{
    objects(10);
    sumindi* x = make({{3, 1}, {2, 7, 5}});
    sumindi* y = make({{1, 3}, {5, 2, 7}});
    EXPECT_EQ(x->groupat(0).ghash(), 13u);
    EXPECT_EQ(y->groupat(0).ghash(), 13u);
    EXPECT_EQ(x->groupat(1).ghash(), (2u * 10 + 5) * 10 + 7);
    EXPECT_EQ(y->groupat(1).ghash(), x->groupat(1).ghash());
}

} // namespace
