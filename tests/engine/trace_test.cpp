/*
 * Checks the population's trace, a bounded store of past solutions that lets unique refuse a
 * solution seen before. alloctrace takes a given length or derives one from the stamp size and the
 * megabyte budget, newtrace stores a solution or touches its entry, and unique asks the members
 * and the trace. Entries hang in hash chains and are reused by age. The tests change globals such
 * as the budget and the allocation countdown, so these are set before the alloctrace they should
 * act on.
 */
#include "gasupport.h"

namespace {

class Trace : public GaFixture {};

// The expected entry sizes equal the stamp plus 11 bytes, rounded up to a multiple of 16: 5 gives
// 16, 6 gives 17 and so 32. A length is the budget in bytes divided by the entry size plus 14, at
// most 65535: 1,048,576 / 30 = 34,952.
struct SizeCase {
    uint32_t stampsize;
    uint32_t megabytes;
    size_t entrysize;
    uint32_t length;
};

class TraceSize : public GaFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TraceSize, EntrySizeAndLengthFollowTheStampAndBudget)
{
    const SizeCase c = GetParam();
    build(4);
    inst->stampsize = c.stampsize;
    TRACEMEGABYTESIZE = c.megabytes;
    pop->alloctrace(0);
    EXPECT_TRUE(pop->traceon);
    EXPECT_EQ(pop->traceentrysize, c.entrysize);
    EXPECT_EQ(TRACELENGTH, c.length);
    EXPECT_EQ(pop->tracefree, c.length);
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceSize,
                         ::testing::Values(SizeCase{4, 20, 16, 65535},   // 20,971,520 / 30 = 699,050, capped
                                           SizeCase{5, 20, 16, 65535},
                                           SizeCase{6, 20, 32, 65535},
                                           SizeCase{21, 20, 32, 65535},
                                           SizeCase{200000, 20, 200016, 104},
                                           SizeCase{4, 1, 16, 34952}));

TEST_F(Trace, WithoutStampSizeOrWhenRefusedThereIsNoTrace)
{
    build(4);
    inst->stampsize = 0;
    pop->alloctrace(0);
    EXPECT_FALSE(pop->traceon);
    EXPECT_EQ(host.log, "StampSize undefined.\n");
    host.log.clear();
    inst->stampsize = 8;
    inst->wanttrace = false;
    pop->alloctrace(0);
    EXPECT_FALSE(pop->traceon);
    EXPECT_EQ(host.log, "");
}

TEST_F(Trace, AStoredSolutionIsFoundAgain)
{
    build(4);
    load();
    // load may have used entries already, so the test compares with the count before. The second
    // store of the same solution takes no further entry.
    const uint32_t freebefore = pop->tracefree;
    testindi* x = loosecopy(toyword("abc"));
    pop->newtrace(x);
    pop->newtrace(x);
    EXPECT_EQ(pop->tracefree, freebefore - 1);
    testindi* y = loosecopy(toyword("abc"));
    EXPECT_FALSE(pop->unique(y, 0));
    testindi* z = loosecopy(toyword("abd"));
    EXPECT_TRUE(pop->unique(z, 0));
}

TEST_F(Trace, TheLeastRecentlyUsedEntryIsReused)
{
    build(4);
    load();
    pop->alloctrace(3);
    ASSERT_TRUE(pop->traceon);
    testindi* a = loosecopy(toyword("a"));
    testindi* b = loosecopy(toyword("b"));
    testindi* c = loosecopy(toyword("c"));
    testindi* d = loosecopy(toyword("d"));
    pop->newtrace(a);
    pop->newtrace(b);
    pop->newtrace(c);
    pop->newtrace(a);  // a becomes the most recently used
    pop->newtrace(d);  // takes b's entry
    // The lookups reorder the entries themselves: from oldest to newest they stand c, a, d before
    // these four lines and a, c, d after them. The miss on b touches nothing.
    EXPECT_FALSE(pop->unique(loosecopy(toyword("a")), 0));
    EXPECT_TRUE(pop->unique(loosecopy(toyword("b")), 0));
    EXPECT_FALSE(pop->unique(loosecopy(toyword("c")), 0));
    EXPECT_FALSE(pop->unique(loosecopy(toyword("d")), 0));
    // Matching touches: c is now newer than a, so the next store replaces a.
    pop->newtrace(loosecopy(toyword("e")));
    EXPECT_TRUE(pop->unique(loosecopy(toyword("a")), 0));
    EXPECT_FALSE(pop->unique(loosecopy(toyword("c")), 0));
}

