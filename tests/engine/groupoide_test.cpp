// The grouping individual and its instance: sizing, reset, injection,
// sorting of groups, copy, equality up to renumbering, hash, stamp and
// snapshot records.
#include "groupsupport.h"
#include "support/textfile.h"

#include "engine/rawio.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

class Groupings : public GroupFixture {};

// A fixed count wins over a maximum: 25 objects with 4 and 10 give 4 slots. A limit of 0 means
// none, and a maximum of 5 still gives 15 slots, so it is not itself the slot count.
struct SizingCase {
    uint32_t objects;
    unsigned fixed, max;
    uint32_t slots;
};

class GroupSizing : public GroupFixture, public ::testing::WithParamInterface<SizingCase> {};

TEST_P(GroupSizing, SlotsFollowTheInstanceLimits)
{
    const SizingCase& c = GetParam();
    objects(c.objects, c.fixed, c.max);
    sumindi* x = make();
    EXPECT_EQ(x->groupslots, c.slots);
    EXPECT_EQ(x->nbrobj, c.objects);
    EXPECT_EQ(x->nbrgroups, 0u);
    // A newly sized individual has no used group, so all its objects lie in the phantom.
    EXPECT_EQ(x->phantom().grpsize, c.objects);
    EXPECT_TRUE(consistent(*x));
}

INSTANTIATE_TEST_SUITE_P(Table, GroupSizing,
                         ::testing::Values(SizingCase{25, 0, 10, 25}, SizingCase{25, 0, 5, 15}, SizingCase{25, 4, 0, 4},
                                           SizingCase{25, 4, 10, 4}, SizingCase{25, 0, 0, 25},
                                           // More fixed groups than objects could never be used.
                                           SizingCase{3, 8, 0, 3}, SizingCase{0, 0, 0, 0}));

// Each of the five allocations fails once in turn. The individual then reports no objects, and a
// second attempt on the same one must succeed.
TEST_F(Groupings, ATableThatCannotBeMadeLeavesAnUnusableIndividual)
{
    objects(12, 3);
    for (long failing = 1; failing <= 5; ++failing) {
        sumindi x;
        kv_failalloc_countdown = failing;
        EXPECT_FALSE(x.setinstancedescription(inst));
        // The countdown is switched off again so that the second sizing can allocate.
        kv_failalloc_countdown = 0;
        EXPECT_EQ(x.nbrobj, 0u);
        // The progress is the number of allocations that worked before the failure: when the third
        // fails, it is 2.
        const std::string line = "Can't create indi " + std::to_string(x.ID) + " (progress is " +
                                 std::to_string(failing - 1) + "). Far core is 4294967295, near 65535.\n";
        EXPECT_NE(host.log.find(line), std::string::npos) << line;
        // Sized again, it works.
        EXPECT_TRUE(x.setinstancedescription(inst));
        EXPECT_TRUE(consistent(x));
    }
}

TEST_F(Groupings, EqualUpToRenumberingWithTheSameHash)
{
    objects(3);
    sumindi* a = make({{0, 1}, {2}});
    sumindi* b = make({{2}, {1, 0}});
    sumindi* c = make({{0, 1, 2}});
    // The test only means something if object 2 has different group numbers in a and b, so that
    // equality has to look past the numbering.
    ASSERT_NE(a->objgroup[2], b->objgroup[2]);
    EXPECT_TRUE(*a == *b);
    EXPECT_TRUE(*b == *a);
    EXPECT_EQ(a->rehash(), b->rehash());
    EXPECT_FALSE(*a == *c);
    EXPECT_FALSE(*c == *a);
    EXPECT_NE(a->rehash(), c->rehash());
}

// Both individuals have one group of one object and differ only in which object lies in the
// phantom, so comparing group counts and sizes would not be enough.
TEST_F(Groupings, WhichObjectsAreUnassignedMatters)
{
    objects(2);
    sumindi* a = make({{0}});
    sumindi* b = make({{1}});
    EXPECT_FALSE(*a == *b);
    // Three words are the group count and one group number for each of the two objects.
    alignas(8) uint32_t stamp[3];
    b->setstamp(reinterpret_cast<indistamp*>(stamp));
    EXPECT_FALSE(*a == *reinterpret_cast<indistamp*>(stamp));
}

