/*
 * Drives the engine's outer interface through loading, optimising, stopping, saving and closing,
 * and checks return codes, questions, messages and population state. The fixture installs an
 * individual that records display and mouse calls and can force a stop or an empty save. A run
 * needs boot and then randinstance, which also enables the graph entries. One recursive lock
 * guards the engine, so some tests use a second thread to see who holds it.
 */
#include "runsupport.h"

#include "engine/toyproblem.h"
#include "support/eventwait.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records what the interface asks of the best solution.
struct uiindi : toyindi {
    // Copies must have this type too. With the inherited version, members built from the prototype
    // might not record their calls.
    individual* newone() override { return new uiindi; }
    int graphdisplay(int n, char flag) override
    {
        shown.push_back({ID, n, flag});
        return 7;
    }
    const char* grmousedn(int, int, int) override
    {
        std::atomic<bool> free{false};
        // The lock is recursive, so trying it in this thread would succeed even while it is held.
        // Another thread gets it just when the caller does not hold it.
        std::thread([&] {
            if (MMIlock.try_lock()) {
                free = true;
                MMIlock.unlock();
            }
        }).join();
        lockfree = free;
        // The flag is noted during the call because it is 0 again once grmousedn has returned.
        downflag = mousedown;
        return "hint";
    }
    bool stopfunc() override { return stopnow || toyindi::stopfunc(); }
    // Claims success without writing a byte, so savesolution has to notice the empty result by
    // itself.
    bool savesolution(FILE* f) override { return writenothing ? true : toyindi::savesolution(f); }
    struct Shown {
        uint32_t id;
        int n;
        char flag;
    };
    // The engine creates and copies the individuals, so tests reach the records and switches
    // through static members. The fixture resets the ones that would disturb a later test.
    static inline std::vector<Shown> shown;
    static inline bool lockfree = true;
    static inline char downflag = 0;
    static inline bool stopnow = false;
    static inline bool writenothing = false;
};

int countof_lines(const std::string& text, const std::string& what)
{
    int n = 0;
    // Counts occurrences, not lines, and overlapping ones too: "aa" is found twice in "aaa".
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

individual* makeuiindi()
{
    return new uiindi;
}

instance* maketoyinstance()
{
    return new toyinstance;
}

class CInterface : public RunFixture {
protected:
    CInterface()
    {
        uiindi::shown.clear();
        uiindi::stopnow = false;
        uiindi::writenothing = false;
        // Installed in the constructor, before a test can call boot.
        engineprototypes p;
        p.newindividual = makeuiindi;
        p.newinstance = maketoyinstance;
        setengineprototypes(p);
    }

    void loadrandom(std::vector<std::string> args = {"-p8", "-a20"})
    {
        boot(args);
        ASSERT_EQ(randinstance(), -1);
        ASSERT_TRUE(GUIenabled);
    }

    std::string tempname(const char* leaf)
    {
        // The process number keeps test programs running side by side from sharing a file.
        return std::string(::testing::TempDir()) + "/" + leaf + std::to_string(getpid());
    }
};

TEST_F(CInterface, DefaultsBeforeAnyRun)
{
    EXPECT_EQ(getmaxage(), 100u);
    EXPECT_EQ(getgenstep(), 1000000u);
    // No boot has happened, so these entries have to answer without a population.
    uint32_t g, a;
    EXPECT_EQ(getgenandage(&g, &a), 0);
    EXPECT_EQ(ga_optimize(), 0);
    EXPECT_EQ(ga_canclose(0, nullptr), 1);
    EXPECT_EQ(MMIreset(1), 1);
}

TEST_F(CInterface, NothingRunsWithoutALoadedInstance)
{
    boot({});
    EXPECT_EQ(ga_optimize(), 0);
    EXPECT_EQ(host.log, "Must load an instance.\n");
    EXPECT_EQ(currentpopulation->state, 0);
    EXPECT_EQ(ga_optimize(), 0);
    EXPECT_EQ(currentpopulation->generation, 0u);
}

TEST_F(CInterface, AtTheMaximumAgeNothingRunsUntilItIsRaised)
{
    loadrandom();
    // Code 2 reports that the maximum age was reached. Calling again gives the same code without a
    // new generation, until the limit goes from 20 to 40.
    EXPECT_EQ(ga_optimize(), 2);
    EXPECT_EQ(currentpopulation->state, 3);
    uint32_t gen, age;
    getgenandage(&gen, &age);
    EXPECT_EQ(age, 20u);
    EXPECT_EQ(ga_optimize(), 2);
    uint32_t gen2, age2;
    getgenandage(&gen2, &age2);
    EXPECT_EQ(gen2, gen);
    setmaxage(2 * getmaxage());
    EXPECT_EQ(ga_optimize(), 2);
    getgenandage(&gen2, &age2);
    EXPECT_GT(gen2, gen);
    EXPECT_EQ(age2, 40u);
}

TEST_F(CInterface, AnAgeLimitOfZeroMeansOneHundred)
{
    loadrandom({"-p4", "-a0"});
    // Code 3 means the step of three generations ended the run. A limit taken literally as 0 would
    // have ended it with code 2 first.
    currentpopulation->genstep = 3;
    EXPECT_EQ(ga_optimize(), 3);
}

TEST_F(CInterface, TheStopQuestionIsAskedOnce)
{
    loadrandom();
    EXPECT_EQ(ga_optimize(), 2);
    // The stop condition is raised after a finished run, so the age limit must go up for the
    // engine to go on. A step of one generation keeps each call short.
    uiindi::stopnow = true;
    host.yesnoanswers = {0};
    setmaxage(100);
    currentpopulation->genstep = 1;
    currentpopulation->stepcounter = 0;
    ga_optimize();
    int asked = 0;
    for (const auto& a : host.asked)
        asked += a.text == "Stop condition attained. Stop here?";
    EXPECT_EQ(asked, 1);
    // The refusal is remembered here, so the next call goes on without asking.
    EXPECT_TRUE(currentpopulation->stopaccepted);
    ga_optimize();
    asked = 0;
    for (const auto& a : host.asked)
        asked += a.text == "Stop condition attained. Stop here?";
    EXPECT_EQ(asked, 1);
}

TEST_F(CInterface, AYesToTheStopQuestionRunsNothing)
{
    loadrandom();
    uiindi::stopnow = true;
    host.yesnoanswers = {1};
    EXPECT_EQ(ga_optimize(), 0);
    // The counter still holds all ones, which wraps to 0 when one is added, so no generation was
    // made.
    EXPECT_EQ(currentpopulation->generation, 0xFFFFFFFFu);
}

TEST_F(CInterface, UnsavedResultsAreNotLostWithoutAsking)
{
    boot({"-p8", "-a20"});
    EXPECT_EQ(ga_canclose(1, "next.csv"), 1);  // nothing loaded yet
    EXPECT_TRUE(host.asked.empty());
    ASSERT_EQ(randinstance(), -1);
    ga_optimize();
    // Answering No to losing the results refuses the close, and the reason and text given are kept
    // in the population.
    host.yesnoanswers = {0};
    EXPECT_EQ(ga_canclose(1, "next.csv"), 0);
    ASSERT_FALSE(host.asked.empty());
    EXPECT_EQ(host.asked.back().text, "Results not saved. Lose them?");
    EXPECT_EQ(currentpopulation->closingreason, 1);
    EXPECT_EQ(currentpopulation->closingtext, "next.csv");

    const std::string path = tempname("solution");
    // A successful save settles the matter, so the close that follows is allowed without a
    // question.
    ASSERT_EQ(savesolution(path.c_str()), 1);
    host.asked.clear();
    EXPECT_EQ(ga_canclose(0, nullptr), 1);
    EXPECT_TRUE(host.asked.empty());
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("Word ", 0), 0u);
    remove(path.c_str());
}

