/*
 * Checks the table of callbacks through which engine code draws, asks, chooses files and logs,
 * using hosts that record calls or give scripted answers. Drawing calls go to the device selected
 * by the calling thread, whereas window queries take the window number as an argument. The current
 * host receives the results, so each test makes its host before using the table. Device selections
 * and replaced entries outlive a host and are put back by the tests that change them.
 */
#include "engine/callbacks.h"
#include "engine/report.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Keeps the clipping, the font style and the number of repeat requests, so a test can tell which
// window a call reached. The size is fixed and the remaining calls do nothing.
struct RecordingWindow : SecWinBase {
    int clip[4] = {0, 0, 0, 0};
    char fontstyle = 0;
    int repeats = 0;
    void WSetClipping(int x1, int y1, int x2, int y2) override { clip[0] = x1, clip[1] = y1, clip[2] = x2, clip[3] = y2; }
    void WGetClipping(int* x1, int* y1, int* x2, int* y2) override { *x1 = clip[0], *y1 = clip[1], *x2 = clip[2], *y2 = clip[3]; }
    void SetMouseCanRepeat() override { ++repeats; }
    void SetMinMaxWH(int, int, int, int, char, int, const char*) override {}
    void WSetFontStyle(char style) override { fontstyle = style; }
    void SetWinState(char, char) override {}
    void GetWinWidHei(int* w, int* h) override { *w = 640, *h = 480; }
    void SetWinTitle(const char*) override {}
    void WTempAllocateOffScreen(unsigned, unsigned) override {}
    void ResetAllocateOffScreen() override {}
};

struct WindowHost : ScopedTestHost {
    RecordingWindow windows[10];
    // Just 0 to 9 are windows. Any other number gives null, so device 12 stands for a dialog.
    SecWinBase* SecWindow(int n) override { return n >= 0 && n < 10 ? &windows[n] : nullptr; }
    void GetMousePos(int* x, int* y) override { *x = 17, *y = 23; }
};

} // namespace

TEST(CallbackTable, PaletteHoldsTheStandardColours)
{
    EXPECT_EQ(bgipalette[0], 0x000000u);
    EXPECT_EQ(bgipalette[4], 0x00007Fu);
    EXPECT_EQ(bgipalette[9], 0xFF0000u);
    EXPECT_EQ(bgipalette[15], 0xFFFFFFu);
}

TEST(CallbackTable, EachTaskDrawsOnItsOwnDevice)
{
    WindowHost host;
    // Selected before the worker starts. If the selection were shared, the worker's choice of 3
    // would redirect the main thread's later calls.
    selectgrdevice(12);  // main task: a dialog
    std::thread worker([] {
        selectgrdevice(3);
        setgrclipping(1, 2, 30, 40);
        setfontstyle(1);
        // The 0 is not a window number: the request is counted on window 3, the device selected in
        // this thread.
        maymouserepeat(0);
        EXPECT_EQ(getgrdevice(), 3);
    });
    // The worker must be finished before its window is read, as the records have no lock.
    worker.join();
    setgrclipping(5, 6, 70, 80);
    setfontstyle(2);
    EXPECT_EQ(getgrdevice(), 12);

    const int expect3[4] = {1, 2, 30, 40};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(host.windows[3].clip[i], expect3[i]);
    EXPECT_EQ(host.windows[3].fontstyle, 1);
    EXPECT_EQ(host.windows[3].repeats, 1);
    // Device 12 has no window, so its text style goes to the host itself.
    EXPECT_EQ(host.dialogtextstyle, 2);
    int x1, y1, x2, y2;
    getgrclipping(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 5);
    EXPECT_EQ(y2, 80);
    // The selection belongs to the thread and would otherwise carry over into the next test.
    selectgrdevice(0);
}

TEST(CallbackTable, NegativeDeviceChangesNothing)
{
    WindowHost host;
    selectgrdevice(5);
    selectgrdevice(-1);
    EXPECT_EQ(getgrdevice(), 5);
    selectgrdevice(0);
}

TEST(CallbackTable, MousePositionIgnoresTheDeviceArgument)
{
    WindowHost host;
    for (int dev : {0, 4, 11}) {
        int x = -1, y = -1;
        getmousepos(dev, &x, &y);
        EXPECT_EQ(x, 17);
        EXPECT_EQ(y, 23);
    }
}

TEST(CallbackTable, WindowNumberedEntriesActOnThatWindow)
{
    WindowHost host;
    int w = 0, h = 0;
    getwinhw(7, &w, &h);
    EXPECT_EQ(w, 640);
    // The sizes still hold 640 and 480 here, so the 0 shows that an unknown window overwrites the
    // width instead of leaving it.
    getwinhw(char(12), &w, &h);  // not a graph window
    EXPECT_EQ(w, 0);
}

TEST(CallbackTable, FileChoosersAnswerOneWhenAFileWasChosen)
{
    ScopedTestHost host;
    std::string path;
    // One scripted answer serves one call. The next call finds the list used up, which counts as
    // cancelling.
    host.fileanswers = {"/tmp/a.csv"};
    EXPECT_EQ(fname2write(path, "ignored"), 1);
    EXPECT_EQ(path, "/tmp/a.csv");
    EXPECT_EQ(fname2write(path, nullptr), 0);  // nothing scripted: cancelled
    host.fileanswers = {"/tmp/b.csv"};
    EXPECT_EQ(fname2read(path), 1);
    EXPECT_EQ(path, "/tmp/b.csv");
}

TEST(CallbackTable, TextPromptCopiesWithinTheBuffer)
{
    ScopedTestHost host;
    // Eight bytes hold seven characters and the terminator, so the answer is cut to "a rathe".
    char buf[8] = "init";
    host.textanswers = {"a rather long answer"};
    EXPECT_EQ(gettextcb("Name?", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "a rathe");
    EXPECT_EQ(gettextcb("Name?", buf, sizeof buf), 0);  // cancelled: the text stays
    EXPECT_STREQ(buf, "a rathe");
}

namespace {
int writescalls = 0;
void countingwrites(uint32_t, const char*) { ++writescalls; }
} // namespace

TEST(CallbackTable, LogDoesNotGoThroughTheTextWriterEntry)
{
    ScopedTestHost host;
    // The entry is global and is put back before the checks.
    auto previous = cwrites;
    settxtwritefunc(countingwrites);
    cwritef(0, "hello %d\n", 5);
    cwrites = previous;
    EXPECT_EQ(writescalls, 0);
    EXPECT_EQ(host.log, "hello 5\n");
}

TEST(CallbackTable, CallbackCodeZeroStoresItsValues)
{
    ScopedTestHost host;
    // Code 0 stores its two values and other codes are written to the log with theirs.
    callback(0, 11, 22);
    EXPECT_EQ(host.callbackp1, 11);
    EXPECT_EQ(host.callbackp2, 22);
    callback(3, 1, 2);
    EXPECT_NE(host.log.find("****** Receive Call Back 3 p1 1 p2 2"), std::string::npos);
}