TEST_F(Groupings, AStampRoundTrip)
{
    objects(10, 0, 4);
    inst->prepareinstance(nullptr, 0);
    // Ten objects need 1 + 10 words, or 44 bytes, and the expected 48 is that rounded up to a
    // multiple of 8.
    EXPECT_EQ(inst->stampsize, 48u);
    sumindi* a = make({{0, 4, 9}, {1, 2}, {3}, {5, 6, 7, 8}});
    sumindi* b = make({{5, 6, 7, 8}, {3}, {9, 0, 4}, {2, 1}});
    sumindi* c = make({{0, 4, 9}, {1, 2, 3}, {5, 6, 7, 8}});
    alignas(8) uint32_t stamp[11];
    // The stamp stores the raw group numbers of a, so the match with b below, whose groups are
    // numbered otherwise, shows that the comparison with a stamp also works up to renumbering. c
    // differs because it joins {1, 2} and {3}.
    EXPECT_EQ(a->setstamp(reinterpret_cast<indistamp*>(stamp)), 1u);
    EXPECT_EQ(stamp[0], 4u);
    for (uint32_t o = 0; o < 10; ++o)
        EXPECT_EQ(stamp[1 + o], a->objgroup[o]);
    const indistamp& s = *reinterpret_cast<indistamp*>(stamp);
    EXPECT_TRUE(*a == s);
    EXPECT_TRUE(*b == s);
    EXPECT_FALSE(*c == s);
}

