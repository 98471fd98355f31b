// The graph windows on Qt: text and anti-aliased lines in the images, the
// window that shows them, its context menu, sizing and closing. Runs under
// QT_QPA_PLATFORM=offscreen, or on a display (KV_SCREENSHOT=file.png saves
// what the screen shows of graph window 3).
#include "graphics/primitives.h"
#include "grtesthost.h"
#include "platform/grwindow.h"
#include "platform/qimagebridge.h"
#include "platform/qtgraphics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// One pass is not enough, since handling a show or resize can post further events such as paints.
// Five passes of at most 20 ms bound the wait, and a pass ends early when its queue is empty.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Stands in for the program's answers about click hints. The lines in click go to the window
// numbered clickwindow; the initial -1 matches no window number used here, so other tests see no
// box.
struct QtHost : GraphTestHost {
    std::vector<std::string> ClickHintLines(int window) override { return window == clickwindow ? click : std::vector<std::string>(); }
    int clickwindow = -1;
    std::vector<std::string> click;
};

// The Qt services and frames are installed before the windows are made.
struct Installed {
    Installed() { kv_install_qt_graphics(); }
    ~Installed()
    {
        // Both hooks are cleared so that a later test in the same program does not reach the Qt
        // ones through them.
        setgrservices(nullptr);
        setgrframemaker(nullptr);
    }
};

class QtGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // bar, line, antiline and repaint take no window argument: they work on the selected
        // device, so window 3 is selected before a test draws.
        selectgrdevice(3);
        w().UpdateWindowMenu(0);
        // The minimum of 300 by 200 is also the size in which the window first shows; the tests
        // below compute their pixel positions from it.
        w().SetMinMaxWH(300, 200, 1600, 1200, 0, 0, nullptr);
        setcolor(0xFFFFFF);
        // A white background makes dark() start from 0, so whatever it counts later was drawn by
        // the test itself.
        setfillstyle(0, 0xFFFFFF);
        w().WClearWindow();
        w().WRepaint();
    }
    SecWin& w() { return host.win(3); }
    // The cast is unchecked. It holds because Installed sets the frame maker before the windows
    // exist.
    GraphWindowFrame& frame() { return *static_cast<GraphWindowFrame*>(w().Frame()); }
    // Pixels darker than mid grey inside r, and in the whole image.
    int dark(GrRect r = {0, 0, 100000, 100000})
    {
        // Flushed before the lock is taken, so that drawing still waiting is in the image when it
        // is counted.
        w().FlushBuffer();
        auto lock = w().LockImage();
        // The default rectangle is far larger than the image; cutting it to the bounds keeps the
        // loops from reading outside.
        r = intersect(r, lock.image().bounds());
        int n = 0;
        for (int y = r.y1; y < r.y2; ++y)
            for (int x = r.x1; x < r.x2; ++x) {
                // A pixel has 5 bits for each of three components, so the sum runs from 0 for
                // black to 93 for white (0x7FFF). The comparison adds 1 or 0: three components of
                // 15 give 45 and are not counted, while 14, 15 and 15 are.
                const uint16_t p = lock.image().pixel(x, y);
                n += ((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31) < 45;
            }
        return n;
    }
    // Must stay above host: members are constructed in this order and destroyed in reverse, so the
    // hooks are in place before host is built and are cleared after it is gone.
    Installed installed;
    QtHost host;
};

TEST_F(QtGraphTest, TextIsPlacedByItsTopLeftCorner)
{
    setcolor(0x000000);
    const char* text = "Kestrivale 123";
    const int width = w().WGetStringWidth(text);
    // A range and not an exact width, because the font found differs from one system to another.
    EXPECT_GT(width, 40);
    EXPECT_LT(width, 120);
    w().WDrawString(text, 20, 30);
    const int all = dark();
    EXPECT_GT(all, 40);
    // The same count inside the box as in the whole image means that no dark pixel lies outside
    // it. The box is 13 pixels high and one column wider than the measured width.
    EXPECT_EQ(dark({20, 30, 20 + width + 1, 30 + 13}), all) << "the text lies in its box";
    w().WSetFontStyle(1);
    EXPECT_GT(w().WGetStringWidth(text), width) << "bold is wider";
}

