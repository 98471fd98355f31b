// The dialog base and its host without a window system: the stack, the modal
// loop's timing, the event rules and resizing, driven by scripted events.
#include "dialogtesthost.h"
#include "engine/keys.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Calls = std::vector<std::string>;

DialogEvent withmods(DialogEvent::Kind kind, int x, int y, bool shift, bool control, bool alt, bool meta = false)
{
    DialogEvent e;
    e.kind = kind, e.x = x, e.y = y;
    e.shift = shift, e.control = control, e.alt = alt, e.meta = meta;
    return e;
}

} // namespace

TEST(DialogStack, NestedDialogsTakeTheNextDeviceAndTheStackHoldsThirtyTwo)
{
    DialogTestHost host;
    auto a = std::make_unique<RecordingDialog>("a", 50, 50);
    auto b = std::make_unique<RecordingDialog>("b", 50, 50);
    auto c = std::make_unique<RecordingDialog>("c", 50, 50);
    // A dialog's device is 10 plus its place on the stack, and it is taken in the constructor,
    // before the dialog is shown.
    EXPECT_EQ(a->device, 10);
    EXPECT_EQ(b->device, 11);
    EXPECT_EQ(c->device, 12);
    // Events are queued before ShowDialog, which runs its own loop over the script until one of
    // them closes the dialog.
    host.key(KEYESCAPE);
    EXPECT_EQ(c->ShowDialog(), 0);
    c.reset();
    auto d = std::make_unique<RecordingDialog>("d", 50, 50);
    EXPECT_EQ(d->device, 12);

    std::vector<std::unique_ptr<RecordingDialog>> more;
    // a, b and d hold three places, so 29 more fill the stack and the last one gets device 41.
    for (int i = 3; i < kDialogStackSize; ++i)
        more.push_back(std::make_unique<RecordingDialog>("more", 20, 20));
    EXPECT_EQ(more.back()->device, 10 + kDialogStackSize - 1);
    RecordingDialog overflow("33rd", 20, 20);
    // A dialog that finds no place gets device -1; showing it answers 0 and leaves the depth as it
    // was.
    EXPECT_EQ(overflow.device, -1);
    EXPECT_EQ(overflow.ShowDialog(), 0);
    EXPECT_EQ(host.dialogs.Depth(), kDialogStackSize);
    // Deleted without being shown, innermost first: each frees its own entry.
    while (!more.empty())
        more.pop_back();
    d.reset();
    b.reset();
    a.reset();
    EXPECT_EQ(host.dialogs.Depth(), 0);
}

TEST(DialogStack, ADialogDeletedWithoutBeingShownFreesOnlyItsOwnEntry)
{
    DialogTestHost host;
    RecordingDialog a("a", 40, 40);
    auto stray = std::make_unique<RecordingDialog>("stray", 40, 40);
    auto top = std::make_unique<RecordingDialog>("top", 40, 40);
    // Out of order: the middle one goes first; the top one keeps its window.
    stray.reset();
    // The freed entry stays as a gap for now, so the dialog above it keeps its place and with it
    // its device.
    EXPECT_EQ(host.dialogs.Depth(), 3);
    host.key(KEYESCAPE);
    EXPECT_EQ(top->ShowDialog(), 0);
    EXPECT_EQ(host.platform.shown.back(), "show 40 40");
    top.reset();
    // The freed entry below is dropped with it; a's stays.
    EXPECT_EQ(host.dialogs.Depth(), 1);
    host.key(KEYESCAPE);
    EXPECT_EQ(a.ShowDialog(), 0);
    EXPECT_EQ(host.dialogs.Depth(), 0);
}

TEST(DialogStack, AFailedCreationIsToldAndNeverShown)
{
    DialogTestHost host;
    // The window is created by the constructor, so the failure has to be arranged before d is
    // declared.
    host.platform.failcreate = true;
    RecordingDialog d("d", 50, 50);
    EXPECT_EQ(d.device, -1);
    EXPECT_EQ(host.lastmessage, "Can't Find Nib");
    EXPECT_EQ(d.ShowDialog(), 0);
    EXPECT_EQ(host.platform.waits, 0);
    EXPECT_TRUE(d.calls.empty());
}

