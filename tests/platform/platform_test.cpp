// The platform layer under the offscreen Qt platform: the GUI thread's loop,
// the blocking queue, the main window and its log view.
#include "platform/blockingqueue.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/eventloop.h"
#include "platform/mainwin.h"
#include "support/guiapp.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {


// Runs the loop until quit or until ms have passed.
void runfor(int ms)
{
    testapp().after(ms, [] { testapp().quit(); });
    testapp().run();
}

TEST(BlockingQueue, DeliversInOrderAndClosingWakesTheWaiter)
{
    kvp::BlockingQueue<int> q;
    q.push(1);
    q.push(2);
    int v = 0;
    ASSERT_TRUE(q.wait(v));
    EXPECT_EQ(v, 1);
    std::atomic<int> got{0};
    std::atomic<bool> ended{false};
    std::thread waiter([&] {
        int x;
        while (q.wait(x))
            got += x;
        ended = true;
    });
    q.push(3);
    q.close();
    waiter.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(got, 5);
    EXPECT_FALSE(q.push(4));
}

TEST(GuiApp, PostedCallsRunOnTheGuiThread)
{
    testapp();
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id ranon;
    std::thread worker([&] {
        testapp().post([&] {
            ranon = std::this_thread::get_id();
            testapp().quit();
        });
    });
    worker.join();
    // The posted call ends the loop; the bound would end only a lost one, and
    // reaches nothing once the test is over.
    auto bounded = std::make_shared<bool>(false);
    testapp().after(kvtest::kEventWaitMs, [bounded = std::weak_ptr<bool>(bounded)] {
        if (auto b = bounded.lock()) {
            *b = true;
            testapp().quit();
        }
    });
    testapp().run();
    EXPECT_FALSE(*bounded);
    EXPECT_EQ(ranon, gui);
}

TEST(GuiApp, PumpHandlesPendingCallsWithoutWaiting)
{
    testapp();
    int ran = 0;
    testapp().post([&] { ++ran; });
    for (int i = 0; i < 5 && !ran; ++i)
        testapp().pumpOnce();
    EXPECT_EQ(ran, 1);
}

// The idle call repeats at the period asked for, a tick being 1/60 s (none:
// one tick, never a loop that spins).
TEST(GuiApp, IdleCallRepeatsEverySleepPeriod)
{
    size_t calls = 0;
    testapp().setIdle([&] { ++calls; });
    testapp().setSleepTicks(2);
    EXPECT_EQ(testapp().sleepPeriodMs(), 33);
    EXPECT_TRUE(turntestappuntil([&] { return calls >= 6; }));
    testapp().setIdle(nullptr);
    for (const auto& [ticks, ms] : {std::pair{0u, 16}, {60u, 1000}, {20u, 333}}) {
        testapp().setSleepTicks(ticks);
        EXPECT_EQ(testapp().sleepPeriodMs(), ms) << ticks << " ticks";
    }
}

// A wait for an event that never comes ends at its bound and says so; the
// bound leaves the process time to name that failure before CTest ends it.
TEST(EventWait, ALostEventFailsItsTestWithinTheTimeOut)
{
    static_assert(2 * kvtest::kEventWaitSeconds <= KV_TEST_TIMEOUT);
    static_assert(kvtest::kEventWaitSeconds >= 60, "far past what load costs an event");
    int steps = 0;
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_FALSE(kvtest::waitforevent([] { return false; }, [&] {
        ++steps;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(50));
    EXPECT_GT(steps, 0);
    // An event that comes ends the wait, with no step more than it took.
    int n = 0;
    EXPECT_TRUE(kvtest::waitforevent([&] { return n == 3; }, [&] { ++n; }));
    EXPECT_EQ(n, 3);
}

TEST(GuiApp, NumbersStayInTheCLocale)
{
    testapp();
    char text[16];
    snprintf(text, sizeof text, "%.2f", 1.25);
    EXPECT_STREQ(text, "1.25");
}

TEST(Dialogs, CarriageReturnsBreakLines)
{
    EXPECT_EQ(kvp::displaytext("a\rb\r\nc\nd"), "a\nb\nc\nd");
}

struct Handler : kvp::MainWindowHandler {
    void obeyCommand(long c) override { commands.push_back(c); }
    void listenToMessage(long m, long) override { messages.push_back(m); }
    kvp::CommandStatus findCommandStatus(long c) override
    {
        kvp::CommandStatus s;
        s.enabled = c != 1201;
        return s;
    }
    void closeRequested() override { ++closes; }
    bool keyDown(char key, int modifiers, int window, int, int) override
    {
        keys.push_back(std::string(1, key) + " " + std::to_string(modifiers) + " " + std::to_string(window));
        return usekeys;
    }
    void keyUp() override { ++keyups; }
    void mouseUp() override { ++mouseups; }
    std::vector<long> commands, messages;
    std::vector<std::string> keys;
    bool usekeys = true;
    int closes = 0, keyups = 0, mouseups = 0;
};

TEST(MainWindow, LogLinesOpenAndClose)
{
    testapp();
    Handler h;
    kvp::MainWindowView w(&h);
    w.logCloseLine({{0x0000FF, "first "}, {0x01000000, "line"}});
    w.logSetOpenLine({{0, "10%"}});
    w.logSetOpenLine({{0, "20%"}});
    EXPECT_EQ(w.logText(), "first line\n20%");
    w.logCloseLine({{0, "done"}});
    EXPECT_EQ(w.logText(), "first line\ndone\n");
    w.logClear();
    EXPECT_EQ(w.logText(), "");
}

TEST(MainWindow, PictureShowsTheWindow)
{
    testapp();
    Handler h;
    kvp::MainWindowView w(&h);
    w.addMenu("File");
    w.addMenuItem("Open...", 3, "Ctrl+O");
    w.addToolButton(50, "Open", 1000, "Open a file");
    w.addCaption(20);
    w.setCaption(20, "Waiting");
    w.setBounds(40, 40, 560, 360);
    w.show();
    runfor(100);
    int l, t, r, b;
    w.bounds(&l, &t, &r, &b);
    EXPECT_EQ(r - l, 520);
    EXPECT_EQ(b - t, 320);

    const std::string path = std::filesystem::temp_directory_path() / "kv_platform_grab.png";
    ASSERT_TRUE(w.grab(path));
    QImage picture(QString::fromStdString(path));
    std::filesystem::remove(path);
    ASSERT_EQ(picture.width(), 520);
    // Not a blank picture: the menu bar, tool bar and text draw something.
    const QRgb corner = picture.pixel(picture.width() - 2, picture.height() - 2);
    int differing = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            differing += picture.pixel(x, y) != corner;
    EXPECT_GT(differing, 50);

}

QWidget* mainwidget()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->inherits("QMainWindow"))
            return top;
    return nullptr;
}

