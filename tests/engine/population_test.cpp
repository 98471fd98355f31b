/*
 * Checks how a population is built, ordered, listed and reevaluated. Settings such as the
 * population size and thread count are globals that build reads, so tests set them first, together
 * with the answers the host is to give to prompts. Order is tested by giving members known words
 * and sorting; a word nearer the target has the better fitness. Listing and reevaluation are
 * judged by the text in the host's log, which is cleared just before the call under test.
 */
#include "freshdeath.h"
#include "gasupport.h"

#include "engine/kvalloc.h"

namespace {

class Population : public GaFixture {};

TEST_F(Population, TheSizeSwitchReplacesTheSizeAsked)
{
    populationsizetouse = 8;
    build(16);
    EXPECT_EQ(pop->popsize, 8u);
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_TRUE(pop->indis[i]->member);
    EXPECT_EQ(pop->indis[1]->ID, pop->firstID + 1);
}

TEST_F(Population, ASizeAboveTheMemberIndicesIsRefused)
{
    populationsizetouse = 70000;
    build(16);
    // The refused setting is dropped and the size passed to build stands.
    EXPECT_EQ(pop->popsize, 16u);
    EXPECT_NE(host.log.find("A population of 70000 members is refused"), std::string::npos);
}

TEST_F(Population, MoreThan64ThreadsAreAskedAgain)
{
    // The setting is ten times the number of threads: the accepted answer 2 is stored as 20, so
    // 700 asks for 70 threads. The first answer, 90, is over the limit as well and leads to the
    // second prompt.
    threadconfigtouse = 700;
    threadconfiggiven = 1;
    host.textanswers = {"90", "2"};
    build(4);
    EXPECT_EQ(threadconfigtouse, 20u);
    int prompts = 0;
    for (const auto& a : host.asked) {
        prompts += a.kind == "text" && a.text == "Number of threads to run:";
        if (a.kind == "message") {
            EXPECT_EQ(a.text, "64 threads at most, please.");
        }
    }
    EXPECT_EQ(prompts, 2);
}

TEST_F(Population, ACancelledThreadPromptKeepsTheDefault)
{
    threadconfigtouse = 700;
    threadconfiggiven = 1;
    // No answer was prepared, so the prompt counts as cancelled and the setting falls back to 1,
    // with no additional threads.
    build(4);
    EXPECT_EQ(threadconfigtouse, 1u);
    EXPECT_EQ(pop->nbrthreads, 0u);
}

TEST_F(Population, FitnessOrderIsBestFirstWithLargerIndexOnTies)
{
    build(6, "a");
    load();
    // The target is made of a, so a is best and d worst. The two a stand at 1 and 3 and the larger
    // index goes first, which gives 3, 1, then 4, 0 for b, then 2 and 5.
    const char* w[] = {"b", "a", "c", "a", "b", "d"};
    for (unsigned i = 0; i < 6; ++i)
        member(i)->setword(toyword(w[i]).c_str());
    pop->fitsort();
    const std::vector<uint32_t> order(pop->fitorder, pop->fitorder + 6);
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 1, 4, 0, 2, 5}));
}

TEST_F(Population, EqualFitnessPutsTheLargerIndexFirst)
{
    build(5);
    load();
    for (unsigned i = 0; i < 5; ++i)
        member(i)->setword(toyword("c").c_str());
    pop->fitsort();
    const std::vector<uint32_t> order(pop->fitorder, pop->fitorder + 5);
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 3, 2, 1, 0}));
}

TEST_F(Population, NoisySortKeepsTheEliteAndIsAPermutation)
{
    build(16);
    load();
    std::vector<uint32_t> before(pop->noisyorder, pop->noisyorder + 16);
    // Called with 1, the sort must leave the order as it was.
    pop->noisysort(1);
    EXPECT_EQ(std::vector<uint32_t>(pop->noisyorder, pop->noisyorder + 16), before);
    for (int round = 0; round < 20; ++round) {
        // The first place is read before each round and must survive the sort, whatever the noise
        // does to the others.
        const uint32_t elite = pop->noisyorder[0];
        pop->noisysort(0);
        EXPECT_EQ(pop->noisyorder[0], elite);
        std::vector<uint32_t> sorted(pop->noisyorder, pop->noisyorder + 16);
        // Sorted, the order must read 0 to 15, which proves that no member was lost or listed
        // twice.
        std::sort(sorted.begin(), sorted.end());
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(sorted[i], i);
    }
}

