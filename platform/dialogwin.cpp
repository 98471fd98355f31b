/*
 * Runs the dialogs' windows on Qt. Qt's input handlers build a DialogEvent and pass it to send,
 * which lets the host handle it and then ends the innermost WaitEvent, so the host's modal loop
 * goes on after each event. Drawing goes the other way: Invalidate asks for a repaint, and
 * paintEvent copies the host's image under its lock. The frame keeps the last size known to the
 * host, to report only real changes, and its global origin, to turn the pointer's position into
 * window coordinates.
 */
#include "platform/dialogwin.h"

#include "graphics/windowplace.h"
#include "platform/clock.h"
#include "platform/inputstate.h"
#include "platform/qimagebridge.h"
#include "platform/qtgraphics.h"
#include "platform/grwindow.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// A resize is over once the size has kept still this long.
constexpr int kResizeSettleMs = 150;

void setmods(DialogEvent& e, Qt::KeyboardModifiers m)
{
    e.shift = m & Qt::ShiftModifier;
    e.alt = m & Qt::AltModifier;
    e.control = m & Qt::ControlModifier;
    e.meta = m & Qt::MetaModifier;
}

// The position is relative to the window and rounded to whole pixels; button and delta are left
// for the caller to fill in.
DialogEvent mouserecord(DialogEvent::Kind kind, const QSinglePointEvent* event)
{
    DialogEvent e;
    e.kind = kind;
    const QPoint p = event->position().toPoint();
    e.x = p.x(), e.y = p.y();
    setmods(e, event->modifiers());
    return e;
}

} // namespace

// ---------------------------------------------------------------- platform

DialogFrame* QtDialogPlatform::CreateFrame(DialogHost& host, int index)
{
    // Widgets need a QApplication, not just a QCoreApplication; the cast gives null for the latter
    // and for no application at all. The new frame has no parent widget, so Qt does not delete it
    // on its own.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return new DialogWindowFrame(host, index, *this);
}

// Returns true as soon as a dialog event arrives and false when ms pass without one. The record
// lives on this stack frame and is pushed and popped around exec, so waits holds only running
// waits, innermost last; a dialog opened while an event is being handled adds its own on top.
bool QtDialogPlatform::WaitEvent(int ms)
{
    QEventLoop loop;
    Wait wait{&loop, false};
    waits.push_back(&wait);
    // The loop is the timer's receiver, so when an event ends the wait early, destroying the loop
    // also cancels the timeout.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    waits.pop_back();
    return wait.got;
}

void QtDialogPlatform::EventArrived()
{
    // Events can also arrive while no wait is running, and then there is nothing to end.
    if (waits.empty())
        return;
    waits.back()->got = true;
    waits.back()->loop->quit();
}

uint32_t QtDialogPlatform::Ticks() { return kvp::clock().ticks(); }
bool QtDialogPlatform::ButtonDown() { return kvp::inputState().mouseButtonDown(); }

DialogPlatform& kv_qt_dialog_platform()
{
    static QtDialogPlatform platform;
    return platform;
}

// ---------------------------------------------------------------- window

DialogWindowFrame::DialogWindowFrame(DialogHost& h, int i, QtDialogPlatform& p)
    : QWidget(nullptr, Qt::Window), host(h), index(i), platform(p)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // Qt does not clear the background with this set, so paintEvent must fill every pixel it is
    // asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking Qt reports moves only while a button is held, and MouseMoved would never be
    // sent.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resizedone.setSingleShot(true);
    resizedone.setInterval(kResizeSettleMs);
    // Each change of size restarts the timer: changes at 0, 100 and 200 ms give one
    // ResizeCompleted at about 350 ms.
    QObject::connect(&resizedone, &QTimer::timeout, this, [this] {
        DialogEvent e;
        e.kind = DialogEvent::ResizeCompleted;
        e.x = width(), e.y = height();
        reported = size();
        send(e);
    });
}

void DialogWindowFrame::SetTitle(const std::string& title) { setWindowTitle(qtext(title.c_str())); }

