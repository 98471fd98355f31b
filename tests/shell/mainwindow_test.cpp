// The main window following the run state, the guidance lines' folding,
// image files of graph windows and the colour picker (offscreen Qt).
#include "engine/configfolder.h"
#include "graphics/graphwindows.h"
#include "platform/pictures.h"
#include "platform/qimagebridge.h"
#include "shellfakes.h"
#include "support/guiapp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using WindowShell = RecordingShell<CVorstTextWin>;

// Drives a shell and its main window in an offscreen Qt application and compares what the window
// shows with the state the shell was given. SetUp makes a fresh configuration folder, after which
// a test must call start() before it uses w() or shell. With fake graph windows a test moves and
// hides them through the windows array; with real ones it can read pixels and export them.
// Questions and file names are answered by the fakes, so nothing waits for a user.
struct MainWindowTest : ::testing::Test {
    void SetUp() override
    {
        testapp();
        dir = maketempdir("kvmain");
        ASSERT_FALSE(dir.empty());
        orgparamget = dir + "kestrivale";
        setconfigfolder(dir);
        // These settings live outside the fixture, so values left by an earlier test would
        // otherwise carry over into this one.
        otherparams.clear();
        processargs.clear();
        genespringautoload = 0;
    }
    void TearDown() override
    {
        // The shell was given a pointer to the engine and works in the temporary folder, so it
        // goes before either of them.
        shell.reset();
        // The idle call the started application object left on the loop outlives it.
        testapp().setIdle(nullptr);
        // The factory's lambda holds this fixture's address; left in place, it would be called for
        // a later shell when the fixture is gone.
        CVorstTextWin::SetGraphWindowFactory(nullptr);
        setconfigfolder("");
        std::filesystem::remove_all(dir);
    }
    // Started with fake graph windows (fake = true) or real ones without screens.
    void start(bool fake)
    {
        if (fake)
            CVorstTextWin::SetGraphWindowFactory([this](int i, CVorstTextWin*) {
                auto w = std::make_unique<FakeSecWin>();
                // Ownership goes back to the caller with the unique_ptr. The array keeps a plain
                // pointer, good only as long as that window lives.
                windows[i] = w.get();
                return w;
            });
        shell = std::make_unique<WindowShell>(&testapp(), &engine);
        shell->StartUp();
        ASSERT_NE(shell->MainWindow(), nullptr);
    }
    kvp::MainWindowView& w() { return *shell->MainWindow(); }

    std::string dir;
    FakeEngine engine;
    FakeDialogs dialogs;
    std::unique_ptr<WindowShell> shell;
    FakeSecWin* windows[10] = {};
};

// What the main window shows of one run state.
struct Shown {
    // Filled by position in shown(): the enabled state of 50, 51, 52, 54 and 56, whether 58 is
    // visible, the busy flag, and whether 3100 is visible. A new field must be added at the same
    // place in shown() and in the expected rows.
    bool open, start, stop, quit, save, explorer, busy, pop;
    std::string status;
    std::vector<std::string> lines;
    int icon;
    bool operator==(const Shown&) const = default;
};

// GoogleTest uses this operator to print both sides of a failed comparison; without it a mismatch
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    os << s.open << s.start << s.stop << s.quit << s.save << s.explorer << " busy " << s.busy << " pop " << s.pop
       << " '" << s.status << "' icon " << s.icon;
    for (const std::string& l : s.lines)
        os << " | " << l;
    return os;
}

Shown shown(kvp::MainWindowView& w)
{
    // The empty braces stand for the guidance lines, which the loop below fills in. The icon is
    // asked of the platform layer and not of the window.
    Shown s{w.buttonEnabled(50), w.buttonEnabled(51), w.buttonEnabled(52), w.buttonEnabled(54),
            w.buttonEnabled(56), w.buttonVisible(58),   w.isBusy(),          w.buttonVisible(3100),
            w.caption(20),       {},                    kvp::iconShown()};
    for (int pane : {351, 352, 361, 362})
        s.lines.push_back(w.caption(pane));
    // Pane 68 stands in for 58 exactly when 58 is hidden, and the three population buttons go together.
    EXPECT_NE(w.buttonVisible(58), w.buttonVisible(68));
    EXPECT_EQ(w.buttonVisible(3100), w.buttonVisible(3102));
    return s;
}

