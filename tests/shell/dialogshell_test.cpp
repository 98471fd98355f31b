// Dialog windows through the application object: a worker task's dialog is
// created, shown and freed by the main task (requests 15, 16, 17) while the
// worker waits, and every task gets its own device back.
#include "graphics/buttons.h"
#include "graphics/dialogtesthost.h"
#include "graphics/scrollbar.h"
#include "shellfixture.h"
#include "engine/keys.h"

namespace {

// Shows dialogs through a shell whose dialog platform is scripted: presses and keys are queued
// beforehand and played into the dialog once it is shown. SetUp registers the platform before it
// replaces the base fixture's shell, then points the platform at the new shell's dialog windows.
// TearDown runs the base part before it withdraws the platform. The tests compare a worker's
// dialog with one of the main task, then widgets drawn in a graph window.
struct DialogShellTest : ShellTest {
    void SetUp() override
    {
        ShellTest::SetUp();
        CVorstTextWin::SetDialogPlatform(&platform);
        shell = std::make_unique<DialogShell>(&loop, &engine);
        shell->StartUp();
        platform.host = &shell->DialogWindows();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        CVorstTextWin::SetDialogPlatform(nullptr);
    }
    ScriptedDialogPlatform platform;
};

} // namespace

TEST_F(DialogShellTest, AWorkersDialogRunsOnTheMainTaskAndDevicesComeBack)
{
    const std::thread::id mainthread = std::this_thread::get_id();
    shell->SetSecondaryPort(3);
    std::vector<std::thread::id> handlers;
    int device = 0, result = -1, workerdevice = -1, depthwhileopen = 0;
    // The depth is read between press and Escape, while the dialog is still open; Escape then ends
    // it with result 0.
    platform.press(4, 5).then([&] { depthwhileopen = shell->curdlgwindow; }).key(KEYESCAPE);
    onworker([&] {
        // The new dialog becomes device 10. Afterwards the worker must find 6 again, and the main
        // task its own 3.
        selectgrdevice(6);
        auto d = std::make_unique<RecordingDialog>("From a worker", 80, 60);
        device = d->device;
        d->onform = [&] {
            handlers.push_back(std::this_thread::get_id());
            d->BeginDraw();
            d->EndDraw();
        };
        d->onpress = [&] { handlers.push_back(std::this_thread::get_id()); };
        result = d->ShowDialog();
        workerdevice = getgrdevice();
        d.reset();
    });
    EXPECT_EQ(device, 10);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(depthwhileopen, 1);
    ASSERT_EQ(handlers.size(), 2u);
    for (const auto& t : handlers)
        EXPECT_EQ(t, mainthread);
    EXPECT_EQ(workerdevice, 6);
    EXPECT_EQ(shell->GetGrDevice(), 3);
    EXPECT_EQ(shell->DialogWindows().Depth(), 0);
    EXPECT_EQ(shell->curdlgwindow, 0);
    EXPECT_EQ(shell->synccallparam, 0);
}

TEST_F(DialogShellTest, TheMainTasksDialogNeedsNoRequest)
{
    RecordingDialog d("Main", 50, 50);
    // Building the dialog already counts it as open, before ShowDialog.
    EXPECT_EQ(shell->curdlgwindow, 1);
    platform.key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
    EXPECT_EQ(shell->curdlgwindow, 0);
    EXPECT_TRUE(shell->servedwhat.empty());
}

// The same widgets draw in a graph window: their pictures are queued there.
TEST_F(GraphShellTest, WidgetsPaintTheirPicturesInAGraphWindowToo)
{
    shell->SetSecondaryPort(3);
    BHHScrollBar bar(0, 0, 16, 216, 1000);
    bar.Paint();
    BHCheckBox box(30, 10, 14, 16, 1, nullptr, nullptr);
    box.Paint();
    const auto& pictures = windows[3]->pictures;
    ASSERT_EQ(pictures.size(), 5u);
    // The bar is 16 wide and 216 high; its first picture spans y 16 to 200, leaving 16 at either
    // end.
    EXPECT_EQ(pictures[0], (std::array<int, 5>{21, 0, 16, 16, 200}));
    EXPECT_EQ(pictures[3][0], 20);
    // The box is drawn one pixel lower than its y: 10 + 1 = 11, then 30 + 14 = 44 and 11 + 16 =
    // 27.
    EXPECT_EQ(pictures[4], (std::array<int, 5>{1, 30, 11, 44, 27}));
    shell->SetSecondaryPort(0);
}