// The notes editor's cells hold fixed-pitch glyphs: narrow and wide letters take the same room.
TEST_F(QtGraphTest, TheFixedPitchStyleGivesEveryLetterOneWidth)
{
    w().WSetFontStyle(kFontFixedPitch);
    const int narrow = w().WGetStringWidth("iiiiiiii"), wide = w().WGetStringWidth("MMMMMMMM");
    EXPECT_EQ(narrow, wide);
    // Eight letters in cells 8 pixels wide may take 64 pixels at most.
    EXPECT_LE(wide, 8 * 8) << "no wider than the editor's cells";
    w().WSetFontStyle(0);
    // The default style is proportional again, which also shows that the equal widths above came
    // from the style and not from the font.
    EXPECT_LT(w().WGetStringWidth("iiiiiiii"), w().WGetStringWidth("MMMMMMMM"));
}

TEST_F(QtGraphTest, TextKeepsToTheClipRectangle)
{
    setcolor(0x000000);
    // The text starts at x 20 and the clip ends at x 40, so the string is cut in the middle. The
    // first count proves that something was drawn, the second that nothing passed the edge.
    w().WSetClipping(0, 0, 40, 200);
    w().WDrawString("WWWWWWWWWWWW", 20, 30);
    EXPECT_GT(dark(), 0);
    EXPECT_EQ(dark({40, 0, 1000, 1000}), 0);
}

TEST_F(QtGraphTest, AntiAliasedLinesAndVerticalText)
{
    setcolor(0x000000);
    antiline(10, 60, 150, 60, 3);
    w().WRepaint();
    // The strip is 140 columns by 4 rows. One dark row along nearly the whole line is enough to
    // pass 130; the rows above y 55 must stay clean.
    EXPECT_GT(dark({10, 58, 150, 62}), 130);
    EXPECT_EQ(dark({0, 0, 300, 55}), 0);

    w().WClearWindow();
    setcolor(0x000000);
    w().WDrawStringVert("Vertical", 100, 20);
    int minx = 1000, maxx = -1, miny = 1000, maxy = -1;
    {
        // The block releases the lock as soon as the scan is over. Unlike dark(), the scan takes
        // in each pixel that is not pure white, so the faint edges of the glyphs count too.
        auto lock = w().LockImage();
        for (int y = 0; y < lock.image().height(); ++y)
            for (int x = 0; x < lock.image().width(); ++x)
                if (lock.image().pixel(x, y) != 0x7FFF)
                    minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y),
                    maxy = std::max(maxy, y);
    }
    // One pixel of slack above y 20 here and two left of x 100 below leave room for smoothed
    // edges.
    EXPECT_GE(miny, 19);
    EXPECT_GT(maxy - miny, 2 * (maxx - minx)) << "the text runs down";
    EXPECT_GE(minx, 98) << "its glyphs stand right of x";
}

