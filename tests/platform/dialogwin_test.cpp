// The dialog windows on Qt (offscreen platform): Qt's events reach the
// dialog's operations, the window shows the dialog's image and follows its
// size rules, and the modal loop waits on Qt's event loop.
#include "graphics/dialogtesthost.h"
#include "graphics/graphwindows.h"
#include "graphics/grservices.h"
#include "graphics/buttons.h"
#include "graphics/painting.h"
#include "graphics/picsheet.h"
#include "graphics/primitives.h"
#include "graphics/scrollbar.h"
#include "platform/dialogwin.h"
#include "platform/inputstate.h"
#include "platform/qtgraphics.h"
#include "support/eventwait.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Calls = std::vector<std::string>;

// Makes a Qt-backed dialog host the current one for the length of a test. The members are built
// before the constructor's body runs, so dialoghost points at a finished object. Declare this
// before the dialogs of a test, so that it outlives them.
struct QtDialogHost : ScopedTestHost {
    QtDialogHost()
    {
        dialoghost = &dialogs;
        selectgrdevice(0);
        // A test whose script went wrong fails instead of waiting for ever.
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            // A recorded failure does not end the test by itself, so the dialog is closed as well
            // and ShowDialog can return.
            ADD_FAILURE() << "a dialog was still open after " << kvtest::kEventWaitSeconds << " s";
            dialogs.CloseDialogWindow(0);
            // The timer repeats. After the first long wait it fires every half second, so that
            // dialogs nested in one another are closed in turn.
            watchdog.setInterval(500);
        });
        watchdog.start(kvtest::kEventWaitMs);
    }
    ~QtDialogHost() override { selectgrdevice(0); }
    DialogHost dialogs{kv_qt_dialog_platform()};
    DialogLink link;
    QTimer watchdog;
};

// The visible window of stack entry `index`, or null.
DialogWindowFrame* frameof(int index)
{
    // Qt also lists hidden windows and those of other kinds, hence the cast and the visibility
    // check. Index 0 is the lowest open dialog and 1 the one opened over it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<DialogWindowFrame*>(w))
            if (f->Index() == index && f->isVisible())
                return f;
    return nullptr;
}

// Runs f inside the modal loop of the dialog about to be shown.
void during(const std::function<void()>& f) { QTimer::singleShot(0, qApp, f); }

