// The release of the cluster window's objects with the instance's.
#include "model/instance/pca.h"
#include "runchecksfixture.h"
#include "views/clusterwindow.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Checks that freeinstance clears the global pointers of the run and its windows, can be called
// twice, and waits for MMIlock before it touches the window objects. The second test holds the
// lock on one thread and calls freeinstance on another.
TEST_F(RunChecks, FreeInstanceReleasesEverythingOnce)
{
    start();
    inst().MMIreset(1, pop());
    ASSERT_NE(infowin, nullptr);
    inst().freeinstance();
    EXPECT_EQ(objdata[0], nullptr);
    EXPECT_EQ(instwrkdata, nullptr);
    EXPECT_EQ(globalmean, nullptr);
    EXPECT_EQ(eigres, nullptr);
    const void* const pointers[] = {gheader, gfooter, genetable, rawwin, searchwin, infowin, treewin,
                                    thegraphcomperator, colscheme, dbptr, noteswin, scrollbarleft, thehull,
                                    thehull3D, pts, graphgidsize, ofv, outgroups, valcol, grselgrpobjs,
                                    graphobj2mark, thetaskgraph[0], inst().genescreenpos, paravals[0]};
    for (const void* p : pointers)
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(host.infopresent, 0);
    // A second time releases nothing.
    inst().freeinstance();
    EXPECT_EQ(gheader, nullptr);
}

TEST_F(RunChecks, TheWindowObjectsAreReleasedUnderTheEngineLock)
{
    start();
    std::atomic<bool> held{false}, release{false}, done{false};
    std::thread views([&] {
        // The mutex is recursive, so the thread that calls freeinstance must not be the one
        // holding it, or it would pass straight through.
        std::lock_guard<std::recursive_mutex> lock(MMIlock);
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Without this wait the worker could take the lock first.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread worker([&] {
        inst().freeinstance();
        done = true;
    });
    // Gives the worker time to reach the lock; a slow start cannot make the next two checks fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    EXPECT_NE(gheader, nullptr);  // the views still draw from it
    release = true;
    views.join();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(gheader, nullptr);
}

} // namespace
