// What the model asks of the windows above it: the window hooks at each
// step of a preparation, a reset and a release, under the engine lock where
// the views draw from what is replaced; and, with no windows at all, a run
// that draws nothing and refuses nothing.
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "engine/seam.h"
#include "model/hooks/displayhooks.h"
#include "model/hooks/windowhooks.h"

#include <string>
#include <thread>
#include <vector>

namespace {

// Records each hook as "name" or "name locked" (the engine lock held by the caller).
struct RecordedWindows : WindowHooks {
    RecordedWindows() { setwindowhooks(this); }
    ~RecordedWindows() override { setwindowhooks(nullptr); }
    void note(const char* what)
    {
        // The lock is recursive: another thread tells whether this one holds it.
        bool free = false;
        std::thread probe([&] {
            free = MMIlock.try_lock();
            if (free)
                MMIlock.unlock();
        });
        probe.join();
        calls.push_back(std::string(what) + (free ? "" : " locked"));
    }
    void instancemade(chipinstance&) override { note("made"); }
    void instancegone() override { note("gone"); }
    void preparestart(chipinstance&) override { note("start"); }
    bool makedisplaytables(uint32_t genes) override
    {
        note("tables");
        tablegenes = genes;
        return tablesmade;
    }
    void makegraphs(chipinstance&, population*) override { note("graphs"); }
    void makecomparator(uint32_t) override { note("comparator"); }
    void makeframe(chipinstance&) override { note("frame"); }
    void makepanes(chipinstance&) override { note("panes"); }
    void resetdisplay(chipinstance&, population*) override { note("reset"); }
    void attachpanels(chipinstance& inst, population*) override
    {
        note("panels");
        runsatpanels = inst.nbrinit;
    }
    void keepframe() override { note("keep"); }
    void freetaskcurves() override { note("curves"); }
    void freewindows() override { note("windows"); }
    void freepanes() override { note("freepanes"); }
    std::vector<std::string> calls;
    uint32_t tablegenes = 0;
    bool tablesmade = true;
    uint32_t runsatpanels = 99;
};

class WindowSteps : public ClusterTest {};

TEST_F(WindowSteps, APreparationMakesTheWindowsObjectsStepByStep)
{
    RecordedWindows windows;
    load(clustereddata(20, 4, 2, 1), 3);
    // The progress plots of a former preparation go first.
    const std::vector<std::string> prepared{"start",      "curves",       "tables locked", "graphs",
                                            "comparator", "frame locked", "panes"};
    std::vector<std::string> seen(windows.calls.end() - 7, windows.calls.end());
    EXPECT_EQ(seen, prepared);
    EXPECT_EQ(windows.tablegenes, 20u);

    windows.calls.clear();
    inst().nbrinit = 5;
    EXPECT_TRUE(inst().MMIreset(1, pop()));
    EXPECT_EQ(windows.calls, std::vector<std::string>({"reset", "panels"}));
    EXPECT_EQ(windows.runsatpanels, 0u) << "the counters are reset before the panels attach";

    windows.calls.clear();
    inst().freeinstance();
    EXPECT_EQ(windows.calls, std::vector<std::string>({"keep", "curves", "windows locked", "freepanes locked"}));
}

TEST_F(WindowSteps, WithoutItsDisplayTablesThePreparationIsRefused)
{
    RecordedWindows windows;
    load(clustereddata(20, 4, 2, 1), 3);
    windows.tablesmade = false;
    windows.calls.clear();
    inst().preparationrefused = false;
    inst().prepareinstance(pop(), 2);
    EXPECT_TRUE(inst().preparationrefused);
    EXPECT_TRUE(asked("message", "Can't allocate the display tables of 20 genes."));
    EXPECT_EQ(windows.calls, std::vector<std::string>({"start", "curves", "tables locked"}))
        << "nothing made after them";
}

// No windows: the solutions draw nothing and take no event, without a word;
// the pre-run question goes through the text prompt.
TEST_F(WindowSteps, WithoutWindowsARunShowsNothingAndAsksByText)
{
    for (const SeamEntry* seam : seams())
        if (std::string(seam->name) == "solution display")
            ASSERT_TRUE(seam->atdefault());
    load(clustereddata(30, 4, 3, 2), 3, "", {"-p4", "-a2", "-r7"});
    chipindi& x = member(0);
    EXPECT_EQ(x.graphdisplay(0, 1), 0);
    EXPECT_EQ(x.grmousedn(10, 10, 0), nullptr);
    EXPECT_EQ(x.grmousehint(10, 10, 0), nullptr);
    EXPECT_EQ(x.grpopup(10, 10, 0, nullptr), 0);
    x.grkeydn('a', 0, 10, 10, 0);
    x.spendtime();
    host.textanswers = {"3"};
    ASSERT_NE(ga_optimize(), 0) << host.log;
    EXPECT_TRUE(asked("text", "Number of clusters (2 to 128):"));
    EXPECT_FALSE(asked("message", "Graphic representation undefined."));
    EXPECT_EQ(windowhooks().shown(), nullptr);
    EXPECT_TRUE(logged("Maximum age attained.\n")) << host.log;
}

} // namespace