TEST(MainWindow, KeysAndReleasesReachTheHandlerFirst)
{
    testapp();
    Handler h;
    kvp::MainWindowView w(&h);
    w.show();
    QWidget* top = mainwidget();
    ASSERT_NE(top, nullptr);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : top;
    // Devices of the test's own: the shared defaults would outlive the registry they sit in.
    const QInputDevice keyboard(QStringLiteral("test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
    const QPointingDevice mouse(QStringLiteral("test mouse"), 2, QInputDevice::DeviceType::Mouse,
                                QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3);
    auto key = [&](QEvent::Type type, int k, Qt::KeyboardModifiers mods, const QString& text) {
        return QKeyEvent(type, k, mods, 0, 0, 0, text, false, 1, &keyboard);
    };
    auto press = [&](int k, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent e = key(QEvent::KeyPress, k, mods, text);
        return QApplication::sendEvent(target, &e) && e.isAccepted();
    };
    press(Qt::Key_A, Qt::NoModifier, "a");
    press(Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
    press(Qt::Key_Left, Qt::ShiftModifier, "");
    press(Qt::Key_PageDown, Qt::AltModifier, "");
    press(Qt::Key_F5, Qt::NoModifier, "");  // no key code of ours
    EXPECT_EQ(h.keys, (std::vector<std::string>{"a 0 -1", "c 8 -1", "\x1c 2 -1", "\x0c 4 -1"}));
    QKeyEvent up = key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(target, &up);
    EXPECT_EQ(h.keyups, 1);
    // A release seen by a widget and again by its parent counts once.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier, &mouse);
    QApplication::sendEvent(top, &release);
    EXPECT_EQ(h.mouseups, 1);
    // A dialog's own keys stay the dialog's.
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    dialog.show();
    field->setFocus();
    QKeyEvent typed = key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(field, &typed);
    EXPECT_EQ(h.keys.size(), 4u);
    EXPECT_EQ(field->text(), "b");
    // Qt made default devices on the way; they must go before the application does at exit.
    for (const QInputDevice* device : QInputDevice::devices())
        if (device->parent() == qApp)
            delete device;
}

TEST(MainWindow, CloseBoxAsksTheHandlerAndKeepsTheWindow)
{
    testapp();
    Handler h;
    kvp::MainWindowView w(&h);
    w.show();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            top->close();
    EXPECT_EQ(h.closes, 1);
    EXPECT_TRUE(w.isVisible());
}

} // namespace

namespace {

TEST(Desktop, FileAddressesAreEncoded)
{
    EXPECT_EQ(kvp::fileurl("/a b/c.htm", "x"), "file:///a%20b/c.htm#x");
    EXPECT_EQ(kvp::fileurl("/h/index.htm", ""), "file:///h/index.htm");
    kvp::ProcessInfo info;
    ASSERT_TRUE(kvp::processinfo(info));
    EXPECT_EQ(info.name, "platform_tests");
    EXPECT_GT(info.pid, 0);
    EXPECT_GE(info.systemticks, info.launchedticks);
}

TEST(Dialogs, ChooserShowsItsMessageAndStartsInTheFolder)
{
    testapp();
    const std::string folder = std::filesystem::temp_directory_path().string();
    std::string seenfolder;
    bool messageshown = false;
    // Once the chooser shows, however late.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        seenfolder = dialog->directory().absolutePath().toStdString();
        for (QLabel* label : dialog->findChildren<QLabel*>())
            messageshown = messageshown || label->text() == QStringLiteral("Pick two\nfiles");
        dialog->reject();
    });
    poll.start();
    kvp::FileChoice choice;
    choice.title = "Merge";
    choice.message = "Pick two\rfiles";
    choice.folder = folder;
    choice.multiple = true;
    std::vector<std::string> paths{"kept"};
    EXPECT_FALSE(kvp::systemDialogs().openFiles(choice, paths));
    EXPECT_EQ(paths, std::vector<std::string>{"kept"});
    EXPECT_TRUE(messageshown);
    EXPECT_EQ(seenfolder, folder);
}

} // namespace