// Indexed by the number of the run state, 0 to 7. The blanks count: state 0 shows a single space
// in its second line where state 7 shows an empty string, and the comparison tells them apart.
const std::vector<std::string> kLines[8] = {
    {"Kestrivale is waiting for your input.", " ", "You have to choose a data file.",
     "You can load a comma separated file [csv]"},
    {"The optimization process is being initialized.", " ", "You must wait for the end of the initialization step.",
     "Or you can exit the program altogether."},
    {"The optimization process is now stopped. Solution to your problem is available. the current best is",
     "being shown in the graphic windows, where you can click for more details (do try ctrl-click).",
     "You can continue the optimization process to try to obtain even better solutions.",
     "You can also save the solution and get it back in GeneSpring"},
    {"The program is now searching for better solution to your problem.The progress of the optimization is being",
     "monitored in the text window. The best currently available solution is shown in the graphic window.",
     "You can stop the optimization process, or exit the program altogether.", " "},
    {"Your request to stop has been detected. The optimization process is finishing the current step.", " ",
     "You must wait for the end of the current iteration. You can also exit the program altogether.", " "},
    {"You are now in the viewing population mode.Use the Best button to show the best solution already found.",
     "Use the Next and Previous Button to cycle through the solutions", "Press stop to exit the mode.", ""},
    {"The loaded file is being shown in the graphic windows,",
     "where you can click for more details (do try ctrl-click).", "", ""},
    {"Your data has been loaded.", "", "You can start the optimization process to obtain solutions.", ""},
};

