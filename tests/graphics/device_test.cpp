// Routing of the primitives by the calling task's current device.
#include "graphics/primitives.h"
#include "grtesthost.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Runs f on a worker task (another thread than the test's main task).
template <class F>
void onworker(F f)
{
    // The join ends the worker's drawing before the test goes on, so the checks that follow see
    // finished work.
    std::thread t(f);
    t.join();
}

int blackpixels(SecWin& w)
{
    // Primitives may still be queued as commands, so they are drawn before the pixels are counted,
    // and the lock is taken after that.
    w.FlushBuffer();
    auto lock = w.LockImage();
    int n = 0;
    for (int y = 0; y < lock.image().height(); ++y)
        for (int x = 0; x < lock.image().width(); ++x)
            n += lock.image().pixel(x, y) == 0;
    return n;
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each of the ten windows gets a 60 by 60 image and a black pen, so a full row counts as
        // 60 black pixels.
        for (int n = 0; n < 10; ++n) {
            host.win(n).AllocateWH(60, 60);
            host.win(n).WRepaint();
            host.win(n).SetPenColor(grcolor(0));
        }
    }
    GraphTestHost host;
};

TEST_F(DeviceTest, WorkerOnADialogAndMainTaskOnAWindow)
{
    selectgrdevice(3);
    onworker([] {
        // Devices 0 to 9 are windows and those from 10 up are dialogs. The selection belongs to
        // the calling task, so the main task stays on 3.
        selectgrdevice(12);
        line(1, 2, 3, 4);
    });
    line(0, 5, 59, 5);
    EXPECT_EQ(host.taken(), std::vector<std::string>{"line 1 2 3 4"});
    EXPECT_EQ(blackpixels(host.win(3)), 60);
    for (int n : {0, 1, 2, 4})
        EXPECT_EQ(blackpixels(host.win(n)), 0) << n;
}

TEST_F(DeviceTest, WorkerDrawsOnItsOwnWindowWhileTheMainTaskIsOnADialog)
{
    selectgrdevice(10);
    onworker([] {
        selectgrdevice(2);
        line(0, 0, 59, 0);
        antiline(0, 9, 59, 9, 1);
    });
    // The 60 pixels are those of the plain line; the antialiased one leaves none that is fully
    // black.
    EXPECT_EQ(blackpixels(host.win(2)), 60);
    EXPECT_EQ(host.win(2).CommandCount(), 0);
    EXPECT_TRUE(host.taken().empty()) << "nothing reached the dialog";
}

TEST_F(DeviceTest, PenAndFillFollowTheInterfaceTasksDevice)
{
    selectgrdevice(0);
    onworker([] {
        selectgrdevice(4);
        // setcolor and setfillstyle go to the window the main task has selected, 0, even when a
        // worker on window 4 calls them.
        setcolor(0x0000FF);
        setfillstyle(15, 0xFF0000);
        SecSetColor(0x00FF00);  // the per-task form acts on the worker's own window
    });
    EXPECT_EQ(host.win(0).PenColor(), grcolor(0x0000FF));
    EXPECT_EQ(host.win(0).FillStyle(), 15u);
    EXPECT_EQ(host.win(0).FillColor(), grcolor(0xFF0000));
    EXPECT_EQ(host.win(4).PenColor(), grcolor(0x00FF00));
}

TEST_F(DeviceTest, NegativeDeviceIsIgnoredAndDevicesStartAtZero)
{
    EXPECT_EQ(getgrdevice(), 0);
    onworker([] { EXPECT_EQ(getgrdevice(), 0); });
    selectgrdevice(5);
    selectgrdevice(-1);
    EXPECT_EQ(getgrdevice(), 5);
}

TEST_F(DeviceTest, DialogDevicesDrawNothingWithoutADialogHost)
{
    selectgrdevice(11);
    setcolor(0xABCDEF);
    bar(0, 0, 10, 10);
    circle(5, 5, 4);
    const short xs[] = {0, 5, 0}, ys[] = {0, 0, 5};
    polygon(xs, ys, 3);
    polygontrans(xs, ys, 3, 1);
    repaint();
    cleardevice();
    // Of all these calls the colour alone leaves a record at the host.
    EXPECT_EQ(host.taken(), std::vector<std::string>{"color ABCDEF"});
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(blackpixels(host.win(n)), 0);
}

TEST_F(DeviceTest, EngineCallbacksReachTheCurrentWindow)
{
    selectgrdevice(6);
    setfillstyle(0, 0);
    setcolor(0);
    bar(0, 0, 10, 10);
    setgrclipping(0, 0, 5, 5);  // replays the bar first
    int c[4];
    getgrclipping(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[2], 5);
    // The bar was drawn before the clip to 5 by 5 took effect, so all of its 10 by 10 pixels are
    // black.
    EXPECT_EQ(blackpixels(host.win(6)), 100);
    setgrclipping(0, 0, 0, 0);
    cleardevice();
    repaint();
    EXPECT_EQ(blackpixels(host.win(6)), 0);
    EXPECT_EQ(getstringwidth(6, "abc"), 18);
}

// A worker draws into a window while the main task replaces its image again
// and again: every image access holds the window's lock.
TEST_F(DeviceTest, WorkerDrawsWhileTheMainTaskReallocates)
{
    selectgrdevice(7);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        selectgrdevice(7);
        for (int i = 0; i < 3000; ++i) {
            SecSetFillColor(15, 0);
            bar(0, 0, 400, 400);
            line(0, i % 300, 300, i % 300);
            if (i % 50 == 0)
                repaint();
        }
        done = true;
    });
    int size = 50, last = 0;
    // The condition is tested last, so at least one resize happens even if the worker finishes
    // before the loop starts.
    do {
        host.win(7).AllocateWH(size, 300 - size);
        last = size;
        // Widths run from 13 to 262, so the height of 300 minus the width stays at least 38 and no
        // image is empty.
        size = size % 250 + 13;
    } while (!done);
    worker.join();
    // The last image stands and still takes a drawing.
    EXPECT_EQ(host.win(7).ImageWidth(), last);
    EXPECT_EQ(host.win(7).ImageHeight(), 300 - last);
    cleardevice();
    setfillstyle(0, 0);
    setcolor(0);
    bar(0, 0, 10, 10);
    EXPECT_EQ(blackpixels(host.win(7)), 100);
}

TEST_F(DeviceTest, WorkerHandsImageSizeAndTitleToTheMainTask)
{
    host.win(3).UpdateWindowMenu(0);
    onworker([&] {
        host.win(3).AllocateWH(120, 90);
        host.win(3).SetWinTitle("Age 3");
    });
    // On a worker both calls become requests to the main task and leave the window as it was.
    // Reading the list also empties it, which the last check relies on.
    EXPECT_EQ(host.taken(), (std::vector<std::string>{"request 11 3 120 90", "request 20 3 Age 3"}));
    EXPECT_EQ(host.win(3).ImageWidth(), 60) << "the worker did not touch the image";
    EXPECT_EQ(host.win(3).Title(), "");
    // The main task does it directly.
    host.win(3).AllocateWH(120, 90);
    host.win(3).SetWinTitle("Age 3");
    EXPECT_EQ(host.win(3).ImageWidth(), 120);
    EXPECT_EQ(host.win(3).Title(), "Age 3");
    EXPECT_TRUE(host.taken().empty());
}

} // namespace