TEST_F(QtGraphTest, WindowShowsItsImage)
{
    w().WSetVisible(1);
    settle();
    ASSERT_TRUE(frame().isVisible());
    EXPECT_EQ(frame().size(), QSize(300, 200));
    EXPECT_GE(w().ImageWidth(), 300);
    // A test pattern: red, green and blue bars, a black diagonal, a translucent square.
    const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (int i = 0; i < 3; ++i) {
        // Colour words hold red in the low byte: 0x0000FF is drawn red, as the pixel at (40, 100)
        // confirms below. The bars start at x 20, 80 and 140.
        setcolor(colours[i]);
        setfillstyle(0, colours[i]);
        bar(20 + 60 * i, 20, 70 + 60 * i, 120);
    }
    setcolor(0x000000);
    line(0, 0, 299, 199);
    // Style 15 lets the background through: black over white comes out grey, which is checked at
    // (240, 180).
    setfillstyle(15, 0x000000);
    bar(200, 130, 280, 190);
    macApp->SecDrawString("Graph window 3: test pattern", 20, 150);
    setfillstyle(0, 0x00FFFF);
    circle(240, 60, 50);
    antiline(20, 180, 180, 130, 2);
    repaint();
    settle();
    const QImage shot = frame().grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(40, 100)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(100, 100)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(shot.pixel(160, 100)), QColor(0, 0, 255));
    // At x 150 the diagonal is at y 150 * 199 / 299, about 99.8, so it covers (150, 100) inside
    // the third bar. The other bar samples lie well off it.
    EXPECT_EQ(QColor(shot.pixel(150, 100)).lightness(), 0) << "the diagonal";
    // Level 15 of 31 scaled to 255 is 123, and the tolerance of 8 is about one such level.
    EXPECT_NEAR(QColor(shot.pixel(240, 180)).red(), 123, 8) << "half way to black";
    if (const char* out = getenv("KV_SCREENSHOT")) {
        // Offscreen there is no desktop to photograph, so the frame renders itself; on a display,
        // window id 0 takes the whole screen.
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap pic = QGuiApplication::platformName() == "offscreen" ? frame().grab()
                                                                            : screen->grabWindow(0);
        EXPECT_TRUE(pic.save(QString::fromUtf8(out)));
    }
}

TEST_F(QtGraphTest, ClickBoxIsDrawnOverTheImage)
{
    w().WSetVisible(1);
    settle();
    host.clickwindow = 3;
    host.click = {"Gene 12", "Cluster 4"};
    // The hint lines changed without any drawing, so the window has to be told to show itself
    // anew.
    w().Refresh();
    settle();
    const QImage shot = frame().grab().toImage();
    // The box sits 10 pixels right of and below the mouse (here the view's origin),
    // outlined in violet.
    const QColor edge(shot.pixel(10, 25));
    // (10, 25) is on the left edge of the box. Ranges allow for blending of the outline; the last
    // sample, far from the box, must still be white.
    EXPECT_GT(edge.red(), 100);
    EXPECT_LT(edge.green(), 50);
    EXPECT_GT(edge.blue(), 200);
    EXPECT_EQ(QColor(shot.pixel(200, 150)), QColor(255, 255, 255));
}

TEST_F(QtGraphTest, ResizingTheWindowReallocatesTheImage)
{
    w().WSetVisible(1);
    settle();
    frame().resize(700, 300);
    settle();
    // The image is kept larger than the window: growing to 700 by 300 gives 100 pixels of reserve
    // each way, shrinking to 350 by 250 gives 40.
    EXPECT_EQ(w().ImageWidth(), 800);
    EXPECT_EQ(w().ImageHeight(), 400);
    int cw, ch;
    w().GetWinWidHei(&cw, &ch);
    // The size reported to drawing code is that of the window, without the reserve.
    EXPECT_EQ(cw, 700);
    EXPECT_EQ(ch, 300);
    frame().resize(350, 250);
    settle();
    EXPECT_EQ(w().ImageWidth(), 390);
    EXPECT_EQ(w().ImageHeight(), 290);
}

TEST_F(QtGraphTest, FixedSizeWindow)
{
    // Equal minimum and maximum fix the size. The limits must reach the frame even though the
    // window is never shown here.
    w().SetMinMaxWH(220, 140, 220, 140, 0, 0, nullptr);
    settle();
    EXPECT_EQ(frame().minimumSize(), QSize(220, 140));
    EXPECT_EQ(frame().maximumSize(), QSize(220, 140));
}