TEST_F(CInterface, AFailedSaveLeavesTheOldFileAndIsNotASave)
{
    loadrandom();
    ga_optimize();
    const std::string path = tempname("kept");
    {
        std::ofstream out(path);
        out << "good\n";
    }
    uiindi::writenothing = true;
    EXPECT_EQ(savesolution(path.c_str()), 0);
    EXPECT_EQ(host.lastmessage, "Can't write the solution. ");
    // The mark for "not saved" must stay, or a later close would drop the results without asking.
    // The old file also keeps its content.
    EXPECT_EQ(currentpopulation->savedatgeneration, 0xFFFFFFFFu);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "good\n");
    remove(path.c_str());

    EXPECT_EQ(savesolution("/nonexistent-folder/solution.txt"), 0);
    EXPECT_EQ(host.lastmessage, "Can't open \"/nonexistent-folder/solution.txt\" for writing.");
}

TEST_F(CInterface, MembersAreNamedByTheirPlaceInTheFitnessOrder)
{
    loadrandom();
    ga_optimize();
    // Sorted first, so that fitorder matches the present fitness values when the test reads it.
    currentpopulation->fitsort();
    uiindi::shown.clear();
    // Places count from 1 and the display number from 0: place 3 is fitorder[2] and is shown as 2.
    // Place 0 stands for the best solution.
    EXPECT_EQ(graphdisplayindi(3), 7);
    ASSERT_EQ(uiindi::shown.size(), 1u);
    EXPECT_EQ(uiindi::shown[0].id, currentpopulation->indis[currentpopulation->fitorder[2]]->ID);
    EXPECT_EQ(uiindi::shown[0].n, 2);
    EXPECT_EQ(uiindi::shown[0].flag, 1);
    EXPECT_EQ(graphdisplayindi(0), 7);
    EXPECT_EQ(uiindi::shown[1].id, currentbestindi->ID);

    host.log.clear();
    // There are eight members, so 9 and -1 are both out of range. Together with the save below
    // that makes three error lines and no display.
    EXPECT_EQ(graphdisplayindi(9), 0);
    EXPECT_EQ(graphdisplayindi(-1), 0);
    EXPECT_EQ(uiindi::shown.size(), 2u);
    EXPECT_EQ(savesolindi(9, tempname("none").c_str()), 0);
    EXPECT_EQ(countof_lines(host.log, "*** Error : There is no member"), 3);
    const std::string path = tempname("member");
    EXPECT_EQ(savesolindi(2, path.c_str()), 1);
    // Saving a single member does not count as saving the result.
    EXPECT_EQ(currentpopulation->savedatgeneration, 0xFFFFFFFFu);
    remove(path.c_str());
}