TEST_F(Trace, ManyStoresKeepEveryChainConsistent)
{
    build(4);
    load();
    pop->alloctrace(7);
    // A fixed seed repeats the same words in each run. 200 stores against 7 entries force steady
    // reuse, where an entry has to leave its old chain.
    uint32_t s = 99;
    std::vector<std::string> stored;
    for (int i = 0; i < 200; ++i) {
        std::string w = toyword("a");
        for (char& ch : w)
            ch = char('a' + rvrandom(s, 3));
        pop->newtrace(loosecopy(w));
        stored.push_back(w);
    }
    // The last stored words are all found; the chains hold each entry once.
    for (size_t i = stored.size() - 3; i < stored.size(); ++i)
        EXPECT_FALSE(pop->unique(loosecopy(stored[i]), 0));
    int entries = 0;
    for (uint32_t chain = 0; chain < TRACELENGTH; ++chain)
        for (uint16_t e = pop->traceheads[chain]; e != TRACEEND; e = pop->tracenext(e)) {
            // An entry left in the chain of its former hash fails here, and the total of 7 below
            // shows that none was lost or linked twice.
            EXPECT_EQ(pop->tracehash(e) % TRACELENGTH, chain);
            ++entries;
        }
    EXPECT_EQ(entries, 7);
}

TEST_F(Trace, AFitterDuplicateIsAskedAboutWithBetterold)
{
    build(4, "a");
    load();
    // A member far from the target; a copy of it that claims to be fitter.
    member(2)->setword(toyword("h").c_str());
    member(2)->eval();
    testindi* x = loosecopy(toyword("h"));
    x->eval();
    // The value is forced after eval, which would otherwise set it from the word. The answer of
    // betterold then becomes the answer of unique.
    static_cast<DMINfitness*>(x->fitness)->value = 0.5;
    testindi::betteroldanswer = true;
    EXPECT_TRUE(pop->unique(x, 0));
    ASSERT_EQ(testindi::betteroldcalls.size(), 1u);
    EXPECT_EQ(testindi::betteroldcalls[0], member(2));
    testindi::betteroldanswer = false;
    EXPECT_FALSE(pop->unique(x, 0));

    // Only in the trace, and fitter than the best copy: betterold(null).
    testindi::betteroldcalls.clear();
    testindi* y = loosecopy(toyword("g"));
    pop->newtrace(y);
    y->eval();
    static_cast<DMINfitness*>(y->fitness)->value = -1.0;
    pop->unique(y, 0);
    ASSERT_EQ(testindi::betteroldcalls.size(), 1u);
    EXPECT_EQ(testindi::betteroldcalls[0], nullptr);
}

TEST_F(Trace, AllocationFailureShrinksTheBudgetThenGivesUp)
{
    build(4);
    load();
    host.log.clear();
    TRACEMEGABYTESIZE = 3;
    // The countdown picks the allocation that fails: 1 the chain heads, 2 the pool, 3 the age
    // list. With a derived length a failure takes one megabyte off the budget and tries again,
    // down to 1, where it gives up.
    kv_failalloc_countdown = 1;  // the chain heads
    pop->alloctrace(0);
    EXPECT_TRUE(pop->traceon);
    EXPECT_EQ(TRACEMEGABYTESIZE, 2u);
    EXPECT_EQ(host.log, "Trace allocation failed.\n");

    host.log.clear();
    kv_failalloc_countdown = 3;  // the age list
    pop->alloctrace(0);
    EXPECT_TRUE(pop->traceon);
    EXPECT_EQ(TRACEMEGABYTESIZE, 1u);
    EXPECT_EQ(host.log, "Can't allocate AgeOrder (0).\n");

    host.log.clear();
    kv_failalloc_countdown = 2;  // the pool, with no budget left to shrink
    pop->alloctrace(0);
    EXPECT_FALSE(pop->traceon);
    EXPECT_EQ(host.log, "Trace allocation failed.\nNo trace.\n");

    host.log.clear();
    TRACEMEGABYTESIZE = 20;
    kv_failalloc_countdown = 1;  // a given length is not retried
    pop->alloctrace(50);
    EXPECT_FALSE(pop->traceon);
    EXPECT_EQ(host.log, "Trace allocation failed.\n");

    // Without a trace the duplicate test covers the population only.
    testindi* x = loosecopy(member(0)->getword());
    EXPECT_FALSE(pop->unique(x, 0));
    EXPECT_TRUE(pop->unique(loosecopy(toyword("hgf")), 0));
}

} // namespace