TEST_F(QtGraphTest, ContextMenuOfWindow4)
{
    // Static because a member function of a local class cannot use the automatic variables around
    // it; cleared because it outlives one run of the test.
    static std::vector<std::string> asked;
    asked.clear();
    struct Menu : GrEngineCalls {
        int popup(int x, int y, int win, char** items) override
        {
            asked.push_back(kv_format("grpopup %d %d %d", x, y, win));
            // The caller receives bare pointers and reads them after popup has returned, so the
            // texts must be static.
            static char first[] = "Show cluster", second[] = "Copy genes";
            items[0] = first, items[1] = second;
            return 1;
        }
    } engine;
    setgrenginecalls(&engine);
    host.win(4).UpdateWindowMenu(0);
    auto* f4 = static_cast<GraphWindowFrame*>(host.win(4).Frame());
    QMenu* menu = f4->BuildContextMenu(120, 80);
    // Withdrawn before any check can leave the test, since engine is a local object.
    setgrenginecalls(nullptr);
    EXPECT_EQ(asked, std::vector<std::string>{"grpopup 120 80 4"});
    const QList<QAction*> actions = menu->actions();
    // Two items from the engine, a separator and the help entry.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "Show cluster");
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions.back()->text(), "Help on this window");
    actions[1]->trigger();
    // The second item, index 1, is sent as command 1501.
    EXPECT_EQ(host.link.commands, std::vector<int>{1501});
    delete menu;
}

TEST_F(QtGraphTest, CloseHidesExceptWindow0)
{
    w().WSetVisible(1);
    host.win(0).UpdateWindowMenu(0);
    host.win(0).WSetVisible(1);
    settle();
    // close() goes the way of the user's close button, through the frame's close event. The
    // program's own visible flag and the Qt frame are checked separately, as they could disagree.
    static_cast<GraphWindowFrame*>(host.win(0).Frame())->close();
    frame().close();
    settle();
    EXPECT_TRUE(host.win(0).IsWinVisible());
    EXPECT_TRUE(host.win(0).Frame() && static_cast<GraphWindowFrame*>(host.win(0).Frame())->isVisible());
    EXPECT_FALSE(w().IsWinVisible());
    EXPECT_FALSE(frame().isVisible());
}

// Windows opened one after another, each asking for the same place over the
// cluster window, go beside it and beside one another; once the screen is
// full the next one cascades. The layout coming back after a load keeps its
// places, over the cluster window or not.
TEST_F(QtGraphTest, WindowsOpenedLaterAreTiledNotStacked)
{
    const QRect s = QGuiApplication::primaryScreen()->availableGeometry();
    // Slightly less than half the screen each way, so two windows fit one above the other beside
    // the cluster window, which takes the left half. This w is a width and hides the fixture's
    // w().
    const int w = s.width() / 2 - 12, h = s.height() / 2 - 6;
    auto frameof = [this](int n) { return static_cast<GraphWindowFrame*>(host.win(n).Frame()); };
    host.win(0).UpdateWindowMenu(0);
    host.win(0).SetGlobalBounds(s.x(), s.y(), s.x() + s.width() / 2, s.y() + s.height());
    host.win(0).WSetVisible(1);
    settle();
    const QRect cluster = frameof(0)->frameGeometry();
    std::vector<QRect> placed;
    for (int n : {4, 5, 7}) {
        host.win(n).UpdateWindowMenu(0);
        host.win(n).SetGlobalBounds(s.x() + 40, s.y() + 40, s.x() + 40 + w, s.y() + 40 + h);
        host.win(n).WSetVisible(1);
        settle();
        const QRect r = frameof(n)->frameGeometry();
        EXPECT_EQ(frameof(n)->size(), QSize(w, h)) << n;
        EXPECT_TRUE(s.contains(r)) << n;
        EXPECT_FALSE(r.intersects(cluster)) << n;
        for (const QRect& o : placed) {
            EXPECT_NE(o.topLeft(), r.topLeft()) << n;
            // Two fit beside the cluster window; the third cascades below the title of one.
            if (placed.size() < 2) {
                EXPECT_FALSE(r.intersects(o)) << n;
            }
        }
        placed.push_back(r);
    }
    EXPECT_TRUE(placed[2].top() >= placed[0].top() + 30 || placed[2].top() >= placed[1].top() + 30);
    // Hidden for a load and shown again as the layout: where they were.
    const QRect over(s.x() + 40, s.y() + 40, w, h);
    host.win(5).WSetVisible(0);
    // QRect::right() is x + width - 1, while SetGlobalBounds takes the edge just past the window,
    // hence the + 1.
    host.win(5).SetGlobalBounds(over.x(), over.y(), over.right() + 1, over.bottom() + 1);
    // The wanted place overlaps the cluster window, so a window that was tiled again could not end
    // up there.
    host.win(5).WShowInPlace();
    settle();
    EXPECT_EQ(frameof(5)->geometry(), over);
    // Raised again while shown: not moved.
    host.win(5).WSetVisible(1);
    settle();
    EXPECT_EQ(frameof(5)->geometry(), over);
}