TEST_F(CInterface, GraphEntriesActOnlyWhileEnabledAndHoldTheLock)
{
    boot({"-p4"});
    // The graph entries are disabled until an instance is loaded, and again after
    // fastabortrequest. In both states the answer is null.
    EXPECT_EQ(grmousedn(1, 2, 3), nullptr);
    ASSERT_EQ(randinstance(), -1);
    EXPECT_STREQ(grmousedn(1, 2, 3), "hint");
    EXPECT_FALSE(uiindi::lockfree);
    EXPECT_EQ(uiindi::downflag, 1);
    EXPECT_EQ(currentbestindi->mousedown, 0);
    EXPECT_EQ(macApp->GetGrDevice(), 3);
    fastabortrequest();
    EXPECT_EQ(GUIenabled, 0);
    EXPECT_EQ(grmousedn(1, 2, 3), nullptr);
    EXPECT_EQ(abortrequested, 1);
    EXPECT_EQ(Fastabortrequested, 1);
}

// A worker holding the engine lock may wait for the main task (a redraw
// while data load): an event waiting for the lock serves it meanwhile, and a
// hover hint does not wait at all.
TEST_F(CInterface, EventsWaitingForTheEngineServeTheWorkerThatHoldsIt)
{
    struct ServingHost : ScopedTestHost {
        void WaitingForEngine() override { served = true; }
        std::atomic<bool> served{false};
    } serving;
    boot({"-p4"});
    ASSERT_EQ(randinstance(), -1);
    // Set once the worker has the lock, so the main thread cannot get there first. The worker then
    // keeps the lock until it has been served.
    std::atomic<bool> holding{false};
    std::thread worker([&] {
        std::lock_guard<std::recursive_mutex> lock(MMIlock);
        holding = true;
        kvtest::waitforevent([&] { return serving.served.load(); },
                             [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    });
    while (!holding)
        std::this_thread::yield();
    // The hint comes first to show that it gives up at once without serving. The key event has to
    // wait, and if it merely blocked on the lock the worker would be left waiting for it.
    EXPECT_EQ(grmousehint(1, 2, 0), nullptr);
    EXPECT_FALSE(serving.served);
    grkeydn('a', 0, 1, 2, 0);
    EXPECT_TRUE(serving.served);
    worker.join();
}

TEST_F(CInterface, AbortIsCooperativeAndResumable)
{
    loadrandom({"-p16", "-a50"});
    // The break is requested before the run starts. That run answers 1 and clears the request, so
    // the next call can carry on.
    abortrequest();
    EXPECT_EQ(abortrequested, 1);
    EXPECT_EQ(algoisstopping, 1);
    EXPECT_EQ(faststoprequested, 1);
    // ga_optimize clears the fast stop: the break stops the initialisation.
    EXPECT_EQ(ga_optimize(), 1);
    EXPECT_EQ(algoisstopping, 0);
    EXPECT_EQ(abortrequested, 0);
    // The next run goes on from where the break left it.
    const unsigned char code = ga_optimize();
    EXPECT_TRUE(code == 2 || code == 5);
    uint32_t gen, age;
    getgenandage(&gen, &age);
    EXPECT_GT(gen, 0u);
}

TEST_F(CInterface, PopulationFilesAreNotAvailable)
{
    loadrandom();
    EXPECT_EQ(savepopulation("pop.pop"), 0);
    EXPECT_EQ(host.lastmessage, "Tried to save population\nto pop.pop");
    EXPECT_EQ(loadpopulation("pop.pop"), 0);
    EXPECT_EQ(host.lastmessage, "Tried to load population\nfrom pop.pop");
    EXPECT_EQ(GUIenabled, 0);
}

TEST_F(CInterface, SnapshotPointsTouchNoFile)
{
    const std::string here = tempname("snapdir");
    ASSERT_EQ(mkdir(here.c_str(), 0700), 0);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The snapshot name has no folder, so the test works in a directory of its own.
    ASSERT_EQ(chdir(here.c_str()), 0);
    {
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the run.
        std::ofstream("rvgapop.pop") << "keep";
    }
    loadrandom({"-p4", "-a10"});
    setpopsavestep(2);
    ga_optimize();
    EXPECT_NE(host.log.find("Saving current population..."), std::string::npos);
    EXPECT_EQ(host.lastmessage, "Tried to save population\nto rvgapop.pop");
    std::ifstream in("rvgapop.pop");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    EXPECT_FALSE(std::ifstream("rvgapopb.pop").good());
    // The file goes first, then the old directory is restored, since rmdir removes just an empty
    // directory.
    remove("rvgapop.pop");
    ASSERT_EQ(chdir(old), 0);
    rmdir(here.c_str());
}

} // namespace