// In a 1280 x 1024 area at 0,0 a 400 x 300 dialog is centred at 440,362. A 600 x 500 dialog at
// 340,262 contains it with a corner 100 pixels away, so it is left out and may be covered. One at
// 436,358 is within 8 pixels of the corner and is passed to placewindow as an obstacle, even if it
// contains the new one.
QRect placedialog(const QRect& area, int w, int h, const std::vector<QRect>& others)
{
    const QRect centred(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
    std::vector<ShownWindow> shown;
    for (const QRect& o : others) {
        // A question inside the dialog it asks about belongs over it.
        const bool samecorner = std::abs(o.x() - centred.x()) < 8 && std::abs(o.y() - centred.y()) < 8;
        if (samecorner || !o.contains(centred))
            shown.push_back({grrect(o), ShownWindow::Opened});
    }
    return qrect(placewindow(grrect(area), grrect(centred), shown));
}

void DialogWindowFrame::ShowCentred(int w, int h)
{
    w = std::max(w, 1), h = std::max(h, 1);
    if (resizable)
        resize(w, h);
    else
        setFixedSize(w, h);
    // Qt delivers a hidden window's resize event when it is shown; by then reported matches, so
    // the host is not told of a size it chose itself.
    reported = QSize(w, h);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    std::vector<QRect> others;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != this && other->isVisible() && dynamic_cast<DialogWindowFrame*>(other))
            others.push_back(other->geometry());
    move(placedialog(area, w, h, others).topLeft());
    show();
    raise();
    activateWindow();
    noteOrigin();
}

void DialogWindowFrame::HideFrame()
{
    // Stopped so that no ResizeCompleted reaches the host for a hidden window.
    resizedone.stop();
    QToolTip::hideText();
    hide();
}