TEST_F(QtGraphTest, ZoomGrowsTheWindow)
{
    w().WSetVisible(1);
    settle();
    frame().Zoom();
    settle();
    EXPECT_GT(frame().width(), 300);
    EXPECT_GT(frame().height(), 200);
}

// A worker draws and repaints while the main task paints and resizes.
TEST_F(QtGraphTest, WorkerDrawsWhileTheWindowPaints)
{
    w().WSetVisible(1);
    settle();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The worker selects its device itself before it draws and does not count on the selection
        // made in SetUp.
        selectgrdevice(3);
        for (int i = 0; i < 400; ++i) {
            SecSetColor(uint32_t(i * 0x010203));
            SecSetFillColor(0, uint32_t(i * 0x030201));
            // The bar's right edge is at most 249 + 40 = 289, and the line's ends run through y 0
            // to 199, so the drawing fits the smallest window size.
            bar(i % 250, 10, i % 250 + 40, 60);
            antiline(0, i % 200, 299, 199 - i % 200, 2);
            w().WDrawString("worker", i % 250, 100);
            repaint();
        }
        done = true;
    });
    int step = 0;
    QSize last;
    do {
        // Widths cycle through 300 to 460 and heights through 200 to 260, giving 15 different
        // sizes. The do loop sets last at least once, even if the worker finishes first.
        last = QSize(300 + (step % 5) * 40, 200 + (step % 3) * 30);
        frame().resize(last);
        ++step;
        // grab() paints at once, on this thread, while the worker may be in the middle of a bar.
        frame().grab();
        QCoreApplication::processEvents();
    } while (!done);
    // Joined before settle(), so the worker's last repaint request has been made when the events
    // are handled.
    worker.join();
    settle();
    // After the race the frame keeps its last size and still shows what is drawn.
    EXPECT_EQ(frame().size(), last);
    setcolor(0x0000FF);
    setfillstyle(0, 0x0000FF);
    bar(0, 0, 50, 40);
    w().WRepaint();
    settle();
    EXPECT_EQ(QColor(frame().grab().toImage().pixel(25, 20)), QColor(255, 0, 0));
}

TEST_F(QtGraphTest, InvertedViewsShowTheNegative)
{
    setcolor(0x0000FF);
    setfillstyle(0, 0x0000FF);
    bar(0, 0, 50, 40);
    w().WRepaint();
    frame().show();
    settle();
    EXPECT_EQ(QColor(frame().grab().toImage().pixel(25, 20)), QColor(255, 0, 0));
    // The object is passed to nothing: constructing it is enough to put it in force in place of
    // the host's link.
    struct Inverting : RecordingLink {
        bool InvertView() override { return true; }
    } inverting;
    // Nothing is drawn between the two grabs. The image still holds red, and the negative arises
    // as the view is painted: (255, 0, 0) becomes (0, 255, 255).
    EXPECT_EQ(QColor(frame().grab().toImage().pixel(25, 20)), QColor(0, 255, 255));
}

} // namespace
