/*
 * Wraps QApplication as the shell's event loop. Calls from other threads and delayed calls are
 * tied to the application object, so they run on the GUI thread, and one repeating timer drives
 * the idle function.
 */
#include "platform/eventloop.h"

#include "engine/clocale.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace kvp {

// app comes first so that it exists before the timer and is destroyed after it.
struct GuiApp::Impl {
    Impl(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
    QTimer idle;
    std::function<void()> idlefn;
};

GuiApp::GuiApp(int& argc, char** argv) : d(new Impl(argc, argv))
{
    // QApplication has just set the user's locale: numbers stay in "C".
    kv_init_c_locale();
    // Closing the main window goes through the quit command, which decides.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Kestrivale"));
    d->idle.setTimerType(Qt::CoarseTimer);
    // The timer runs from construction on, so ticks before setIdle find no function and do
    // nothing.
    QObject::connect(&d->idle, &QTimer::timeout, [this] {
        if (d->idlefn)
            d->idlefn();
    });
    setSleepTicks(20);
}

GuiApp::~GuiApp() { delete d; }

void GuiApp::post(std::function<void()> fn)
{
    // Queued even when called on the GUI thread, so fn never runs inside post itself.
    QMetaObject::invokeMethod(&d->app, std::move(fn), Qt::QueuedConnection);
}

bool GuiApp::pumpOnce()
{
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    return dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
}

void GuiApp::setIdle(std::function<void()> fn) { d->idlefn = std::move(fn); }

void GuiApp::setSleepTicks(unsigned ticks)
{
    // A tick is 1/60 s: 20 give 333 ms, and 0 counts as 1, giving 16 ms.
    const int ms = int(ticks ? ticks : 1) * 1000 / 60;
    // An unchanged period leaves the timer alone, as restarting it on frequent calls would keep
    // putting the idle call off.
    if (d->idle.interval() != ms || !d->idle.isActive())
        d->idle.start(ms);
}

int GuiApp::sleepPeriodMs() const { return d->idle.interval(); }

int GuiApp::run() { return QApplication::exec(); }

// Leaves the loop without closing the windows: the quit command has decided.
void GuiApp::quit() { QCoreApplication::exit(0); }

void GuiApp::after(int ms, std::function<void()> fn) { QTimer::singleShot(ms, &d->app, std::move(fn)); }

int GuiApp::screenDepth()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->depth() : 0;
}

void GuiApp::screenBounds(int* left, int* top, int* right, int* bottom)
{
    QScreen* s = QGuiApplication::primaryScreen();
    // The right and bottom handed out lie one past the last pixel, unlike QRect::right(): the
    // fallback gives 1280 and 1024.
    const QRect r = s ? s->availableGeometry() : QRect(0, 0, 1280, 1024);
    *left = r.left(), *top = r.top(), *right = r.x() + r.width(), *bottom = r.y() + r.height();
}

std::string GuiApp::applicationFilePath() { return QCoreApplication::applicationFilePath().toUtf8().toStdString(); }

} // namespace kvp