void DialogWindowFrame::Invalidate()
{
    // update() may run only on the widget's thread, so a call from another thread is queued there;
    // it is dropped if the frame is destroyed first.
    if (QThread::currentThread() == thread())
        update();
    else
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

void DialogWindowFrame::SetResizable(bool on, int minw, int minh)
{
    const bool wasvisible = isVisible();
    resizable = on;
    Qt::WindowFlags flags = windowFlags();
    // A zoom button only on windows that may change their size.
    flags = on ? flags | Qt::WindowMaximizeButtonHint : flags & ~Qt::WindowMaximizeButtonHint;
    // Changing the flags hides a visible window, so they are set only when they differ, and the
    // window is shown again below.
    if (flags != windowFlags())
        setWindowFlags(flags);
    if (on) {
        setMinimumSize(std::max(minw, 1), std::max(minh, 1));
        // setFixedSize made minimum and maximum equal, so the maximum has to be lifted too.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
    if (wasvisible && !isVisible())
        show();
}

void DialogWindowFrame::SetCursorShape(int shape)
{
    if (shape == 8)
        setCursor(Qt::ClosedHandCursor);
    else
        unsetCursor();
}

// Subtracts the stored origin from the global pointer: 500,400 with the origin at 440,362 gives
// 60,38. The result can be negative or beyond the window's size when the pointer is outside.
bool DialogWindowFrame::LocalMouse(int* x, int* y)
{
    int gx = 0, gy = 0;
    kvp::inputState().mousePosition(&gx, &gy);
    *x = gx - originx.load(), *y = gy - originy.load();
    return true;
}

// Has to follow each move, resize and show, or LocalMouse would subtract an old corner.
void DialogWindowFrame::noteOrigin()
{
    const QPoint o = mapToGlobal(QPoint(0, 0));
    originx = o.x(), originy = o.y();
}

// The host handles the event before the wait ends, so the modal loop wakes to its results; the
// wait ends whether or not it was consumed.
bool DialogWindowFrame::send(DialogEvent& e)
{
    const bool consumed = host.HandleEvent(index, e);
    platform.EventArrived();
    return consumed;
}

// ---------------------------------------------------------------- events

bool DialogWindowFrame::event(QEvent* ev)
{
    if (ev->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(ev);
        const std::string text = host.HelpTag(index, help->pos().x(), help->pos().y());
        if (text.empty()) {
            QToolTip::hideText();
            ev->ignore();
        } else {
            // The tip goes away once the pointer leaves this 5 x 5 rectangle, so a neighbouring
            // item can show its own.
            QToolTip::showText(help->globalPos(), qtext(text.c_str()), this, QRect(help->pos(), QSize(5, 5)));
        }
        return true;
    }
    return QWidget::event(ev);
}

void DialogWindowFrame::paintEvent(QPaintEvent* ev)
{
    QPainter p(this);
    const QRect area = ev->rect();
    // Starts as the whole area to repaint and loses what the image covers. With a 400 x 300 area
    // and a 400 x 200 image, the strip from y = 200 down is filled white; without an image
    // everything is.
    QRegion outside(area);
    {
        DialogHost::ImageLock lock(host, index);
        if (const Image16* image = lock.image()) {
            const QRect shown = area & QRect(0, 0, lock.width(), lock.height());
            if (!shown.isEmpty())
                p.drawImage(shown, qimageview(*image), shown);
            outside -= QRegion(shown);
        }
    }
    for (const QRect& r : outside)
        p.fillRect(r, Qt::white);
}

void DialogWindowFrame::mousePressEvent(QMouseEvent* ev)
{
    DialogEvent e = mouserecord(DialogEvent::MouseDown, ev);
    // Left is 0, right 1 and any other button 2. Qt's default double-click handler calls this one,
    // so a second click arrives as another MouseDown.
    e.button = ev->button() == Qt::LeftButton ? 0 : ev->button() == Qt::RightButton ? 1 : 2;
    send(e);
}

void DialogWindowFrame::mouseMoveEvent(QMouseEvent* ev)
{
    DialogEvent e = mouserecord(ev->buttons() != Qt::NoButton ? DialogEvent::MouseDragged : DialogEvent::MouseMoved, ev);
    send(e);
}

void DialogWindowFrame::mouseReleaseEvent(QMouseEvent* ev)
{
    DialogEvent e = mouserecord(DialogEvent::MouseUp, ev);
    send(e);
}

void DialogWindowFrame::wheelEvent(QWheelEvent* ev)
{
    // One notch is 120; finer wheels add up to notches.
    wheelrest += ev->angleDelta().y();
    // Division drops the fraction toward zero and the rest is kept with its sign: three steps of
    // 50 give one notch and leave 30, three of -50 give -1 and leave -30.
    const int notches = wheelrest / 120;
    wheelrest -= notches * 120;
    if (notches == 0)
        return;
    DialogEvent e = mouserecord(DialogEvent::MouseWheel, ev);
    e.delta = notches;
    send(e);
}

void DialogWindowFrame::keyPressEvent(QKeyEvent* ev)
{
    const char code = kvkeycode(ev);
    if (!code) {
        QWidget::keyPressEvent(ev);
        return;
    }
    DialogEvent e;
    e.kind = DialogEvent::KeyDown;
    // The cast keeps codes above 127 from turning negative where char is signed.
    e.key = static_cast<unsigned char>(code);
    setmods(e, ev->modifiers());
    send(e);
}

void DialogWindowFrame::closeEvent(QCloseEvent* ev)
{
    // The host decides; the window goes when the dialog's loop has ended.
    ev->ignore();
    DialogEvent e;
    e.kind = DialogEvent::Close;
    send(e);
}

void DialogWindowFrame::resizeEvent(QResizeEvent*)
{
    noteOrigin();
    // Sizes the host already knows are not sent again; the origin is noted before this test, since
    // it may have moved all the same.
    if (size() == reported)
        return;
    reported = size();
    DialogEvent e;
    e.kind = DialogEvent::BoundsChanged;
    e.x = width(), e.y = height();
    send(e);
    resizedone.start();
}

void DialogWindowFrame::moveEvent(QMoveEvent*) { noteOrigin(); }

void DialogWindowFrame::showEvent(QShowEvent*) { noteOrigin(); }

void DialogWindowFrame::changeEvent(QEvent* ev)
{
    QWidget::changeEvent(ev);
    if (ev->type() != QEvent::WindowStateChange || !isMaximized())
        return;
    DialogEvent zoom;
    zoom.kind = DialogEvent::Zoom;
    // Maximizing is first offered as Zoom: a host that consumes it refuses, otherwise Zoomed
    // follows. Restoring waits for a zero timer, so the state is not changed again from inside its
    // own change event.
    if (send(zoom)) {
        // Refused: back to the size the dialog has.
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); });
        return;
    }
    DialogEvent zoomed;
    zoomed.kind = DialogEvent::Zoomed;
    send(zoomed);
}