TEST(DialogStack, ALongTitleIsCutAt255Characters)
{
    DialogTestHost host;
    const std::string title(300, 't');
    RecordingDialog d(title.c_str(), 50, 50);
    EXPECT_EQ(host.frame(0).title, std::string(255, 't'));
    EXPECT_EQ(d.title.size(), 255u);
}

TEST(DialogClosing, EscapeAndTheCloseBoxCloseADialogThatOverridesNothing)
{
    DialogTestHost host;
    {
        GADialogWindow plain("plain", 60, 40);
        // The click and the letter reach a dialog with no handlers of its own and change nothing;
        // Escape ends it with 0.
        host.press(5, 5).release(5, 5).key('a').key(KEYESCAPE);
        EXPECT_EQ(plain.ShowDialog(), 0);
        EXPECT_FALSE(host.frame(0).visible);
    }
    {
        GADialogWindow plain("plain", 60, 40);
        host.closebox();
        EXPECT_EQ(plain.ShowDialog(), 0);
    }
    // An empty script shows that the two dialogs took all their events and none was left unread.
    EXPECT_TRUE(host.platform.script.empty());
}

TEST(DialogClosing, WithoutAutoCloseEscapeIsAKeyAndTheCloseBoxDoesNothing)
{
    DialogTestHost host;
    RecordingDialog d("d", 50, 50);
    d.autoclose = 0;
    d.onkey = [&](char key) {
        if (key == 'q')
            d.CloseDialog(3);
    };
    host.mouse(DialogEvent::MouseMoved, 7, 8).key(KEYESCAPE).closebox().key('q');
    EXPECT_EQ(d.ShowDialog(), 3);
    // KeyDown carries the last mouse position, 7 8, from the move before it. Escape arrives as key
    // 27 and q as 113, while the close box leaves no call.
    EXPECT_EQ(d.events(), (Calls{"KeyDown 27 0 7 8", "KeyDown 113 0 7 8"}));
}

TEST(DialogClosing, EachDialogReturnsItsOwnResult)
{
    DialogTestHost host;
    {
        RecordingDialog first("first", 50, 50);
        first.onpress = [&] {
            first.CloseDialog(1);
            first.note("after");
        };
        host.press(1, 1);
        EXPECT_EQ(first.ShowDialog(), 1);
        // Code after CloseDialog in the same handler still ran.
        EXPECT_EQ(first.events(), (Calls{"MouseDown 1 1 0 0", "after"}));
    }
    {
        RecordingDialog second("second", 50, 50);
        host.key(KEYESCAPE);
        EXPECT_EQ(second.ShowDialog(), 0);
    }
    {
        // A nested dialog's result stays its own.
        RecordingDialog outer("outer", 50, 50);
        outer.onpress = [&] {
            RecordingDialog inner("inner", 30, 30);
            inner.onpress = [&] { inner.CloseDialog(200); };
            EXPECT_EQ(inner.ShowDialog(), 200);
        };
        // The first press opens inner from outer's handler, the second goes to inner and closes it
        // with 200, and Escape is left for outer.
        host.press(1, 1).press(2, 2).key(KEYESCAPE);
        EXPECT_EQ(outer.ShowDialog(), 0);
    }
    {
        // Closing in FormCreate ends the dialog at once.
        RecordingDialog quick("quick", 50, 50);
        quick.onform = [&] { quick.CloseDialog(7); };
        const int waits = host.platform.waits;
        EXPECT_EQ(quick.ShowDialog(), 7);
        // FormCreate runs inside ShowDialog but ahead of the first wait, so a dialog closed there
        // takes no event.
        EXPECT_EQ(host.platform.waits, waits);
    }
}