// Handles events for the whole time, whatever happens. It suits checks that something does not
// happen, where there is no condition to wait for.
void settle(int ms = 20)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Handles events until the condition holds.
bool waitfor(const std::function<bool()>& done)
{
    // Each pass handles events for at most about 5 ms, so the condition is looked at again soon
    // after it comes true.
    return kvtest::waitforevent(done, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
}

// Delivers the event at once, before returning. The argument button is the one that changed and
// buttons are those held afterwards: a press has left in both, a move during a drag has none and
// left, and a release has left and none.
void send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Qt counts the angle in eighths of a degree, so 120 is one notch of a common wheel, and a
// positive angle turns it away from the user.
void wheel(QWidget* w, QPoint p, int angle)
{
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

// A window of the same size as an open one opens beside it, not over it; one
// of another size inside it (a question over its window) stays centred.
TEST(DialogWindow, WindowsOpenedLaterAreTiledNotStacked)
{
    const QRect area(0, 40, 1600, 1160);
    const QRect centred(550, 490, 500, 260);
    // Centred in the area: 0 + (1600 - 500) / 2 = 550 across and 40 + (1160 - 260) / 2 = 490 down.
    // The 300 by 100 question fits inside that window and is centred the same way, at 650 and 570.
    EXPECT_EQ(placedialog(area, 500, 260, {}), centred);
    EXPECT_EQ(placedialog(area, 300, 100, {centred}), QRect(650, 570, 300, 100)) << "a question over it";
    // Two pixels taller than the open window, it no longer fits inside it and has to go beside it.
    EXPECT_EQ(placedialog(area, 500, 262, {centred}).size(), QSize(500, 262));
    EXPECT_FALSE(placedialog(area, 500, 262, {centred}).intersects(centred)) << "one a little taller";
    const QRect second = placedialog(area, 500, 260, {centred});
    EXPECT_FALSE(second.intersects(centred));
    const QRect third = placedialog(area, 500, 260, {centred, second});
    EXPECT_FALSE(third.intersects(centred) || third.intersects(second));
    // A screen full of them: cascaded, never two at one corner.
    std::vector<QRect> open;
    // At most 3 columns and 4 rows of this size fit side by side, 12 windows in all, so 30 of them
    // must overlap. What is still asked is that no two share a top left corner and that each stays
    // wholly within the area.
    for (int k = 0; k < 30; ++k) {
        const QRect r = placedialog(area, 500, 260, open);
        for (const QRect& o : open)
            EXPECT_FALSE(o.topLeft() == r.topLeft()) << k;
        EXPECT_TRUE(area.contains(r)) << k;
        open.push_back(r);
    }
}

TEST(DialogWindow, QtEventsBecomeTheDialogsCalls)
{
    QtDialogHost host;
    RecordingDialog d("events", 200, 150);
    // Queued before ShowDialog, which blocks until the dialog closes, so the script runs inside
    // the modal loop. It has to end by closing the dialog. An ASSERT that fails leaves just this
    // lambda, and then the watchdog closes the dialog.
    during([&] {
        DialogWindowFrame* f = frameof(0);
        ASSERT_NE(f, nullptr);
        // The record gives x, y, button and modifiers. The right button is 1 and the left 0; Shift
        // is 2, Alt 4 and Control 8.
        QTest::mouseClick(f, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
        QTest::mouseClick(f, Qt::LeftButton, Qt::AltModifier, QPoint(11, 21));
        QTest::mouseClick(f, Qt::LeftButton, Qt::ControlModifier, QPoint(12, 22));
        // A refused drag, then an accepted one.
        send(f, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
        // The first move with the button held asks once whether a drag may start, giving the place
        // of the press. After the refusal, neither the second move nor the release is reported.
        send(f, QEvent::MouseMove, {35, 35}, Qt::NoButton, Qt::LeftButton);
        send(f, QEvent::MouseMove, {36, 36}, Qt::NoButton, Qt::LeftButton);
        send(f, QEvent::MouseButtonRelease, {36, 36}, Qt::LeftButton, Qt::NoButton);
        d.okdrag = 1;
        send(f, QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
        // This move starts the drag and is itself not reported as one. Its Shift reaches the
        // question as the 2 in "MouseOk4Drag 40 40 2". The next move gives the first MouseDrag,
        // from the press at 40 40 to 45 43.
        send(f, QEvent::MouseMove, {42, 41}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(f->cursor().shape(), Qt::ClosedHandCursor);
        send(f, QEvent::MouseMove, {45, 43}, Qt::NoButton, Qt::LeftButton);
        send(f, QEvent::MouseButtonRelease, {46, 44}, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
        wheel(f, {5, 6}, 120);
        wheel(f, {5, 6}, -120);
        wheel(f, {5, 6}, 60);  // half a notch: nothing yet
        // With no button held the move makes no call of its own, but it sets the pointer position
        // 70 80 that both KeyDown calls carry.
        send(f, QEvent::MouseMove, {70, 80}, Qt::NoButton, Qt::NoButton);
        QTest::keyClick(f, Qt::Key_Tab);
        QTest::keyClick(f, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(f, Qt::Key_Escape);
    });
    EXPECT_EQ(d.ShowDialog(), 0);
    // Tab arrives as 9 and Control+C as the letter's code 99 with modifier 8. Escape is no KeyDown
    // at all but a hit on the close box.
    EXPECT_EQ(d.events(), (Calls{"MouseDown 10 20 1 2", "MouseDown 11 21 0 4", "MouseDown 12 22 0 8",
                                 "MouseDown 30 30 0 0", "MouseOk4Drag 30 30 0", "MouseDown 40 40 0 0",
                                 "MouseOk4Drag 40 40 2", "MouseDrag 40 40 45 43", "MouseDrop 40 40 46 44",
                                 "MouseWheel 5 6 1", "MouseWheel 5 6 -1", "KeyDown 9 0 70 80", "KeyDown 99 8 70 80",
                                 "CloseBoxHit"}));
    EXPECT_EQ(frameof(0), nullptr);
}

TEST(DialogWindow, TheCloseBoxClosesOnlyWhenTheDialogAllows)
{
    QtDialogHost host;
    RecordingDialog d("close", 100, 100);
    d.autoclose = 0;
    during([&] {
        DialogWindowFrame* f = frameof(0);
        ASSERT_NE(f, nullptr);
        f->close();
        // Gives a wrongly accepted close the time to take the window away before its visibility is
        // checked.
        settle();
        EXPECT_TRUE(f->isVisible());
        d.autoclose = 1;
        f->close();
    });
    EXPECT_EQ(d.ShowDialog(), 0);
    // Two requests to close leave a single CloseBoxHit in the record.
    EXPECT_EQ(d.events(), Calls{"CloseBoxHit"});
}

TEST(DialogWindow, AClickInALowerDialogDoesNothing)
{
    QtDialogHost host;
    RecordingDialog outer("outer", 200, 200);
    // Runs within the outer dialog's handling of the press, so the inner ShowDialog starts a
    // second modal loop inside the first.
    outer.onpress = [&] {
        outer.onpress = nullptr;
        RecordingDialog inner("inner", 100, 100);
        during([&] {
            DialogWindowFrame* lower = frameof(0);
            ASSERT_NE(lower, nullptr);
            // Sent straight to the lower window, past any blocking of its input by the window
            // system, so the dialog code itself has to drop it.
            send(lower, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
            send(lower, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
            QTest::keyClick(frameof(1), Qt::Key_Escape);
        });
        inner.ShowDialog();
        EXPECT_EQ(inner.events(), Calls{"CloseBoxHit"});
        // Queued after the inner dialog has closed. Queued earlier, it would have run in the inner
        // loop, with the inner dialog still on top.
        during([&] { QTest::keyClick(frameof(0), Qt::Key_Escape); });
    };
    during([&] { QTest::mouseClick(frameof(0), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1)); });
    outer.ShowDialog();
    // The press at 5 5 is missing here, which shows that the lower dialog ignored it.
    EXPECT_EQ(outer.events(), (Calls{"MouseDown 1 1 0 0", "CloseBoxHit"}));
}

TEST(DialogWindow, TheWindowShowsTheImageAndTheCutTitle)
{
    QtDialogHost host;
    const std::string title(300, 'x');
    RecordingDialog d(title.c_str(), 120, 80);
    d.onform = [&] {
        d.BeginDraw();
        // Drawing colours keep red in the lowest byte: 0x0000FF comes out as QColor(255, 0, 0) in
        // the check below.
        setfillstyle(0, 0x0000FF);
        setcolor(0x0000FF);
        bar(10, 10, 30, 20);
        d.EndDraw();
        d.Repaint();
    };
    during([&] {
        DialogWindowFrame* f = frameof(0);
        ASSERT_NE(f, nullptr);
        // The title of 300 letters is cut to 255.
        EXPECT_EQ(f->windowTitle(), QString(255, 'x'));
        EXPECT_EQ(f->size(), QSize(120, 80));
        // Centred on the main screen's available area.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_NEAR(f->geometry().center().x(), area.center().x(), 2);
        EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
        const QImage shot = f->grab().toImage();
        // The point 15, 15 lies inside the bar from 10, 10 to 30, 20. The point 50, 50 lies
        // outside it and shows the white ground.
        EXPECT_EQ(shot.pixelColor(15, 15), QColor(255, 0, 0));
        EXPECT_EQ(shot.pixelColor(50, 50), QColor(255, 255, 255));
        QTest::keyClick(f, Qt::Key_Escape);
    });
    d.ShowDialog();
}

TEST(DialogWindow, AResizableWindowReportsItsSizeLiveThenAtTheEnd)
{
    QtDialogHost host;
    RecordingDialog d("sized", 500, 400);
    d.SetCanResize(1);
    EXPECT_FALSE(host.link.mainshown);
    during([&] {
        DialogWindowFrame* f = frameof(0);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
        f->resize(520, 400);
        // The live report, marked 1, is there as soon as resize returns. The final one, marked 0,
        // follows later from the event loop and so has to be waited for.
        EXPECT_EQ(d.events(), Calls{"Resize 520 400 1"});
        waitfor([&] { return d.events().size() >= 2; });
        EXPECT_EQ(d.events(), (Calls{"Resize 520 400 1", "Resize 520 400 0"}));
        {
            // The image is kept 100 pixels larger than the window each way, 620 by 500 for 520 by
            // 400. The block ends the lock before the next resize.
            DialogHost::ImageLock lock(host.dialogs, 0);
            EXPECT_EQ(lock.image()->width(), 620);
            EXPECT_EQ(lock.image()->height(), 500);
        }
        // The minimum size holds.
        f->resize(100, 100);
        // The size the dialog was made with is also its minimum, so Qt raises the 100 by 100 asked
        // for to 500 by 400.
        EXPECT_EQ(f->size(), QSize(500, 400));
        QTest::keyClick(f, Qt::Key_Escape);
    });
    d.ShowDialog();
    EXPECT_TRUE(host.link.mainshown);
}

TEST(DialogWindow, ZoomingAFixedDialogDoesNothing)
{
    QtDialogHost host;
    RecordingDialog d("fixed", 150, 100);
    during([&] {
        DialogWindowFrame* f = frameof(0);
        ASSERT_NE(f, nullptr);
        f->setWindowState(Qt::WindowMaximized);
        // The maximized state is taken back through the event loop, not within the call that sets
        // it.
        EXPECT_TRUE(waitfor([&] { return !f->isMaximized(); }));
        EXPECT_EQ(f->size(), QSize(150, 100));
        QTest::keyClick(f, Qt::Key_Escape);
    });
    d.ShowDialog();
    // No Resize stands in the record, so the dialog was not told of the attempt.
    EXPECT_TRUE(d.events() == Calls{"CloseBoxHit"});
}

TEST(DialogWindow, TheHintShowsAsToolTipAtThePointer)
{
    QtDialogHost host;
    RecordingDialog d("hint", 150, 100);
    d.hint = "Press to start";
    d.hintwidth = 50;
    during([&] {
        DialogWindowFrame* f = frameof(0);
        ASSERT_NE(f, nullptr);
        // The hint covers the first 50 pixels across: x = 10 lies within them, while x = 80 below
        // lies past them and takes the tip away.
        QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), f->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(f, &help);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QString("Press to start"));
        QHelpEvent none(QEvent::ToolTip, QPoint(80, 10), f->mapToGlobal(QPoint(80, 10)));
        QApplication::sendEvent(f, &none);
        // Qt hides a tool tip after a short delay, so this waits instead of checking at once.
        EXPECT_TRUE(waitfor([] { return !QToolTip::isVisible(); }));
        QTest::keyClick(f, Qt::Key_Escape);
    });
    d.ShowDialog();
}

TEST(DialogWindow, TheMousePositionComesFromTheInterfaceTasksDialog)
{
    // Stands in for the real pointer while it lives, so the test does not depend on where the
    // mouse is.
    struct Pointer : kvp::InputState {
        Pointer() { kvp::setInputState(this); }
        ~Pointer() override { kvp::setInputState(nullptr); }
        unsigned modifiers() override { return 0; }
        bool mouseButtonDown() override { return false; }
        void mousePosition(int* x, int* y) override { *x = gx, *y = gy; }
        int gx = 0, gy = 0;
    } pointer;
    QtDialogHost host;
    RecordingDialog d("mouse", 150, 100);
    during([&] {
        DialogWindowFrame* f = frameof(0);
        ASSERT_NE(f, nullptr);
        const QPoint origin = f->mapToGlobal(QPoint(0, 0));
        // The pointer is given in screen coordinates, 33 and 44 from the window's own corner. The
        // dialog should report just these offsets.
        pointer.gx = origin.x() + 33, pointer.gy = origin.y() + 44;
        d.SelectGrDevice();
        int x = 0, y = 0;
        // A worker task on a graph window still reads the interface task's dialog.
        std::thread([&] {
            // The interface thread is blocked in join meanwhile, so the position has to be found
            // without its handling any event. After the join, x and y can be read without a lock.
            selectgrdevice(2);
            getmousepos(2, &x, &y);
        }).join();
        EXPECT_EQ(x, 33);
        EXPECT_EQ(y, 44);
        QTest::keyClick(f, Qt::Key_Escape);
    });
    d.ShowDialog();
}

TEST(DialogWindow, TextSitsOnItsBaselineEightPixelsBelowTheTop)
{
    QtDialogHost host;
    kv_install_qt_graphics();
    RecordingDialog d("text", 60, 40);
    d.BeginDraw();
    setcolor(0);
    macApp->SecDrawString("HHH", 5, 5);
    d.EndDraw();
    // Both start outside the image. If nothing is drawn, bottom stays -1 and the check against 11
    // fails.
    int top = 99, bottom = -1;
    {
        DialogHost::ImageLock lock(host.dialogs, 0);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (lock.image()->pixel(x, y) < 0x4000)
                    top = std::min(top, y), bottom = std::max(bottom, y);
    }
    EXPECT_GE(top, 5);
    // Text placed at y = 5 has its baseline at 5 + 8 = 13. H has no part below the baseline, so
    // its lowest dark row must lie at 13 or at most two rows above.
    EXPECT_GE(bottom, 11);
    EXPECT_LE(bottom, 13);
    // Takes out what kv_install_qt_graphics put in, so that later tests do not draw through it.
    setgrservices(nullptr);
    setgrframemaker(nullptr);
}

// A small dialog of the drawn widgets, as a user sees it: KV_SCREENSHOT=file.png
// saves the window (run it on a display to see the frame too).
struct WidgetDialog : GADialogWindow {
    WidgetDialog() : GADialogWindow("Drawn widgets", 330, 210) {}
    void FormCreate() override { PaintAll(); }
    void PaintAll()
    {
        BeginDraw();
        // The ground is filled first, because PaintAll also runs after clicks and has to cover the
        // former state of the widgets.
        setfillstyle(0, 0xECECEC);
        setcolor(0xECECEC);
        bar(0, 0, width, height);
        setcolor(0x000000);
        macApp->SecDrawString("Choose the colours of the clusters", 12, 12);
        ticked.Paint();
        plain.Paint();
        disabled.Paint();
        choice.Paint();
        bar3d(10, 120, 280, 140);
        setcolor(0x804000);
        drawPatternRect(1, 14, 124, 276, 136, 0);
        vertical.Paint();
        horizontal.Paint();
        // Drawn before the three buttons, which lie on it and would otherwise be covered.
        MyDrawPlacard(0, 170, 330, 210, 0);
        back.Paint();
        cancel.Paint();
        ok.Paint();
        EndDraw();
        Repaint();
    }
    // Each way out ends the drawing begun here exactly once. The first branch does so before
    // PaintAll, which begins a drawing of its own. The widgets are asked in turn, and the first to
    // take the click ends the search.
    void MouseDown(int x, int y, int, int) override
    {
        BeginDraw();
        if (ticked.ProcessClick(x, y) || plain.ProcessClick(x, y) || choice.ProcessClick(x, y)) {
            EndDraw();
            PaintAll();
            return;
        }
        if (vertical.ProcessMouseDown(x, y)) {
            EndDraw();
            Repaint();
            return;
        }
        if (ok.ProcessClick(x, y))
            CloseDialog(1);
        else if (cancel.ProcessClick(x, y))
            CloseDialog(0);
        EndDraw();
        Repaint();
    }
    BHCheckBox ticked{14, 34, 14, 16, 1, "Shown in every view", "Show the cluster centres"};
    BHCheckBox plain{14, 56, 14, 16, 0, nullptr, "Translucent hulls"};
    BHCheckBox disabled{14, 78, 14, 16, 1, nullptr, "Not available here"};
    BHCheckBox choice{200, 34, 14, 16, 1, nullptr, "One of many"};
    // Judging by the numbers, scroll bars take two corners: this one is 16 wide and 150 tall, the
    // next one 270 wide and 16 tall. The boxes and buttons take a corner, a width and a height.
    BHHScrollBar vertical{300, 10, 316, 160, 1200};
    BHWScrollBar horizontal{10, 146, 280, 162, 900};
    BHButtonArrow back{10, 180, 34, 22, ButtonStyle::normal, "Back", 0, 0x000000};
    BHButton cancel{160, 180, 76, 22, ButtonStyle::chosen, nullptr, "Cancel"};
    BHButton ok{244, 180, 76, 22, ButtonStyle::normal, "Applies the colours", "OK"};
};

TEST(DialogWindow, TheDrawnWidgetsWorkInADialog)
{
    struct PicturesHost : QtDialogHost {
        void InterDrawPicture(int device, int picture, int x1, int y1, int x2, int y2) override
        {
            // Devices from 10 up are dialogs here; pictures for lower devices are left undrawn.
            if (device >= 10)
                DialogDrawPicture(picture, x1, y1, x2, y2);
        }
    } host;
    struct ButtonUp : kvp::InputState {
        ButtonUp() { kvp::setInputState(this); }
        ~ButtonUp() override { kvp::setInputState(nullptr); }
        unsigned modifiers() override { return 0; }
        // The clicks below are made by the test and do not move the real button, so its state is
        // fixed as up.
        bool mouseButtonDown() override { return false; }
        void mousePosition(int* x, int* y) override { *x = 0, *y = 0; }
    } buttonup;
    kv_install_qt_graphics();
    const PictureSheet sheet;
    // The sheet is handed over by address, so it is unset at the end, before it goes out of scope.
    setstockpictures(&sheet);
    WidgetDialog d;
    // Set before ShowDialog, so that the first painting already shows these states.
    d.disabled.enabled = 0;
    d.choice.choicelook = 1;
    d.vertical.SetThValue(300);
    during([&] {
        DialogWindowFrame* f = frameof(0);
        ASSERT_NE(f, nullptr);
        settle();
        // Two pictures are saved: the screen area with the window's frame, and under the added
        // ".widget.png" the window's contents alone. The longer settling gives the display time to
        // show the window.
        if (const char* out = getenv("KV_SCREENSHOT")) {
            settle(300);
            QScreen* screen = QGuiApplication::primaryScreen();
            const QRect g = f->frameGeometry();
            screen->grabWindow(0, g.x(), g.y(), g.width(), g.height()).save(QString::fromUtf8(out));
            f->grab().save(QString::fromUtf8(out) + ".widget.png");
        }
        // A click on the label of the second box ticks it; one on OK ends the dialog.
        QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(60, 63));
        // The second box covers 14 to 28 across and 56 to 72 down. The click at 60, 63 is level
        // with it but to its right, on the label.
        EXPECT_EQ(d.plain.state, 1);
        const QImage shot = f->grab().toImage();
        EXPECT_NE(shot.pixelColor(20, 64), QColor(0xEC, 0xEC, 0xEC)) << "the box is drawn";
        QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(280, 190));
    });
    // The click at 280, 190 falls on OK, which spans 244 to 320 and 180 to 202, and its
    // CloseDialog(1) becomes the result.
    EXPECT_EQ(d.ShowDialog(), 1);
    setstockpictures(nullptr);
    setgrservices(nullptr);
    setgrframemaker(nullptr);
}

TEST(DialogWindow, TheWaitEndsWithAnEventOrAfterATenthOfASecond)
{
    DialogPlatform& platform = kv_qt_dialog_platform();
    // Without an event it lasts its time: a shorter timer set before it, which
    // Qt's loop serves in the order they fall due, comes inside the wait.
    bool shorter = false;
    QTimer::singleShot(90, qApp, [&] { shorter = true; });
    // False means that the time ran out, true that an event ended the wait.
    EXPECT_FALSE(platform.WaitEvent(100));
    EXPECT_TRUE(shorter) << "the wait ended before its time";
    // Given as long as a test waits for any event, the wait ends with the event.
    QTimer::singleShot(10, qApp, [] { static_cast<QtDialogPlatform&>(kv_qt_dialog_platform()).EventArrived(); });
    QElapsedTimer t;
    t.start();
    // The 10 ms timer fires inside this wait's own event loop, so EventArrived is called while the
    // wait is under way.
    EXPECT_TRUE(platform.WaitEvent(kvtest::kEventWaitMs));
    EXPECT_LT(t.elapsed(), kvtest::kEventWaitMs) << "the event was lost";
}