// Five objects give five slots, so five calls mean that the free groups are told as well and the
// phantom is not. The phantom comes out in ascending order, whatever the groups held before.
TEST_F(Groupings, AResetLeavesEveryObjectUnassignedInOrder)
{
    objects(5);
    sumindi* x = make({{3, 1}, {4}});
    suminfo::recording = true;
    x->greset();
    EXPECT_EQ(x->nbrgroups, 0u);
    EXPECT_EQ(unassigned(*x), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(suminfo::calls.size(), 5u);  // every ordinary group is told
    EXPECT_TRUE(consistent(*x));
    host.log.clear();
    x->printgroups();
    EXPECT_EQ(host.log, "0 groups:  G5(Phantom): 0 1 2 3 4\n");
}

TEST_F(Groupings, TextOutputsListTheGroupsInListOrder)
{
    objects(5);
    sumindi* x = make({{3, 1}, {4}});
    // The move makes list position and group number differ, so the text must show both correctly:
    // G0 is the position and id the number.
    x->groupat(1).contmove(0);
    host.log.clear();
    x->printgroups();
    const std::string first = std::to_string(x->groupat(0).grpnumber), second = std::to_string(x->groupat(1).grpnumber);
    EXPECT_EQ(host.log, "2 groups: G0(id" + first + "): 4 G1(id" + second + "): 3 1 G5(Phantom): 0 2\n");
    char buffer[128] = {};
    FILE* f = fmemopen(buffer, sizeof buffer, "w");
    x->logwrite(f);
    // Closing the stream flushes it, so the buffer may only be read afterwards. Unassigned objects
    // 0 and 2 do not appear in this output.
    fclose(f);
    EXPECT_STREQ(buffer, "Stmp: 4.  3 1. \n");
}

// Unlike a list move, gsort gives the groups new numbers equal to their positions. The map leads
// from old number to new: sizes 2, 5 and 3 sort to 5, 3, 2, so the old first group maps to 2.
// Numbers that were not in use get 0xFFFFFFFF.
TEST_F(Groupings, SortingGroupsBySizeRenumbersThem)
{
    objects(12);
    sumindi* x = make({{0, 1}, {2, 3, 4, 5, 6}, {7, 8, 9}});
    sumindi* scratch = make();
    const uint32_t old0 = x->groupat(0).grpnumber, old1 = x->groupat(1).grpnumber, old2 = x->groupat(2).grpnumber;
    // The map is indexed by old group number and so needs one entry for every slot. It starts at
    // 0, which differs from the mark for unused numbers.
    std::vector<uint32_t> map(x->groupslots, 0);
    // The mask is cleared first so that the check below shows that the sort itself sets it.
    x->evalmask = 0;
    ASSERT_TRUE(x->gsort(groupoide::gsortgsizedn, *scratch, map.data()));
    EXPECT_EQ(groupsof(*x), (grouping{{2, 3, 4, 5, 6}, {7, 8, 9}, {0, 1}}));
    for (uint32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(x->groupat(p).grpnumber, p);
        EXPECT_TRUE(x->groupat(p).injected);
    }
    EXPECT_EQ(map[old1], 0u);
    EXPECT_EQ(map[old2], 1u);
    EXPECT_EQ(map[old0], 2u);
    EXPECT_EQ(map[5], 0xFFFFFFFFu);
    EXPECT_NE(x->evalmask, 0);
    EXPECT_TRUE(x->statsmatch());
    EXPECT_TRUE(consistent(*x));
    // Equal sizes keep their list order.
    sumindi* y = make({{4}, {0, 1}, {2}, {3, 5}});
    ASSERT_TRUE(y->gsort(groupoide::gsortgsizeup, *scratch, nullptr));
    // {4} stays before {2} and {0, 1} before {3, 5}, as they stood before the sort.
    EXPECT_EQ(groupsof(*y), (grouping{{4}, {2}, {0, 1}, {3, 5}}));
}

// The first allocation in gsort fails, and the call must return false before it has touched the
// groups.
TEST_F(Groupings, SortingWithoutMemoryChangesNothing)
{
    objects(6);
    sumindi* x = make({{0}, {1, 2}});
    sumindi* scratch = make();
    kv_failalloc_countdown = 1;
    EXPECT_FALSE(x->gsort(groupoide::gsortgsizedn, *scratch, nullptr));
    EXPECT_EQ(groupsof(*x), (grouping{{0}, {1, 2}}));
}

TEST_F(Groupings, ACopyKeepsListOrderFlagsAndStatistics)
{
    objects(8);
    sumindi* a = make({{5, 1}, {0, 2, 3}, {7}});
    // The target starts with all objects in one group, so leftovers of its old content would show
    // up in the groups or in the phantom.
    sumindi* b = make({{0, 1, 2, 3, 4, 5, 6, 7}});
    a->groupat(1).damaged = 1;
    a->groupat(2).injected = 1;
    // rehash fills the hashes kept in the list entries, which the copy must carry over and which
    // are compared below by list position.
    a->rehash();
    *b = *a;
    EXPECT_EQ(groupsof(*b), groupsof(*a));
    EXPECT_EQ(unassigned(*b), unassigned(*a));
    for (uint32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(b->groupat(p).grpnumber, a->groupat(p).grpnumber);
        EXPECT_EQ(b->groupat(p).damaged, a->groupat(p).damaged);
        EXPECT_EQ(b->groupat(p).injected, a->groupat(p).injected);
        EXPECT_EQ(b->conttab[p].grphash, a->conttab[p].grphash);
    }
    EXPECT_TRUE(b->statsmatch());
    EXPECT_TRUE(consistent(*b));
    EXPECT_TRUE(*a == *b);
}

// inject takes a list position, a size, the objects and the group info, and returns the number of
// the new group. Objects 1 and 4 leave two different groups, both then marked damaged, while {5}
// loses nothing and stays unmarked. The new group is injected but not damaged.
TEST_F(Groupings, InjectionTakesObjectsFromWhereverTheyAre)
{
    objects(10);
    sumindi* donor = make({{1, 4}, {9, 0}});
    sumindi* x = make({{0, 1, 2}, {3, 4}, {5}});
    group& g = donor->groupat(0);
    const uint32_t n = x->inject(1, g.grpsize, g.slice, g.contents->info);
    EXPECT_EQ(groupsof(*x), (grouping{{0, 2}, {1, 4}, {3}, {5}}));
    EXPECT_EQ(x->groupat(1).grpnumber, n);
    EXPECT_TRUE(x->grouptab[n].injected);
    EXPECT_FALSE(x->grouptab[n].damaged);
    EXPECT_TRUE(x->groupat(0).damaged);
    EXPECT_TRUE(x->groupat(2).damaged);
    EXPECT_FALSE(x->groupat(3).damaged);
    EXPECT_TRUE(static_cast<suminfo*>(x->grouptab[n].contents->info)->matches());
    EXPECT_TRUE(consistent(*x));
    // Beyond the used list: appended, with a work line.
    group& h = donor->groupat(1);
    // Position 9 lies past the four used groups, so the new group is appended and the work line
    // names both numbers. It takes 9 from the phantom and 0 from {0, 2}, and keeps the donor's
    // order {9, 0}.
    x->inject(9, h.grpsize, h.slice, h.contents->info);
    EXPECT_NE(worklines.find("** Inject at 9/4"), std::string::npos);
    EXPECT_EQ(groupsof(*x), (grouping{{2}, {1, 4}, {3}, {5}, {9, 0}}));
    EXPECT_TRUE(consistent(*x));
}

// With both slots in use no group can be opened, so the objects join the group of the first one.
// For {3, 5, 0} that is {2, 3, 4}: 3 stays where it is, and 5 and 0 are appended.
TEST_F(Groupings, InjectingIntoAFullListReusesTheFirstObjectsGroup)
{
    objects(6, 2);
    sumindi* x = make({{0, 1}, {2, 3, 4}});
    const uint32_t objs[] = {3, 5, 0};
    const uint32_t g = x->inject(0, 3, objs, nullptr);
    EXPECT_EQ(g, x->objgroup[3]);
    EXPECT_EQ(groupsof(*x), (grouping{{2, 3, 4, 5, 0}, {1}}));
    EXPECT_TRUE(consistent(*x));
    // An unassigned first object has no group to go to.
    sumindi* y = make({{0, 1}, {2, 3, 4}});
    const uint32_t lone[] = {5, 0};
    // Object 5 lies in the phantom, so the call returns groupslots, the phantom's number, and
    // moves nothing, not even object 0.
    EXPECT_EQ(y->inject(0, 2, lone, nullptr), y->groupslots);
    EXPECT_EQ(groupsof(*y), (grouping{{0, 1}, {2, 3, 4}}));
    EXPECT_TRUE(consistent(*y));
}

// Many objects put at once lie exactly where one put after the other leaves
// them: from the phantom into the group before it (a repeated object, the
// phantom emptied), from groups anywhere (groups emptied and closed, objects
// already in the target), laid out once or moved one by one.
TEST_F(Groupings, PuttingManyObjectsIsPuttingThemOneByOne)
{
    objects(30);
    struct ManyCase {
        grouping start;
        uint32_t target;  // list position
        std::vector<uint32_t> objs;
    };
    const ManyCase cases[] = {
        {{{0, 1}, {2}}, 1, {7, 3, 9, 7, 11}},
        {{{0, 1}, {2}}, 1, {3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{{0, 1}, {2}}, 0, {5, 3}},
        {{{0, 1}, {2}}, 1, {4, 0, 6}},
        {{{0, 1, 2, 3}, {4, 5}, {6, 7, 8}, {9}, {10, 11, 12}}, 1,
         {9, 0, 4, 12, 6, 7, 8, 1, 20, 21, 5, 2, 11, 3, 29, 10, 0, 22}},
        {{{0, 1, 2, 3}, {4, 5}, {6, 7, 8}, {9}, {10, 11, 12}}, 4,
         {4, 5, 9, 6, 7, 8, 3, 2, 1, 0, 25, 26, 27, 28, 12, 13, 14}},
        {{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, {18}}, 1,
         {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    const uint32_t bulkminimum = groupoide::bulkminimum;
    // Each case runs with the normal minimum and with 1, so that short lists, too, can take the
    // way that lays the objects out at once.
    for (uint32_t minimum : {bulkminimum, 1u})
    for (const ManyCase& c : cases) {
        groupoide::bulkminimum = minimum;
        sumindi* a = make(c.start);
        sumindi* b = make(c.start);
        a->groupat(c.target).rawputmany(c.objs.data(), uint32_t(c.objs.size()));
        // The reference is taken once, before the loop, since the target can change its position.
        // In the last case {18} moves from 1 to 0 when the first group has lost its 18 objects.
        group& gb = b->groupat(c.target);
        for (uint32_t o : c.objs)
            gb.rawput(o);
        const size_t bytes = a->nbrobj * sizeof(uint32_t);
        // The whole arrays are compared, the phantom's part included, so the layout must agree
        // word for word and not just the groups.
        EXPECT_EQ(memcmp(a->objorder, b->objorder, bytes), 0);
        EXPECT_EQ(memcmp(a->objpos, b->objpos, bytes), 0);
        EXPECT_EQ(memcmp(a->objgroup, b->objgroup, bytes), 0);
        for (uint32_t g = 0; g <= a->groupslots; ++g) {
            EXPECT_EQ(a->grouptab[g].grpsize, b->grouptab[g].grpsize) << g;
            // Slices point into each individual's own objorder, so only their offsets can be
            // compared; -1 stands for a group without a slice.
            EXPECT_EQ(a->grouptab[g].slice ? a->grouptab[g].slice - a->objorder : -1,
                      b->grouptab[g].slice ? b->grouptab[g].slice - b->objorder : -1)
                << g;
        }
        EXPECT_EQ(groupsof(*a), groupsof(*b));
        EXPECT_EQ(a->nbrgroups, b->nbrgroups);
        // The loop covers the free groups and the phantom as well, so later puts will open the
        // groups in the same order on both sides.
        for (uint32_t p = 0; p <= a->groupslots; ++p)
            EXPECT_EQ(a->conttab[p].grpnumber, b->conttab[p].grpnumber) << p;
        EXPECT_TRUE(consistent(*a));
    }
    // The minimum is shared by all individuals and must be put back for the tests that follow.
    groupoide::bulkminimum = bulkminimum;
}

// ---- Snapshot records ----------------------------------------------------------

std::vector<unsigned char> saved(groupoide& x)
{
    FILE* f = kvtest::scratchstream();
    EXPECT_TRUE(x.savetodisk(fileno(f)));
    // savetodisk writes through the descriptor, not the stream, so size and position are taken
    // with lseek. Going to the end gives the record's length, and the position must go back to 0
    // before reading.
    const off_t size = lseek(fileno(f), 0, SEEK_END);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    lseek(fileno(f), 0, SEEK_SET);
    EXPECT_TRUE(readarray(fileno(f), bytes.data(), bytes.size()));
    fclose(f);
    return bytes;
}

// The load's result is returned and not checked here, because some callers expect the record to be
// refused.
bool loaded(groupoide& x, const std::vector<unsigned char>& bytes)
{
    FILE* f = kvtest::scratchstream();
    EXPECT_TRUE(writearray(fileno(f), bytes.data(), bytes.size()));
    lseek(fileno(f), 0, SEEK_SET);
    const bool ok = x.loadfmdisk(fileno(f));
    fclose(f);
    return ok;
}

TEST_F(Groupings, ASnapshotReadBackGivesAnEqualIndividualInTheSameListOrder)
{
    objects(9, 0, 2);
    sumindi* a = make({{8, 1}, {0, 2, 3}, {7}, {5}});
    // The last group is moved to the front so that list order and group numbers differ; a load
    // that rebuilt the list by number would be caught.
    a->groupat(3).contmove(0);
    sumindi* b = make({{0, 1, 2, 3, 4, 5, 6, 7, 8}});
    ASSERT_TRUE(loaded(*b, saved(*a)));
    EXPECT_EQ(groupsof(*b), groupsof(*a));
    EXPECT_EQ(unassigned(*b), unassigned(*a));
    for (uint32_t p = 0; p < a->nbrgroups; ++p)
        EXPECT_EQ(b->groupat(p).grpnumber, a->groupat(p).grpnumber);
    EXPECT_TRUE(*a == *b);
    // The loaded individual must already have the right hash, without a call of rehash on it.
    EXPECT_EQ(b->currenthash(), a->rehash());
    EXPECT_TRUE(consistent(*b));
}

// Each corruption names a word of the grouping part (counted back from
// the end of the record) and the value written there, or a truncation.
struct Corruption {
    const char* name;
    long word;  // from the start of the grouping part; -1 truncates
    uint32_t value;
};

class GroupSnapshots : public GroupFixture, public ::testing::WithParamInterface<Corruption> {};

TEST_P(GroupSnapshots, ARecordThatDoesNotFitIsRefusedAndChangesNothing)
{
    const Corruption& c = GetParam();
    objects(6, 3);
    sumindi* a = make({{0, 1}, {2, 3}});
    std::vector<unsigned char> bytes = saved(*a);
    // Grouping part: nbrgroups, objorder, objgroup, objpos, (number, size) per slot.
    const size_t part = 4 * (1 + 3 * 6 + 2 * (3 + 1));
    const size_t start = bytes.size() - part;
    if (c.word < 0)
        bytes.resize(bytes.size() - 4);
    else
        memcpy(&bytes[start + 4 * size_t(c.word)], &c.value, 4);
    sumindi* b = make({{5, 4}, {3}});
    EXPECT_FALSE(loaded(*b, bytes));
    EXPECT_NE(host.log.find("*** Error : The saved grouping does not fit this problem"), std::string::npos);
    // b starts with other groups than the record, so a load that wrote to its tables before
    // finding the error would show here.
    EXPECT_EQ(groupsof(*b), (grouping{{5, 4}, {3}}));
    EXPECT_TRUE(consistent(*b));
}

// Every value breaks one rule. Four groups exceed the 3 slots, object 6 is past 0 to 5, and group
// 9 is past the phantom's number 3. Word 20 is the size of the first listed group, raised from 2
// to 3; word 21 is the number of the second, and word 25 that of the last pair, which has to be
// the phantom.
INSTANTIATE_TEST_SUITE_P(Table, GroupSnapshots,
                         ::testing::Values(Corruption{"Truncated", -1, 0}, Corruption{"TooManyGroups", 0, 4},
                                           Corruption{"ObjectOutOfRange", 1, 6}, Corruption{"ObjectTwice", 2, 0},
                                           Corruption{"GroupNumberOutOfRange", 7, 9},
                                           Corruption{"PositionWrong", 13, 1},
                                           Corruption{"SizesDoNotAddUp", 1 + 18 + 1, 3},
                                           Corruption{"GroupListedTwice", 1 + 18 + 2, 0},
                                           Corruption{"PhantomNotLast", 1 + 18 + 6, 2}),
                         [](const ::testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

// ---- The instance ---------------------------------------------------------------

TEST_F(Groupings, TheObjectCountOfASnapshotIsBounded)
{
    for (uint32_t n : {200000u, 200001u}) {
        // 7 is a marker: a refused load must leave it standing, while an accepted one replaces it.
        inst->NBROBJ = 7;
        FILE* f = kvtest::scratchstream();
        ASSERT_TRUE(writeraw(fileno(f), n));
        lseek(fileno(f), 0, SEEK_SET);
        const bool ok = inst->loadfmdisk(fileno(f), nullptr);
        fclose(f);
        EXPECT_EQ(ok, n <= MAXNBROBJ);
        EXPECT_EQ(inst->NBROBJ, ok ? n : 7u);
    }
    EXPECT_NE(host.log.find("NBROBJ 200001 would exceed MAXNBROBJ of 200000.\n"), std::string::npos);
    // And it is written as one word.
    FILE* f = kvtest::scratchstream();
    EXPECT_TRUE(inst->savetodisk(fileno(f)));
    EXPECT_EQ(lseek(fileno(f), 0, SEEK_END), 4);
    fclose(f);
}

TEST_F(Groupings, ThreadDataFreedAfterAFailedAllocationReleasesWhatWasMade)
{
    objects(10);
    threaddatatype* base = nullptr;
    ASSERT_TRUE(inst->newthreaddata(&base));
    groupthreaddata* td = static_cast<groupthreaddata*>(base);
    EXPECT_EQ(td->ownerID, 0xFFFFFFFFu);
    // The first allocation succeeds and the second fails, which leaves the thread data half built:
    // wordscratch1 is set and the later pointers are still null.
    kv_failalloc_countdown = 2;
    EXPECT_FALSE(inst->allocthreaddata(td));
    EXPECT_NE(td->wordscratch1, nullptr);
    EXPECT_EQ(td->wordscratch2, nullptr);
    EXPECT_EQ(td->bytescratch3, nullptr);
    // After a failure it is for the caller to release what was made. freethreaddata must cope with
    // the null pointers and clear those it frees, which is what makes the second call harmless.
    inst->freethreaddata(td);
    EXPECT_EQ(td->wordscratch1, nullptr);
    inst->freethreaddata(td);  // nothing left: nothing happens
    ASSERT_TRUE(inst->allocthreaddata(td));
    for (void* p : {(void*)td->wordscratch1, (void*)td->wordscratch4, td->recscratchA, td->recscratchB,
                    (void*)td->bytescratch1, (void*)td->bytescratch3})
        EXPECT_NE(p, nullptr);
    inst->freethreaddata(td);
    // The scratch tables are released first, then the thread data itself, because its pointers are
    // needed to free them.
    inst->deletethreaddata(td);
}

// With every object unique, each is its own identity, and objswap refuses to exchange two of them.
TEST_F(Groupings, PreparingMarksEveryObjectUnique)
{
    objects(10);
    inst->prepareinstance(nullptr, 0);
    EXPECT_EQ(inst->stampsize, 48u);
    ASSERT_NE(inst->uniqueflags, nullptr);
    for (uint32_t o = 0; o < 10; ++o)
        EXPECT_EQ(inst->uniqueflags[o], 1);
    EXPECT_NE(host.log.find("All 10 objects are unique.\n"), std::string::npos);
    EXPECT_EQ(inst->objidentity(7), 7ul);
    EXPECT_FALSE(inst->objswap(1, 2));
}

} // namespace