TEST(DialogClosing, EndingTheProgramCancelsOpenDialogsAndShowsNoMore)
{
    DialogTestHost host;
    // Asked to end while a nested dialog runs: both end as cancelled, even
    // one that closed with a result, and nothing after opens a window.
    RecordingDialog outer("outer", 50, 50);
    int innerresult = -1, laterresult = -1;
    outer.onpress = [&] {
        RecordingDialog inner("inner", 30, 30);
        inner.onpress = [&] {
            // QuitAll comes first and wins: the CloseDialog(5) after it no longer sets the result,
            // and inner answers 0.
            host.dialogs.QuitAll();
            inner.CloseDialog(5);
        };
        innerresult = inner.ShowDialog();
        RecordingDialog later("later", 30, 30);
        laterresult = later.ShowDialog();
        EXPECT_EQ(later.events(), Calls{}) << "never shown";
    };
    host.press(1, 1).press(2, 2);
    EXPECT_EQ(outer.ShowDialog(), 0);
    EXPECT_EQ(innerresult, 0);
    EXPECT_EQ(laterresult, 0);
    EXPECT_EQ(host.dialogs.Depth(), 0);
}

// A project going while its popup is open (another file opened from the
// menus): the popup ends as cancelled, a dialog opened after it comes up in
// front and runs to its own result, and nothing is left on the stack.
TEST(DialogClosing, APopupEndsWithItsProjectAndTheNextDialogComesUpInFront)
{
    DialogTestHost host;
    RecordingDialog popup("Choose an option", 50, 50);
    int nextresult = -1, depthwhileshown = -1;
    popup.onpress = [&] {
        // Unlike QuitAll, CancelAll ends the dialogs open at this moment and lets later ones run,
        // so next still answers 3.
        host.dialogs.CancelAll();
        RecordingDialog next("next", 30, 30);
        next.onpress = [&] {
            depthwhileshown = host.dialogs.Depth();
            next.CloseDialog(3);
        };
        nextresult = next.ShowDialog();
    };
    host.press(1, 1).press(2, 2);
    EXPECT_EQ(popup.ShowDialog(), 0) << "cancelled, whatever it would have done";
    EXPECT_EQ(nextresult, 3);
    // popup is cancelled but its handler is still running, so it keeps its place and next stands
    // above it: 1 + 1 = 2.
    EXPECT_EQ(depthwhileshown, 2);
    EXPECT_EQ(host.dialogs.Depth(), 0);
    // Later dialogs show as usual.
    RecordingDialog after("after", 30, 30);
    after.onpress = [&] { after.CloseDialog(9); };
    host.press(1, 1);
    EXPECT_EQ(after.ShowDialog(), 9);
}

TEST(DialogClosing, TheCallersDeviceComesBackAndTheMainWindowIsRefreshed)
{
    DialogTestHost host;
    selectgrdevice(4);
    RecordingDialog d("d", 50, 50);
    d.onform = [&] {
        // BeginDraw selects the dialog's own device, 10, in place of the caller's 4, which must be
        // current again once ShowDialog returns.
        d.BeginDraw();
        EXPECT_EQ(getgrdevice(), 10);
        d.EndDraw();
    };
    host.key(KEYESCAPE);
    d.ShowDialog();
    EXPECT_EQ(getgrdevice(), 4);
    EXPECT_EQ(host.link.refreshes, 1);
    EXPECT_GE(host.frame(0).invalidations, 1);
}

TEST(DialogEvents, PressesCarryButtonAndModifiers)
{
    DialogTestHost host;
    RecordingDialog d("d", 80, 80);
    DialogEvent secondary = withmods(DialogEvent::MouseDown, 10, 20, true, false, false);
    // The numbers recorded for a MouseDown are x, y, button and modifiers. A press with button 2,
    // as in other below, is not passed on.
    secondary.button = 1;
    DialogEvent other = withmods(DialogEvent::MouseDown, 1, 1, false, false, false);
    other.button = 2;
    host.event(secondary)
        .event(withmods(DialogEvent::MouseDown, 11, 21, false, false, true))
        .event(withmods(DialogEvent::MouseDown, 12, 22, false, true, false, true))
        .event(other)
        .release(12, 22)
        .key(KEYESCAPE);
    d.ShowDialog();
    // Command (meta) is not reported with a press; MouseUp never comes.
    EXPECT_EQ(d.events(), (Calls{"MouseDown 10 20 1 " + std::to_string(MODSHIFT), "MouseDown 11 21 0 " + std::to_string(MODALT),
                                 "MouseDown 12 22 0 " + std::to_string(MODCONTROL), "CloseBoxHit"}));
}

