/*
 * Checks what an individual does by itself: lazy evaluation, base assignment, ID handling,
 * termination messages, default operations and the snapshot record. Some tests work on bare
 * objects, while those that need a population call build() first, and load() where members need
 * content. Messages are checked through the test host, which captures the log and the dialogs.
 */
#include "gasupport.h"
#include "support/textfile.h"

namespace {

class Individual : public GaFixture {};

TEST_F(Individual, EvaluationIsLazyAndCountedOnce)
{
    build(4);
    load(false);
    individual* m = pop->indis[0];
    m->eval(0xFF);
    // Read after eval(0xFF), which leaves work pending. The next plain eval() does it, counts once
    // and clears the mask, so a further call has nothing to do.
    const uint32_t before = pop->nbrevals;
    m->eval();
    EXPECT_EQ(pop->nbrevals, before + 1);
    EXPECT_EQ(m->evalmask, 0);
    m->eval();
    EXPECT_EQ(pop->nbrevals, before + 1);
}

TEST_F(Individual, BaseEvaluationKeepsTheClonedFitness)
{
    individual x;
    static_cast<DMINfitness*>(x.fitness)->value = 3.0;
    x.eval();
    EXPECT_EQ(x.evalmask, 0);
    EXPECT_EQ(static_cast<DMINfitness*>(x.fitness)->value, 3.0);
}

TEST_F(Individual, AssignmentFromAStaleSourceKeepsTheHash)
{
    testindi a, b;
    a.hash = 111;
    a.stale = false;
    b.hash = 222;
    b.stale = true;
    b.valid = true;
    b.lastop = 4;
    // The cast selects the assignment of the base class. A stale source passes on its flags and
    // lastop but not its hash, so 111 survives; once b is no longer stale, 222 is copied.
    static_cast<individual&>(a) = b;
    EXPECT_EQ(a.hash, 111u);
    EXPECT_TRUE(a.stale);
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.lastop, 4u);
    EXPECT_EQ(a.nbrassign, 1u);
    b.stale = false;
    static_cast<individual&>(a) = b;
    EXPECT_EQ(a.hash, 222u);
}

TEST_F(Individual, IdsAreConsecutiveAndReused)
{
    individual* a = new individual;
    individual* b = new individual;
    EXPECT_EQ(b->ID, a->ID + 1);
    // Saved beforehand because b must not be read after cleanit(), which releases its ID for the
    // next individual.
    const uint32_t id = b->ID;
    b->cleanit();
    individual* c = new individual;
    EXPECT_EQ(c->ID, id);
    c->cleanit();
    a->cleanit();
}

struct StopCase {
    unsigned char code;
    const char* text;
};

class StopMessage : public GaFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopMessage, NamesTheCode)
{
    build(4);
    pop->age = 5;
    pop->bestcopy->printoptstatus(GetParam().code, 0);
    EXPECT_EQ(host.log, std::string("\n") + GetParam().text);
}

// Codes 0 and 9 lie on either side of the known range 1 to 5 and must both fall back to the
// unknown text.
INSTANTIATE_TEST_SUITE_P(Codes, StopMessage,
                         ::testing::Values(StopCase{0, "Unknown termination condition.\n"},
                                           StopCase{1, "User break detected.\n"},
                                           StopCase{2, "Maximum age attained.\n(Gains below 1e-06 of the cost did "
                                                       "not count as progress.)\n"},
                                           StopCase{3, "Generational step attained.\n"},
                                           StopCase{4, "Maximum time exceeded.\n"},
                                           StopCase{5, "Stop condition attained.\n"},
                                           StopCase{9, "Unknown termination condition.\n"}));

TEST_F(Individual, BaseOperationsThatAreNotDefinedSaySo)
{
    individual x;
    EXPECT_FALSE(x.savesolution(nullptr));
    EXPECT_EQ(host.lastmessage, "Procedure not defined. ");
    // Called twice so that a repeated dialog would show up in the count below.
    EXPECT_EQ(x.graphdisplay(0, 0), 0);
    EXPECT_EQ(x.graphdisplay(0, 0), 0);
    int shown = 0;
    for (const auto& a : host.asked)
        shown += a.text == "Graphic representation undefined.";
    EXPECT_LE(shown, 1);  // once per process: an earlier test may have seen it
}

TEST_F(Individual, SnapshotRecordRoundTrips)
{
    build(4);
    load();
    testindi* m = member(1);
    FILE* f = kvtest::scratchstream();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(m->savetodisk(fileno(f)));
    // Saving and loading share one file descriptor, so without going back to the start the load
    // would begin behind the record.
    rewind(f);
    testindi* y = loosecopy(toyword("h"));
    ASSERT_TRUE(y->loadfmdisk(fileno(f)));
    EXPECT_TRUE(*y->fitness == *m->fitness);
    EXPECT_EQ(y->hash, m->hash);
    EXPECT_FALSE(y->stale);
    EXPECT_FALSE(y->loadfmdisk(fileno(f)));  // nothing more to read
    fclose(f);
}

} // namespace
