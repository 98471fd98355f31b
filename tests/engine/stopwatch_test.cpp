#include "engine/stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {
uint32_t fakenow = 1000;

struct FakeClock : testing::Test, TimerSource {
    uint32_t now() override { return fakenow; }
    void SetUp() override
    {
        settimersource(this);
        fakenow = 1000;
    }
    void TearDown() override { settimersource(nullptr); }
};
} // namespace

using Stopwatch = FakeClock;

TEST_F(Stopwatch, ReadsTicksAndTenths)
{
    timerclock t;
    fakenow += 250;
    EXPECT_EQ(t.get(1), 250u);
    EXPECT_EQ(t.get(0), 25u);
    EXPECT_STREQ(t.getstr(), "00:00:02.5");
    EXPECT_STREQ(t.getlongstr(), "00:00:02.5 (25 s/10)");
    fakenow += 1000;
    EXPECT_EQ(t.getlast(0), 25u);  // no new reading
    EXPECT_STREQ(t.getlaststr(), "00:00:02.5");
}

TEST_F(Stopwatch, SuspensionsNest)
{
    timerclock t;
    fakenow += 100;
    t.suspend();
    t.suspend();
    t.resume();
    fakenow += 500;  // still stopped
    EXPECT_EQ(t.get(1), 100u);
    t.resume();
    fakenow += 50;
    EXPECT_EQ(t.get(1), 150u);
    t.resume();  // at depth 0: nothing
    fakenow += 50;
    EXPECT_EQ(t.get(1), 200u);
}

TEST_F(Stopwatch, SuspendReturnsWholeSecondsInTenths)
{
    timerclock t;
    fakenow += 1234;
    EXPECT_EQ(t.suspend(), 120u);
}

TEST_F(Stopwatch, ResetSuspendedStaysAtZeroUntilResumed)
{
    timerclock t;
    t.reset(1);
    fakenow += 300;
    EXPECT_EQ(t.get(1), 0u);
    t.resume();
    fakenow += 30;
    EXPECT_EQ(t.get(1), 30u);
}

TEST_F(Stopwatch, ChainPausesAllButTheExempt)
{
    timerclock a, b;
    b.exempt = true;
    timerclock::suspendalltimers();
    fakenow += 100;
    EXPECT_EQ(a.get(1), 0u);
    EXPECT_EQ(b.get(1), 100u);
    timerclock::resumealltimers();  // b was never suspended: unchanged
    fakenow += 10;
    EXPECT_EQ(a.get(1), 10u);
    EXPECT_EQ(b.get(1), 110u);
}

TEST_F(Stopwatch, UnlinkingKeepsTheChain)
{
    timerclock* a = new timerclock;
    timerclock* b = new timerclock;
    timerclock* c = new timerclock;
    EXPECT_EQ(lasttimerclock, c);
    delete b;
    EXPECT_EQ(c->older, a);
    EXPECT_EQ(a->newer, c);
    timerclock::deletealltimers();
    EXPECT_EQ(lasttimerclock, nullptr);
}

// A run's work is shared over the cores: its times are clock times, neither
// processor time summed over threads nor time that stops while it waits.
TEST(StopwatchClock, CountsClockTime)
{
    const auto begun = std::chrono::steady_clock::now();
    timerclock t;
    std::vector<std::thread> busy;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    for (int i = 0; i < 4; ++i)
        busy.emplace_back([until] {
            volatile unsigned spin = 0;
            while (std::chrono::steady_clock::now() < until)
                spin = spin + 1;
        });
    for (std::thread& b : busy)
        b.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const uint32_t ticks = t.get(1);
    const auto elapsed = std::chrono::steady_clock::now() - begun;
    EXPECT_GE(ticks, 58u);  // 0.6 s went by
    // No more than went by on the clock, however long a busy machine made it: four busy
    // threads would read about 1.6 s of processor time.
    EXPECT_LE(ticks, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10 + 2);
}