TEST(DialogEvents, DragsAreAskedOnceAndEndWithADrop)
{
    DialogTestHost host;
    RecordingDialog d("d", 80, 80);
    // A click: nothing of a drag.
    host.press(5, 5).release(5, 5);
    // A refused drag: nothing more during that press.
    host.press(6, 6).drag(7, 7).drag(8, 8).release(8, 8);
    // then runs a step between two events of the script, so okdrag changes after the refused drag
    // and before the accepted one.
    host.then([&] { d.okdrag = 1; });
    // An accepted one, with shift and control held.
    host.press(10, 10).event(withmods(DialogEvent::MouseDragged, 12, 11, true, true, false));
    host.then([&] { EXPECT_EQ(host.frame(0).cursor, 8); });
    host.drag(15, 13).release(16, 14);
    host.then([&] { EXPECT_EQ(host.frame(0).cursor, 0); });
    DialogEvent wheel = withmods(DialogEvent::MouseWheel, 3, 4, false, false, false);
    wheel.delta = 1;
    DialogEvent back = wheel;
    back.delta = -1;
    host.event(wheel).event(back).key(KEYESCAPE);
    d.ShowDialog();
    // MouseOk4Drag gets the place of the press, 10 10, followed by the modifiers, not the place of
    // the move. The first move, to 12 11, is used up by that question, so the first MouseDrag is
    // at 15 13. A refused drag is asked about once and not again at 8 8.
    EXPECT_EQ(d.events(), (Calls{"MouseDown 5 5 0 0", "MouseDown 6 6 0 0", "MouseOk4Drag 6 6 0", "MouseDown 10 10 0 0",
                                 "MouseOk4Drag 10 10 10", "MouseDrag 10 10 15 13", "MouseDrop 10 10 16 14",
                                 "MouseWheel 3 4 1", "MouseWheel 3 4 -1", "CloseBoxHit"}));
}

TEST(DialogEvents, ALowerDialogHearsNothingWhileANestedOneRuns)
{
    DialogTestHost host;
    RecordingDialog outer("outer", 80, 80);
    outer.onpress = [&] {
        outer.onpress = nullptr;
        RecordingDialog inner("inner", 40, 40);
        inner.ShowDialog();
        EXPECT_EQ(inner.events(), Calls{"CloseBoxHit"});
    };
    // The last argument sends the second press to frame 0, the outer dialog, while inner runs; it
    // is dropped, not kept for later. The first Escape closes inner, the second outer.
    host.press(1, 1).mouse(DialogEvent::MouseDown, 3, 3, 0).key(KEYESCAPE).key(KEYESCAPE);
    outer.ShowDialog();
    EXPECT_EQ(outer.events(), (Calls{"MouseDown 1 1 0 0", "CloseBoxHit"}));
}

TEST(DialogEvents, KeysWaitWhileThePumpServesADialog)
{
    DialogTestHost host;
    RecordingDialog d("d", 50, 50);
    host.then([&] { host.link.pumping = true; }).key('x').then([&] { host.link.pumping = false; }).key('y').key(KEYESCAPE);
    d.ShowDialog();
    // The x pressed while the pump was busy is dropped, not delivered once it is free; the y after
    // it, key 121, arrives.
    EXPECT_EQ(d.events(), (Calls{"KeyDown 121 0 0 0", "CloseBoxHit"}));
}

TEST(DialogEvents, TheHintOfTheTopmostDialogIsTheToolTip)
{
    DialogTestHost host;
    RecordingDialog d("d", 50, 50);
    d.hintwidth = 20;
    // A hintwidth of 20 puts x = 10 inside the hinted part and x = 30 outside. Once nested exists,
    // even unshown, frame 0 gives no hint.
    EXPECT_EQ(host.dialogs.HelpTag(0, 10, 10), "a hint");
    EXPECT_EQ(host.dialogs.HelpTag(0, 30, 10), "");
    RecordingDialog nested("n", 20, 20);
    EXPECT_EQ(host.dialogs.HelpTag(0, 10, 10), "");
}