// A run that asks a question before it starts is not running while the
// question is open: the status says it waits, then running again.
TEST_F(MainWindowTest, AQuestionBeforeARunSaysTheRunWaits)
{
    start(true);
    shell->SetState(RunState::Running);
    ASSERT_EQ(w().caption(20), "Running");
    std::string during;
    // Reads the status at the moment the question is put, which cannot be seen from outside once
    // ShowYesNo has returned.
    dialogs.onask = [&] { during = w().caption(20); };
    std::atomic<bool> done{false};
    // The question comes from a second thread, as in a run, while this thread goes on handling
    // events until the answer is in. The flag is atomic because one thread sets it while the other
    // polls it.
    std::thread worker([&] {
        shell->ShowYesNo("Proceed anyway?", nullptr);
        done = true;
    });
    kvtest::waitforevent([&] { return done.load(); }, [] {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    worker.join();
    EXPECT_EQ(during, "Waiting");
    EXPECT_EQ(w().caption(20), "Running");
    // The callback refers to locals of this test, while the fixture's dialogs live on until after
    // TearDown, so it is taken out here.
    dialogs.onask = nullptr;
}

TEST_F(MainWindowTest, EveryRunStateShowsItsRow)
{
    start(true);
    // The second pass repeats the table with isGSautoload set, where the open and explorer buttons
    // must stay off in every one of the eight states.
    for (int host = 0; host < 2; ++host) {
        shell->isGSautoload = char(host);
        for (int state = 0; state <= 7; ++state) {
            // Written directly and not through SetState, because the end of the first pass leaves
            // the shell in Toolbar, which SetState(Running) does not leave. The odd status text
            // makes sure that the expected one was set by this call and not left by the state
            // before.
            shell->runstate = RunState::Waiting;
            shell->SetStatusLeft("before");
            shell->SetState(RunState(state));
            const bool open = (state == 0 || state == 2 || state == 6 || state == 7) && !host;
            const char* status[8] = {"Waiting", "Opening", "Ready", "Running", "Stopping", "Viewing", "Ready", "Loaded"};
            // 132 goes with the busy states 1, 3 and 4, 133 with 5 and 6, and 134 with the rest.
            const int icon = state == 1 || state == 3 || state == 4 ? 132 : state == 5 || state == 6 ? 133 : 134;
            // Traced for state 5 without a host: stop is the one enabled button, the population
            // buttons show, the window is not busy, the status is "Viewing" and the icon 133.
            const Shown expected{open,
                                 state == 2 || state == 7,
                                 state == 3 || state == 5,
                                 state != 5,
                                 state == 2 || state == 6 || state == 7,
                                 open,
                                 state == 1 || state == 3 || state == 4,
                                 state == 5,
                                 status[state],
                                 kLines[state],
                                 icon};
            EXPECT_EQ(shown(w()), expected) << "state " << state << " host " << host;
        }
        // State -1: the analysis' seven bytes and four of its six texts.
        const char* texts[6] = {"t1", nullptr, "t3", "t4", "t5", "t6"};
        // The two byte patterns are opposites in their first seven places, so a button that
        // ignores its byte fails in one of them. This one turns on open, stop, explorer, busy and
        // button 57; the other turns on start, quit and save.
        const char ready[16] = {1, 0, 1, 0, 1, 0, 1};
        shell->SetToolBarState(ready, texts);
        Shown s = shown(w());
        // The texts t3 and t6 are not shown, and the null second text becomes a single space. With
        // a host only the open button is held off; the explorer button follows its byte here,
        // unlike in the table of states.
        EXPECT_EQ(s, (Shown{!host, false, true, false, false, true, true, false, host ? "Working" : "Ready",
                            {"t1", " ", "t4", "t5"}, 134}))
            << "host " << host;
        EXPECT_TRUE(w().buttonEnabled(57));
        const char busy[16] = {0, 1, 0, 1, 0, 1, 0};
        shell->SetToolBarState(busy, texts);
        EXPECT_EQ(shown(w()),
                  (Shown{false, true, false, true, true, false, false, false, "Working", {"t1", " ", "t4", "t5"}, 134}));
        EXPECT_FALSE(w().buttonEnabled(57));
        // Busy while the worker opens the data: the opening.
        shell->ggathstatus = 1;
        shell->SetToolBarState(busy, texts);
        EXPECT_EQ(shown(w()).status, "Opening");
        shell->ggathstatus = 0;
        // Sent again with ggathstatus back at 0, so that the status leaves "Opening" before the
        // next step looks for "Working".
        shell->SetToolBarState(busy, texts);
        // The analysis' toolbar holds until data are opened again.
        shell->SetState(RunState::Running);
        EXPECT_EQ(shell->runstate, RunState::Toolbar);
        EXPECT_EQ(shown(w()).status, "Working");
    }
}

TEST_F(MainWindowTest, LoadedResultAndStatesOutsideTheTable)
{
    start(true);
    // With singleindividual set, a request for Stopped ends in LoadedResult, the state with number
    // 6. Button 56 is then enabled but 51 is not, which is where that row differs from the one for
    // Stopped.
    shell->singleindividual = 1;
    shell->SetState(RunState::Stopped);
    EXPECT_EQ(shell->runstate, RunState::LoadedResult);
    EXPECT_EQ(kvp::iconShown(), 133);
    EXPECT_TRUE(w().buttonEnabled(56));
    EXPECT_FALSE(w().buttonEnabled(51));
    const Shown before = shown(w());
    // A number outside the table is stored as it is, but the window keeps what it showed, since
    // there is no row to take the texts and buttons from.
    shell->SetState(RunState(9));
    EXPECT_EQ(shell->runstate, RunState(9));
    EXPECT_EQ(shown(w()), before);
    shell->SetState(RunState(-7));
    EXPECT_EQ(shown(w()), before);
}

TEST_F(MainWindowTest, FoldingTheGuidanceLinesMovesTheWindowsBelow)
{
    start(true);
    // Only the windows set up below may count, so all ten are hidden first. The loop relies on
    // start(true) having made a fake for every index.
    for (FakeSecWin* g : windows)
        g->visible = false;
    windows[3]->visible = true;
    windows[3]->bounds = {200, 265, 500, 465};
    windows[4]->visible = true;
    windows[4]->bounds = {600, 265, 700, 365};  // not under the main window
    windows[5]->visible = false;
    windows[5]->bounds = {200, 265, 500, 465};  // hidden
    // This makes the main window 520 wide and 180 high with its bottom edge at 240, so window 3
    // begins 25 below it.
    w().setBounds(100, 60, 620, 240);
    shell->SetTriangle(0);
    // Folding takes the height from 180 to 50, which lifts the bottom edge by 130: the top goes
    // from 265 to 135 and the bottom from 465 to 335. The window keeps its size.
    EXPECT_EQ(windows[3]->bounds, (std::array<int, 4>{200, 135, 500, 335}));
    EXPECT_EQ(windows[4]->bounds[1], 265);
    EXPECT_EQ(windows[5]->bounds[1], 265);
    int l, t, r, b;
    w().bounds(&l, &t, &r, &b);
    EXPECT_EQ(r - l, 380);
    EXPECT_EQ(b - t, 50);
    EXPECT_EQ(w().title(), "KS");
    EXPECT_FALSE(w().triangleOpen());
    EXPECT_EQ(shell->lasttriangleval, 0);

    // Unfolding takes them down again below the new bottom edge.
    shell->SetTriangle(1);
    // 110 is the bottom edge while folded. The sum is 265, the top that window 3 had at the start,
    // again 25 below the main window's edge at 240.
    EXPECT_EQ(windows[3]->bounds[1], 110 + 155);
    w().bounds(&l, &t, &r, &b);
    EXPECT_EQ(r - l, 520);
    EXPECT_EQ(b - t, 180);
    EXPECT_EQ(w().title(), "Kestrivale");
    EXPECT_TRUE(w().triangleOpen());

    // A main window low on the screen moves nothing.
    w().setBounds(100, 240, 620, 420);
    // The gap to the main window is 25 as before, from 420 to 445, so it is the height on the
    // screen that keeps this window in place and not its distance.
    windows[3]->bounds = {200, 445, 500, 645};
    shell->SetTriangle(0);
    EXPECT_EQ(windows[3]->bounds[1], 445);

    // The triangle itself sends its message.
    w().clickTriangle();
    EXPECT_EQ(shell->lasttriangleval, 1);
    EXPECT_EQ(w().title(), "Kestrivale");
}

TEST_F(MainWindowTest, ButtonHitsAreStrictlyInside)
{
    start(true);
    int l, t, r, b;
    // The frame is asked of the window so that the test does not depend on the layout. A point on
    // the left or the bottom edge misses, while one pixel inside a corner hits.
    ASSERT_TRUE(w().paneFrame(50, &l, &t, &r, &b));
    EXPECT_EQ(shell->IsButtonHit(50, l, t + 1), 0);
    EXPECT_EQ(shell->IsButtonHit(50, l + 1, b), 0);
    EXPECT_EQ(shell->IsButtonHit(50, l + 1, t + 1), 1);
    EXPECT_EQ(shell->IsButtonHit(50, r - 1, b - 1), 1);
    EXPECT_EQ(shell->IsButtonHit(53, l + 1, t + 1), 0);  // no such pane
}

TEST_F(MainWindowTest, MenuItemsFollowTheStateAndShortcutsWorkEverywhere)
{
    start(true);
    shell->runstate = RunState::Waiting;
    shell->SetState(RunState::Stopped);
    // Items 4220 and 4221 change places between Stopped and Running, as the start and stop buttons
    // do.
    EXPECT_TRUE(w().itemEnabled(4220));
    EXPECT_FALSE(w().itemEnabled(4221));
    EXPECT_TRUE(w().itemEnabled(4431));
    shell->SetState(RunState::Running);
    EXPECT_FALSE(w().itemEnabled(3));
    EXPECT_TRUE(w().itemEnabled(4221));
    // A disabled item does nothing; an enabled one runs its command.
    EXPECT_FALSE(w().triggerItem(4220));
    // While this flag is set, command 1101 is refused, and triggerItem says so by returning false.
    // With the flag cleared the same command shows all the graph windows.
    shell->firsttimetoshowwin = 1;
    EXPECT_FALSE(w().triggerItem(1101));
    shell->firsttimetoshowwin = 0;
    EXPECT_TRUE(w().triggerItem(1101));
    for (FakeSecWin* g : windows)
        EXPECT_TRUE(g->visible);
    // A graph window's item is checked while the window shows.
    grwindowsmenu().Insert(-1, 1112, "Graph 1");
    shell->WindowsMenuChanged();
    // The changed menu is taken over by the main loop, so one turn of it has to pass before the
    // new item is asked for.
    testapp().pumpOnce();
    w().updateCommandStatus();
    EXPECT_TRUE(w().itemMarked(1112));
    windows[1]->visible = false;
    // The check mark is renewed by this call; hiding the window directly in the fake tells the
    // menu nothing.
    w().updateCommandStatus();
    EXPECT_FALSE(w().itemMarked(1112));
    // The menu is shared by the whole process, so the item is taken out again before the next
    // test.
    grwindowsmenu().Clear();
}

// --- image files ---

struct ExportTest : MainWindowTest {
    // Uses real graph windows, since these tests need an image to read. Window 0 gets a known
    // picture of 240 by 120 pixels, and the log is emptied last so that a test finds only its own
    // messages in it.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start(false);
        // A fake window would give null here, and the assertion below stops the test before
        // anything is drawn.
        graph = dynamic_cast<SecWin*>(shell->SecWindow(0));
        ASSERT_NE(graph, nullptr);
        graph->AllocateWH(240, 120);
        // Flat colour on the left, a fine pattern on the right.
        graph->SetPenColor(grcolor(0x3060C0u));
        graph->SetFillStyle(0, grcolor(0x3060C0u));
        graph->WPaintRect(0, 0, 120, 120);
        // One line in every second column, with a colour and a starting height that change with x;
        // at x = 122 the line starts at 1586 % 120 = 26. The many sharp edges make the size of a
        // JPEG depend clearly on its quality.
        for (int x = 120; x < 240; x += 2) {
            const uint32_t c = (x * 37) % 2 ? 0xFFFFFFu : uint32_t(x * 0x010203u);
            graph->SetPenColor(grcolor(c));
            graph->WDrawLine(x, (x * 13) % 120, x, 119);
        }
        graph->FlushBuffer();
        shell->logged.clear();
    }
    // The rectangle of the window's image as 24-bit pixels.
    QImage area(int x1, int y1, int x2, int y2)
    {
        // The lock is held until the pixels are copied. QImage's copy() makes a picture of its
        // own, so the result can be used after the lock is gone.
        auto lock = graph->LockImage();
        return qimageview(lock.image()).copy(x1, y1, x2 - x1, y2 - y1).convertToFormat(QImage::Format_RGB888);
    }
    // Both the attribute and the whole text must match, the line feed at the end included.
    bool logs(uint32_t attribute, const std::string& text)
    {
        for (const auto& [a, t] : shell->logged)
            if (a == attribute && t == text)
                return true;
        return false;
    }
    SecWin* graph = nullptr;
};

TEST_F(ExportTest, DirectExportWritesAJpegOfTheRectangle)
{
    ASSERT_EQ(shell->isquicktimeok, 1);
    const QColor flat = area(0, 0, 1, 1).pixelColor(0, 0);
    std::uintmax_t sizes[3];
    const int qualities[3] = {0, 1, -1};
    for (int k = 0; k < 3; ++k) {
        const std::string path = dir + "flat" + std::to_string(k) + ".jpg";
        ASSERT_EQ(shell->ExportImageToDisk(0, 10, 10, 110, 60, path.c_str(), qualities[k]), 1);
        QImageReader reader(QString::fromStdString(path));
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage image = reader.read();
        ASSERT_EQ(image.size(), QSize(100, 50));
        const QColor c = image.pixelColor(50, 25);
        // JPEG does not keep exact values, so each channel may be off by 8. The pixel is the
        // middle of a rectangle that lies wholly in the flat half.
        EXPECT_NEAR(c.red(), flat.red(), 8);
        EXPECT_NEAR(c.green(), flat.green(), 8);
        EXPECT_NEAR(c.blue(), flat.blue(), 8);
        const std::string busy = dir + "busy" + std::to_string(k) + ".jpg";
        // The sizes are taken from the patterned half, because a single flat colour packs small at
        // whatever quality.
        ASSERT_EQ(shell->ExportImageToDisk(0, 120, 0, 240, 120, busy.c_str(), qualities[k]), 1);
        sizes[k] = std::filesystem::file_size(busy);
    }
    // Low, normal, high: a finer picture takes more bytes; -1 is high.
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
    EXPECT_TRUE(shell->logged.empty());
}

TEST_F(ExportTest, DirectExportFailuresSayWhyAndLeaveFilesAlone)
{
    // A rectangle partly outside the image is cut to it.
    const std::string part = dir + "part.jpg";
    ASSERT_EQ(shell->ExportImageToDisk(0, 200, 100, 300, 300, part.c_str(), 1), 1);
    // The window ends at 240 by 120, so from 200, 100 there are 40 columns and 20 rows left.
    EXPECT_EQ(QImage(QString::fromStdString(part)).size(), QSize(40, 20));
    // Wholly outside, no such window, no path: 0 and a log line each.
    const std::string none = dir + "none.jpg";
    EXPECT_EQ(shell->ExportImageToDisk(0, 300, 300, 400, 400, none.c_str(), 1), 0);
    EXPECT_EQ(shell->ExportImageToDisk(12, 0, 0, 10, 10, none.c_str(), 1), 0);
    EXPECT_EQ(shell->ExportImageToDisk(0, 0, 0, 10, 10, "", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(none));
    // The three refused exports above left one message each, and the cut rectangle before them
    // left none.
    EXPECT_EQ(shell->logged.size(), 3u);
    // A file that cannot be put in place: the old one stays.
    const std::string taken = dir + "taken.jpg";
    // A folder with a file in it holds the name. It cannot be replaced by a file or removed as an
    // empty folder, so the last step of the export must fail.
    std::filesystem::create_directory(taken);
    std::ofstream(taken + "/inside") << "old";
    shell->logged.clear();
    EXPECT_EQ(shell->ExportImageToDisk(0, 0, 0, 10, 10, taken.c_str(), 1), 0);
    ASSERT_EQ(shell->logged.size(), 1u);
    EXPECT_EQ(shell->logged[0].first, levelattribute(loglevel::error));
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    std::ifstream in(taken + "/inside");
    std::string old;
    in >> old;
    EXPECT_EQ(old, "old");
    const std::string missing = dir + "no/such/folder.jpg";
    EXPECT_EQ(shell->ExportImageToDisk(0, 0, 0, 10, 10, missing.c_str(), 1), 0);
    // Without image writers nothing is tried.
    shell->isquicktimeok = 0;
    EXPECT_EQ(shell->ExportImageToDisk(0, 0, 0, 10, 10, none.c_str(), 1), 0);
    // This refusal reaches the user as a dialog, where the failures above were written to the log.
    EXPECT_EQ(dialogs.asked.back().text, "Unable to initialize image export (2).");
}

TEST_F(ExportTest, InteractiveExportAsksFormatAndFile)
{
    // The formats offered: those of PNG, JPEG, BMP and TIFF that Qt can write.
    const QList<QByteArray> writers = QImageWriter::supportedImageFormats();
    std::vector<std::string> expected;
    // The order matters as well as the choice, because the answer to the format question is an
    // index into this list.
    for (const char* f : {"png", "jpeg", "bmp", "tiff"})
        if (writers.contains(f))
            expected.push_back(QByteArray(f).toUpper().toStdString());
    const std::vector<std::string> formats = kvp::imageExportFormats();
    EXPECT_EQ(formats, expected);

    const QImage original = area(100, 20, 180, 90);
    for (size_t k = 0; k < formats.size(); ++k) {
        const std::string& format = formats[k];
        const bool jpeg = format == "JPEG";
        // JPEG files take the short extension "jpg"; the other formats use their name in small
        // letters.
        const std::string ext = jpeg ? "jpg" : QByteArray(format.c_str()).toLower().toStdString();
        dialogs.itemanswer = int(k);
        shell->saveanswer = dir + "export." + ext;
        shell->saveasked.clear();
        shell->logged.clear();
        EXPECT_EQ(shell->ExportImage(0, 100, 20, 180, 90), 1) << format;
        // The fake joins the proposed file name and the prompt with bars, as in "Image.png|Save
        // picture (PNG format)|".
        EXPECT_EQ(shell->saveasked,
                  std::vector<std::string>{"Image." + ext + "|Save picture (" + format + " format)|"});
        EXPECT_TRUE(logs(0x017F0000, "Saving Image    : " + format + "\n")) << format;
        const auto size = std::filesystem::file_size(shell->saveanswer);
        EXPECT_TRUE(logs(0x017F0000, "Size            : " + std::to_string(size) + " Bytes\n")) << format;
        const QImage back = QImage(QString::fromStdString(shell->saveanswer)).convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(back.size(), original.size()) << format;
        if (!jpeg) {
            EXPECT_EQ(back, original) << format;  // lossless formats give back every pixel
        }
    }
    // Cancelled at the format: nothing written, nothing said.
    dialogs.itemanswer = -1;
    shell->saveasked.clear();
    shell->logged.clear();
    dialogs.asked.clear();
    EXPECT_EQ(shell->ExportImage(0, 0, 0, 50, 50), 0);
    EXPECT_TRUE(shell->saveasked.empty());
    EXPECT_TRUE(shell->logged.empty());
    ASSERT_EQ(dialogs.asked.size(), 1u);  // the format question only
    // Cancelled at the file name.
    dialogs.itemanswer = 0;
    // An empty answer stands for a cancelled file dialog. The format was accepted this time, so
    // exactly one file name has been asked for.
    shell->saveanswer.clear();
    EXPECT_EQ(shell->ExportImage(0, 0, 0, 50, 50), 0);
    EXPECT_EQ(shell->saveasked.size(), 1u);
}

struct FakePicker : kvp::ColorPicker {
    // The picker is installed for as long as this object lives. The destructor takes it out again,
    // so that no later call reaches a picker that is gone.
    FakePicker() { kvp::setColorPicker(this); }
    ~FakePicker() override { kvp::setColorPicker(nullptr); }
    // The colour is written even when the answer is a refusal, so a caller must go by the returned
    // flag and not by a changed colour.
    bool pick(const std::string& p, uint32_t& colour) override
    {
        prompt = p, offered = colour;
        colour = answer;
        return accept;
    }
    std::string prompt;
    uint32_t offered = 0, answer = 0x00123456;
    bool accept = true;
};

TEST_F(MainWindowTest, ColourPickerGivesTheChosenColour)
{
    start(true);
    FakePicker picker;
    uint32_t chosen = 0;
    EXPECT_EQ(shell->Ask4Color(0x00C08040, &chosen), 1);
    EXPECT_EQ(picker.prompt, "Select a new palette color.");
    EXPECT_EQ(picker.offered, 0x00C08040u);
    EXPECT_EQ(chosen, 0x00123456u);
    picker.accept = false;
    EXPECT_EQ(shell->Ask4Color(0x00C08040, &chosen), 0);
}

TEST_F(MainWindowTest, TheIconShowsTheChartDuringARun)
{
    start(true);
    const float values[3] = {3, 2, 1};
    shell->TileAnimationQuickdraw(1, 180, 5, 100, 0, values);
    EXPECT_NE(kvp::iconShown(), 180);  // generation 0: nothing
    shell->TileAnimationQuickdraw(1, 180, 5, 100, 1, values);
    EXPECT_EQ(kvp::iconShown(), 180);
    // The first valid place moves down by one with a drawn report: 126 after this one and 125
    // after the worker's report below.
    EXPECT_EQ(shell->tile.FirstValid(), 126);
    // Picture 129 without values puts back icon 134, the one that the waiting state shows.
    shell->TileAnimationQuickdraw(1, 129, 0, 0, 0, nullptr);
    EXPECT_EQ(kvp::iconShown(), 134);
    // A report from the worker task is drawn on the main task.
    std::thread worker([&] { shell->TileAnimationQuickdraw(1, 180, 6, 0, 2, nullptr); });
    // The main thread is blocked here and pumps nothing, so the worker's call must return without
    // waiting for the drawing. The picture appears in the loop that follows, which gives up after
    // 50 turns so that a lost report fails the test and does not hang it.
    worker.join();
    for (int i = 0; i < 50 && kvp::iconShown() != 180; ++i)
        testapp().pumpOnce();
    EXPECT_EQ(kvp::iconShown(), 180);
    EXPECT_EQ(shell->tile.FirstValid(), 125);
}

} // namespace
