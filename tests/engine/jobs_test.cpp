/*
 * Runs work through a population's job list and checks what each outcome leaves behind. A test
 * builds and loads a population, calls startjobs, adds work with issuejob and hands the list to
 * parexecloop with the phase it belongs to. The loop's result is 1 after running a list, 0 after a
 * user break and -1 when nothing was pending. Jobs act on the members in place, so results are
 * read from the members, the job states and the host's log. The abort flags and Seed2 are globals,
 * which makes the moment they are set part of each test.
 */
#include "gasupport.h"

namespace {

class Jobs : public GaFixture {};

TEST_F(Jobs, ALoopWithNothingPendingReturnsMinusOne)
{
    build(4);
    load();
    pop->startjobs();
    const auto before = words();
    EXPECT_EQ(pop->parexecloop(jobphase::mutation), -1);
    EXPECT_EQ(words(), before);
    EXPECT_EQ(pop->resumephase, jobphase::none);
}

TEST_F(Jobs, AMutationThatStaysADuplicateEndsInAFreshSolution)
{
    build(4);
    load();
    // With this flag on, a mutation does not get away from being a duplicate. The job is expected
    // to try ten times and then initialise the member instead, so lastop names the initialisation
    // and prevop the mutation before it.
    testindi::frozen = true;
    pop->startjobs();
    pop->issuejob(JOBMUTATE, 1);
    EXPECT_EQ(pop->parexecloop(jobphase::mutation), 1);
    EXPECT_EQ(testindi::mutations, 10);
    EXPECT_EQ(member(1)->lastop, uint32_t(OPINIT));
    EXPECT_EQ(member(1)->prevop, uint32_t(OPMUTATE));
    EXPECT_EQ(member(1)->evalmask, 0);
    EXPECT_EQ(member(1)->workcopy, nullptr);
    EXPECT_FALSE(member(1)->busy);
}

TEST_F(Jobs, AMutationStopsAsSoonAsItIsNew)
{
    build(4);
    load();
    pop->startjobs();
    pop->issuejob(JOBMUTATE, 2);
    pop->parexecloop(jobphase::mutation);
    EXPECT_GE(testindi::mutations, 1);
    // How many tries are needed depends on the random draws, so only the range is checked: fewer
    // than ten means the job stopped before its limit.
    EXPECT_LT(testindi::mutations, 10);
    EXPECT_EQ(member(2)->lastop, uint32_t(OPMUTATE));
}

TEST_F(Jobs, ACrossoverRegistersTwoChildrenWithEachParent)
{
    build(8);
    load();
    // Both counts start from zero, so the 2.0 read after the loop comes from this one crossover,
    // one for each child.
    member(0)->offspring = 0;
    member(1)->offspring = 0;
    pop->startjobs();
    // The children's indices come first, 6 and 7, then the parents' indices, 0 and 1.
    pop->issuejob(JOBCROSS, 6, 7, 0, 1);
    pop->parexecloop(jobphase::crossover);
    EXPECT_FLOAT_EQ(member(0)->offspring, 2.0f);
    EXPECT_FLOAT_EQ(member(1)->offspring, 2.0f);
    EXPECT_EQ(member(6)->lastop, uint32_t(OPCHILD));
    EXPECT_EQ(member(0)->lastop, uint32_t(OPPARENT));
    // Each child takes its head from one parent and its tail from the other.
    const std::string a = member(0)->getword(), b = member(1)->getword();
    const std::string c = member(6)->getword(), d = member(7)->getword();
    for (unsigned i = 0; i < TOYLENGTH; ++i) {
        EXPECT_TRUE((c[i] == a[i] && d[i] == b[i]) || (c[i] == b[i] && d[i] == a[i]));
    }
}

TEST_F(Jobs, UnknownAndUnavailableWorkFailsWithItsMessage)
{
    build(4);
    load();
    // Cleared after loading so that the searches below see only what this loop reports.
    host.log.clear();
    pop->startjobs();
    pop->issuejob(99, 0);
    pop->issuejob(JOBAUXBESTFIT, 1);
    // A failed job does not stop the loop or stay in the list: the result is still 1, the job is
    // marked done and its member is no longer busy.
    EXPECT_EQ(pop->parexecloop(jobphase::mutation), 1);
    EXPECT_NE(host.log.find("Work 99 ignored.\n"), std::string::npos);
    // The text searched for ends before the pointer value, which differs from run to run.
    EXPECT_NE(host.log.find("Master failed job 99 (wrkptr "), std::string::npos);
    EXPECT_NE(host.log.find("Master failed job 28 (wrkptr "), std::string::npos);
    EXPECT_EQ(host.lastmessage, "Threaded auxbestfit not implemented in dothejob.");
    EXPECT_FALSE(member(0)->busy);
    EXPECT_EQ(pop->jobs[0].state, JOBDONE);
}

TEST_F(Jobs, AUserBreakLeavesTheRestPendingWithItsPhase)
{
    build(4);
    load();
    pop->startjobs();
    for (unsigned i = 0; i < 4; ++i)
        pop->issuejob(JOBMUTATE, i);
    // Set before the loop starts, so none of the four jobs is done when the break is seen.
    abortrequested = 1;
    EXPECT_EQ(pop->parexecloop(jobphase::mutation), 0);
    // The loop clears the request itself; the second call below could not run through otherwise.
    EXPECT_EQ(abortrequested, 0);
    EXPECT_TRUE(pop->interrupted);
    EXPECT_EQ(pop->resumephase, jobphase::mutation);
    EXPECT_EQ(pop->pendingjobs, 4u);
    // Called again without startjobs or issuejob: the jobs left pending are still in the list and
    // are picked up from there.
    EXPECT_EQ(pop->parexecloop(jobphase::mutation), 1);
    EXPECT_EQ(pop->pendingjobs, 0u);
}

TEST_F(Jobs, ABreakDuringInitialisationLeavesNoResumePhase)
{
    build(4);
    load(false);
    pop->startjobs();
    for (unsigned i = 0; i < 4; ++i)
        pop->issuejob(JOBINIT, i, i);
    abortrequested = 1;
    EXPECT_EQ(pop->parexecloop(jobphase::initialisation), 0);
    // The same break in the mutation phase is remembered for resuming; an interrupted
    // initialisation sets interrupted but gives no phase to return to.
    EXPECT_EQ(pop->resumephase, jobphase::none);
    EXPECT_TRUE(pop->interrupted);
}

TEST_F(Jobs, AFastAbortCutsTheJobsOffAndTheNextLoopRunsThem)
{
    build(4);
    load();
    pop->startjobs();
    for (unsigned i = 0; i < 4; ++i)
        pop->issuejob(JOBEVAL, i);
    faststoprequested = 1;
    // Unlike a user break, a fast stop still gives 1, so the job states have to be looked at to
    // see that the work was not done.
    EXPECT_EQ(pop->parexecloop(jobphase::evaluation), 1);
    faststoprequested = 0;
    int pending = 0;
    for (unsigned i = 0; i < 4; ++i)
        pending += pop->jobs[i].state == JOBPENDING;
    EXPECT_EQ(pending, 4);
    // A result of 1 and not -1 shows that the loop found the four jobs still pending.
    EXPECT_EQ(pop->parexecloop(jobphase::evaluation), 1);
}

// Each job carries its own seed, drawn when it is issued: the same
// generator state gives the same population.
std::vector<std::string> mutatedpopulation(GaFixture& f, population*& pop, uint32_t seed)
{
    (void)f;
    // Must come before the issuejob calls, as those draw the seeds of the jobs from it.
    Seed2 = seed;
    pop->startjobs();
    for (unsigned i = 0; i < pop->popsize; ++i)
        pop->issuejob(JOBMUTATE, i);
    pop->parexecloop(jobphase::mutation);
    std::vector<std::string> v;
    for (unsigned i = 0; i < pop->popsize; ++i)
        v.push_back(static_cast<testindi*>(pop->indis[i])->getword());
    return v;
}

TEST_F(Jobs, PerJobSeedsMakeRunsReproducible)
{
    build(8);
    Seed2 = 4242;
    load();
    const auto start = words();
    const auto first = mutatedpopulation(*this, pop, 77);
    // The first run changed the words in place, so the starting words are put back before the same
    // seed is tried again.
    for (unsigned i = 0; i < pop->popsize; ++i)
        member(i)->setword(start[i].c_str());
    pop->alloctrace(0);
    const auto second = mutatedpopulation(*this, pop, 77);
    EXPECT_EQ(first, second);
    // Without this check, two runs that mutated nothing would pass as reproducible.
    EXPECT_NE(first, start);
}

TEST_F(Jobs, ScratchIndividualsFollowTheMembers)
{
    // Has to be set before build, which makes room for the scratch individuals.
    CROSSBESTMATE = 1;
    build(6);
    load();
    ASSERT_EQ(pop->extraperthread, 2u);
    individual* x = member(3)->extraindi(0);
    // Six members take indices 0 to 5, so the two scratch individuals of thread 0 stand at 6 and
    // 7. An index equal to extraperthread gives null.
    EXPECT_EQ(x, pop->indis[6]);
    EXPECT_EQ(x->threadnbr, 0u);
    EXPECT_EQ(member(3)->extraindi(1), pop->indis[7]);
    EXPECT_EQ(member(3)->extraindi(2), nullptr);
}

TEST_F(Jobs, ThreadDataMovesToWhoeverEvaluates)
{
    build(4);
    load();
    member(0)->eval(0xFF);
    member(0)->eval();
    EXPECT_EQ(pop->masterthreaddata->ownerID, member(0)->ID);
    EXPECT_EQ(member(0)->currentthreaddata(), pop->masterthreaddata);
    member(1)->eval(0xFF);
    member(1)->eval();
    EXPECT_EQ(pop->masterthreaddata->ownerID, member(1)->ID);
    // There is one block of master thread data. When member 1 evaluates it becomes the owner, and
    // member 0 keeps the ID of its successor and no longer has thread data of its own.
    EXPECT_EQ(member(0)->takenoverby, member(1)->ID);
    EXPECT_EQ(member(0)->currentthreaddata(), nullptr);
    EXPECT_EQ(host.log.find("Can't find individual"), std::string::npos);
}

} // namespace