TEST(DialogLoop, IdleTimeComesAfterHalfASecondAndNotWhileEventsFlow)
{
    DialogTestHost host;
    RecordingDialog d("d", 50, 50);
    std::vector<uint32_t> at;
    const uint32_t start = host.platform.ticks;
    d.onidle = [&] { at.push_back(host.platform.ticks); };
    // Five waits: 30 ticks, not more than 30 yet.
    host.idle(5);
    host.then([&] { EXPECT_TRUE(at.empty()); });
    // A sixth wait makes 36 ticks at 6 each, the first total above 30.
    host.idle(1);
    host.then([&] { EXPECT_EQ(at.size(), 1u); });
    // Events every 5 ticks for a second: no idle time.
    for (int i = 0; i < 12; ++i)
        host.event(withmods(DialogEvent::MouseMoved, i, i, false, false, false), -1, 5);
    host.then([&] { EXPECT_EQ(at.size(), 1u); });
    host.idle(1).key(KEYESCAPE);
    d.ShowDialog();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GT(at[0] - start, 30u);
    // The second call comes 6 ticks after the last event, so the half second is counted from the
    // previous idle call: events hold idle time back but do not restart the count. That gives 36 +
    // 60 + 6 = 102.
    EXPECT_EQ(at[1] - start, 36u + 60u + 6u);
}

TEST(DialogLoop, ARepeatingPressComesBackWhileTheButtonIsHeld)
{
    DialogTestHost host;
    RecordingDialog d("d", 50, 50);
    int presses = 0;
    d.onpress = [&] {
        ++presses;
        d.SelectGrDevice();
        maymouserepeat(0);
    };
    host.then([&] { host.platform.button = true; }).press(20, 30);
    // Each wait and each event repeats it while the button is held...
    host.idle(2).mouse(DialogEvent::MouseWheel, 1, 1);
    // ...until the mouse moves.
    host.drag(21, 31).idle(2);
    host.then([&] { host.platform.button = false; }).release(21, 31).key(KEYESCAPE);
    d.ShowDialog();
    const std::string down = "MouseDown 20 30 0 0";
    // The presses add up like this: the press itself, one for each of the two waits, one ahead of
    // the wheel event and one ahead of the drag, which makes 5. The drag then ends the repeat, so
    // the last two waits add none.
    EXPECT_EQ(d.events(), (Calls{down, down, down, down, "MouseWheel 1 1 0", down, "MouseOk4Drag 20 30 0", "CloseBoxHit"}));
    EXPECT_EQ(presses, 5);
}

TEST(DialogLoop, ARepeatStopsWhenTheButtonIsUp)
{
    DialogTestHost host;
    RecordingDialog d("d", 50, 50);
    d.onpress = [&] {
        d.SelectGrDevice();
        maymouserepeat(0);
    };
    // The platform's button state is left at up, so a repeat is asked for but none of the three
    // waits brings one.
    host.press(5, 5).idle(3).key(KEYESCAPE);
    d.ShowDialog();
    EXPECT_EQ(d.events(), (Calls{"MouseDown 5 5 0 0", "CloseBoxHit"}));
}

struct SizedDialog : RecordingDialog {
    SizedDialog(int w, int h) : RecordingDialog("sized", w, h) { SetCanResize(1); }
};

DialogEvent sized(DialogEvent::Kind kind, int w, int h)
{
    DialogEvent e;
    e.kind = kind, e.x = w, e.y = h;
    return e;
}