TEST_F(Population, NoisySortPushesTheWorstTowardsTheEnd)
{
    build(16, "a");
    load();
    // The letters a to h are given out twice, so members 7 and 15 share the worst word.
    for (unsigned i = 0; i < 16; ++i)
        member(i)->setword(toyword(std::string(1, char('a' + i % 8)).c_str()).c_str());
    member(15)->setword(toyword("h").c_str());
    int last = 0;
    for (int round = 0; round < 200; ++round) {
        // Each round starts from the same order; otherwise the effect of earlier rounds would add
        // up and the count would not measure a single sort.
        for (uint32_t i = 0; i < 16; ++i)
            pop->noisyorder[i] = i;
        pop->noisysort(0);
        last += pop->noisyorder[15] % 8 == 7;
    }
    // By chance two members in sixteen would stand last 25 times in 200.
    EXPECT_GT(last, 40);
}

TEST_F(Population, TheListingShowsThreeMembersPerLine)
{
    build(16);
    load();
    host.log.clear();
    pop->poptextdisplaysorted();
    const std::string head = "Current population in decreasing quality:\n";
    const size_t at = host.log.find(head);
    ASSERT_NE(at, std::string::npos);
    const std::string body = host.log.substr(at + head.size());
    // Sixteen members fill five lines of three and leave one for a sixth.
    EXPECT_EQ(countof(body, "\n"), 6);
    // A gap follows each member that does not end a full line: 16 - 5 = 11, including the one
    // after the last member.
    EXPECT_EQ(countof(body, "   "), 11);
    EXPECT_EQ(body.back(), '\n');
    EXPECT_EQ(macApp->runstate, RunState::Stopped);
}

TEST_F(Population, TheListingNamesTheBestWhenItIsNoLongerAMember)
{
    build(4, "a");
    load();
    best()->setword(toyword("a").c_str());
    best()->eval();
    host.log.clear();
    pop->poptextdisplaysorted();
    // Searching backwards from position 0 can only match at the very start, so the log must begin
    // with this text.
    EXPECT_EQ(host.log.rfind("All-time best:\n", 0), 0u);
}

TEST_F(Population, ReevaluationRestoresALostBestIntoTheWorst)
{
    build(4, "a");
    load();
    for (unsigned i = 0; i < 4; ++i)
        member(i)->setword(toyword("c").c_str());
    // Three members hold the middling c and member 2 the worst word, while the best ever is better
    // than all of them and not a member. Member 2 is therefore the one to be replaced.
    member(2)->setword(toyword("h").c_str());
    best()->setword(toyword("ab").c_str());
    best()->eval();
    // Prepared for the question whether to put the lost best back.
    host.yesnoanswers = {1};
    host.log.clear();
    pop->reevaluateall();
    EXPECT_EQ(member(2)->getword(), toyword("ab"));
    EXPECT_NE(host.log.find("Population reevaluated in "), std::string::npos);
    EXPECT_EQ(host.log.find("Best ever has changed"), std::string::npos);
    host.log.clear();
    // The first pass put the best into the population, so the second finds it there and says so at
    // the start of the log.
    pop->reevaluateall();
    EXPECT_EQ(host.log.rfind("Best ever is present in current population.\n", 0), 0u);
}

TEST_F(Population, ARebuildNeedsTheProblemsConsent)
{
    build(4);
    load();
    EXPECT_FALSE(pop->createnewpop(nullptr, 0, 0));
    // Besides the false result, the refusal leaves its reason here.
    EXPECT_EQ(pop->closingreason, 14);
}

// Runs in the child process of the death test and is expected not to return, so what it allocates
// is not freed.
void lowmemorybuild()
{
    HeadlessHost h;
    // The death test matches its pattern against standard error, so the report has to go there.
    h.SetReportStream(stderr);
    macApp.set(&h);
    fitproto = new DMINfitness;
    testindi proto;
    // A countdown of 1 fails the next counted allocation. It is set after the host, the fitness
    // and the prototype exist, so that the failure falls into building the population.
    kv_failalloc_countdown = 1;
    population p(proto, 8, 0, 1);
}

TEST(PopulationDeathTest, OutOfMemoryWhileBuildingEndsTheProgram)
{
    FreshProcessDeaths fresh;
    EXPECT_EXIT(lowmemorybuild(), ::testing::ExitedWithCode(255), "Low memory 0\\.");
}

} // namespace