TEST(DialogResize, TheImageGrowsByAHundredAndShrinksToFortyOver)
{
    DialogTestHost host;
    SizedDialog d(500, 400);
    // Making the dialog resizable has hidden the main window already, before the dialog is shown.
    EXPECT_FALSE(host.link.mainshown);
    auto imagesize = [&] {
        DialogHost::ImageLock lock(host.dialogs, 0);
        return std::to_string(lock.image()->width()) + "x" + std::to_string(lock.image()->height());
    };
    // BoundsChanged is a step of a resize under way and comes as Resize with 1; ResizeCompleted
    // comes with 0. Growing to 520 makes the image 520 + 100 by 400 + 100.
    host.event(sized(DialogEvent::BoundsChanged, 520, 400)).event(sized(DialogEvent::ResizeCompleted, 520, 400));
    host.then([&] {
        EXPECT_EQ(imagesize(), "620x500");
        EXPECT_EQ(d.width, 520);
    });
    // Shrinking leaves 40 to spare on each axis: 300 + 40 by 400 + 40.
    host.event(sized(DialogEvent::BoundsChanged, 300, 400)).event(sized(DialogEvent::ResizeCompleted, 300, 400));
    host.then([&] { EXPECT_EQ(imagesize(), "340x440"); });
    host.key(KEYESCAPE);
    d.ShowDialog();
    EXPECT_EQ(d.events(),
              (Calls{"Resize 520 400 1", "Resize 520 400 0", "Resize 300 400 1", "Resize 300 400 0", "CloseBoxHit"}));
    EXPECT_TRUE(host.link.mainshown);
    EXPECT_TRUE(host.frame(0).resizable);
    // The minimum stays at the width the dialog was made with, although the events shrank it to
    // 300.
    EXPECT_EQ(host.frame(0).minwidth, 500);
}

TEST(DialogResize, TheMainWindowReturnsOnlyWhenTheLastDialogCloses)
{
    DialogTestHost host;
    RecordingDialog outer("outer", 100, 100);
    outer.onpress = [&] {
        SizedDialog inner(200, 200);
        inner.ShowDialog();
        // inner has closed, yet outer is still open, so the main window stays hidden.
        EXPECT_FALSE(host.link.mainshown);
    };
    host.press(1, 1).key(KEYESCAPE).key(KEYESCAPE);
    outer.ShowDialog();
    EXPECT_TRUE(host.link.mainshown);
}

TEST(DialogResize, AFixedDialogRefusesZoomAndResizeAndAnswersItsMinimum)
{
    DialogTestHost host;
    RecordingDialog d("d", 120, 90);
    d.SetMinSize(100, 80);
    DialogEvent zoom = sized(DialogEvent::Zoom, 0, 0);
    // True tells that the event is dealt with, which keeps a fixed dialog from zooming; the
    // resizable one at the end answers false and leaves the zoom to the platform.
    EXPECT_TRUE(host.dialogs.HandleEvent(0, zoom));
    DialogEvent bounds = sized(DialogEvent::BoundsChanged, 300, 300);
    host.dialogs.HandleEvent(0, bounds);
    DialogEvent minimum = sized(DialogEvent::MinimumSize, 0, 0);
    EXPECT_TRUE(host.dialogs.HandleEvent(0, minimum));
    EXPECT_EQ(minimum.x, 100);
    EXPECT_EQ(minimum.y, 80);
    EXPECT_EQ(d.width, 120);
    EXPECT_TRUE(d.events().empty());
    SizedDialog r(200, 200);
    DialogEvent zoom2 = sized(DialogEvent::Zoom, 0, 0);
    EXPECT_FALSE(host.dialogs.HandleEvent(1, zoom2));
}

TEST(DialogDrawingBlock, RepaintWithoutADialogIsToldAndABlockStaysOpen)
{
    DialogTestHost host;
    // Device 10 is selected while no dialog exists, so the repaint has nothing to act on and
    // reports it.
    selectgrdevice(10);
    repaint();
    EXPECT_EQ(host.lastmessage, "Bad dialog device");
    host.lastmessage.clear();
    RecordingDialog d("d", 50, 50);
    d.BeginDraw();
    d.Repaint();
    EXPECT_EQ(d.drawnesting, 1);
    EXPECT_EQ(host.lastmessage, "");
    EXPECT_EQ(host.frame(0).invalidations, 1);
    d.EndDraw();
    EXPECT_EQ(d.drawnesting, 0);
}
