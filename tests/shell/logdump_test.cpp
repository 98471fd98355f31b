// The log as the application object keeps it: the attached text view,
// elapsed-time texts and the settings dump.
#include "graphics/picsheet.h"
#include "graphics/secwin.h"
#include "platform/desktop.h"
#include "shellfixture.h"

#include <thread>

namespace {

// A text view that records what the log tells it, and whether the log's
// lock was held each time (another thread cannot take it then).
struct RecorderView : LogTextView {
    // The store is kept before recording, because record tries its lock; this way the attach call
    // itself is checked as well.
    void AttachStore(LogTextStore* s) override
    {
        store = s;
        record("attach");
    }
    void SetNofLines(int n) override { record("lines " + std::to_string(n)); }
    void SelectLine(int line) override { record("select " + std::to_string(line)); }
    void ScrollToEnd() override { record("end"); }
    void Paint(char level) override { record("paint " + std::to_string(level)); }

    // The shell's worker tasks report idle once as they start; only the calls
    // this test makes are recorded, so a slow start cannot add to them.
    void record(const std::string& what)
    {
        if (std::this_thread::get_id() != owner)
            return;
        // The probe needs its own thread because try_lock on a std::mutex the calling thread
        // already holds is undefined. If it gets the lock, nobody held it during the call, and
        // unlocked stays set from then on.
        bool free = false;
        std::thread probe([&] {
            if (store && store->LogLock().try_lock()) {
                free = true;
                store->LogLock().unlock();
            }
        });
        probe.join();
        if (free)
            unlocked = true;
        calls.push_back(what);
    }
    // Hands over the calls since the last take and empties the list, so an expectation covers just
    // the steps before it.
    std::vector<std::string> take()
    {
        std::vector<std::string> c;
        c.swap(calls);
        return c;
    }
    LogTextStore* store = nullptr;
    // The thread that builds the view. Since record ignores other threads, calls needs no lock of
    // its own.
    std::thread::id owner = std::this_thread::get_id();
    std::vector<std::string> calls;
    bool unlocked = false;
};

using Calls = std::vector<std::string>;

TEST_F(ShellTest, AttachedViewFollowsTheLogInsideItsLock)
{
    start();
    RecorderView view;
    shell->AttachVorstaTxt(static_cast<LogTextView*>(&view));
    const int n = int(shell->Log().count());
    EXPECT_EQ(view.take(), (Calls{"attach", "lines " + std::to_string(n)}));

    // "ab" goes to the open last line, n - 1, which is selected and painted. The line break then
    // closes it and opens a new one: the store counts n + 1 lines while the view is told n.
    shell->AppendTextF(0xFF, "ab");
    EXPECT_EQ(view.take(), (Calls{"select " + std::to_string(n - 1), "paint 2"}));
    shell->AppendTextF(0xFF, "c\n");
    EXPECT_EQ(view.take(), (Calls{"lines " + std::to_string(n), "end", "paint 1"}));
    EXPECT_FALSE(view.unlocked);

    // The view reads the closed line in the log file's form.
    {
        std::lock_guard<std::mutex> lock(view.store->LogLock());
        EXPECT_EQ(view.store->LineCount(), n + 1);
        // Each append keeps its own run, with 5 bytes before its text: 5 + 2 + 5 + 1 = 13. The
        // literals are split after \xff because a and c are hex digits and would be read into the
        // escape.
        EXPECT_EQ(view.store->LineBytes(n - 1), std::string("\x0b\x80\x01\x01\xff" "ab\x0b\x80\x01\x01\xff" "c", 13));
        EXPECT_EQ(view.store->LineBytes(n + 5), "");
    }

    shell->DettachVorstaTxt();
    shell->AppendTextF(0, "after\n");
    EXPECT_TRUE(view.take().empty());
}

TEST_F(ShellTest, AnAttachedViewEditsTheLogAndFollowsTheWorkersBusyFlag)
{
    start();
    struct BusyView : RecorderView {
        void SetBusy(char on) override { record(on ? "busy" : "idle"); }
    } view;
    shell->AttachVorstaTxt(static_cast<LogTextView*>(&view));
    shell->AppendTextF(0, "one\n");
    const int n = int(shell->Log().count());
    {
        std::lock_guard<std::mutex> lock(view.store->LogLock());
        // After "one\n" the open line is n - 1 and "one" is n - 2. Inserting at n - 1 pushes the
        // open line down, so "more" follows "edited".
        view.store->SetLineBytes(n - 2, "edited");
        view.store->InsertLine(n - 1, "more");
    }
    EXPECT_NE(shell->LogText().find("edited\nmore\n"), std::string::npos);
    view.take();
    shell->SetLogViewBusy(1);
    shell->SetLogViewBusy(0);
    EXPECT_EQ(view.take(), (Calls{"busy", "paint 1", "idle", "paint 1"}));
    EXPECT_FALSE(view.unlocked);
    // The shell belongs to the fixture and outlives this local view, so the view must be detached
    // before the test returns.
    shell->DettachVorstaTxt();
}

TEST(ConvertTick, LongAndShortForms)
{
    // With 60 ticks a second, 3723 * 60 is 1 h 2 min 3 s; the short form leaves out days and hours
    // and shows 02 : 03. The fourth row ends in 59 ticks, less than a second, which are cut off,
    // not rounded up.
    const struct {
        uint32_t ticks;
        char full;
        const char* text;
    } table[] = {
        {3723 * 60, 1, "0 days 01 hours 02 min 03 sec"},
        {3723 * 60, 0, "02 : 03"},
        {5184000, 1, "1 days 00 hours 00 min 00 sec"},
        {5184000 + 23 * 216000 + 59 * 3600 + 59 * 60 + 59, 1, "1 days 23 hours 59 min 59 sec"},
        {0, 0, "00 : 00"},
    };
    for (const auto& row : table)
        EXPECT_EQ(CVorstTextWin::converttick(row.ticks, row.full), row.text) << row.ticks;
}

// Real graph windows, so that the dump reads the devices' own counters.
struct DumpTest : ShellTest {
    void SetUp() override
    {
        ShellTest::SetUp();
        // The factory must be in place before start, which needs it for the windows. It is static,
        // so TearDown clears it again, or later tests would get real windows too.
        CVorstTextWin::SetGraphWindowFactory([](int i, CVorstTextWin*) { return std::make_unique<SecWin>(i); });
        start();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        CVorstTextWin::SetGraphWindowFactory(nullptr);
    }
    // The texts of the lines from `from` on, and each line's first attribute.
    std::vector<std::pair<std::string, uint32_t>> linesfrom(size_t from)
    {
        std::vector<std::pair<std::string, uint32_t>> out;
        const LogStore& log = shell->Log();
        // Stops before the last line, the open one. Comparing i + 1 also keeps an empty log from
        // wrapping below zero.
        for (size_t i = from; i + 1 < log.count(); ++i) {
            std::string text;
            for (const auto& st : log.line(i))
                text += st.text;
            out.emplace_back(text, log.line(i).empty() ? 0 : log.line(i)[0].attribute & 0x0FFFFFFF);
        }
        return out;
    }
    FakeDesktop desktop;
};

TEST_F(DumpTest, BeepOnlyWritesNothing)
{
    // Bytes are compared rather than lines, since text added to the open line would not change the
    // line count.
    const size_t before = shell->Log().bytes();
    shell->FullTextVersion(1);
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_EQ(shell->Log().bytes(), before);
}

TEST_F(DumpTest, TheDumpListsSettingsWindowsAndProcess)
{
    shell->recentmenus = {"/a/x.csv", "/b/y.ksg", "", "/c/z.csv"};
    auto* win2 = static_cast<SecWin*>(shell->SecWindow(2));
    win2->AllocateWH(100, 50);
    win2->WDrawLine(0, 0, 10, 10);
    win2->FlushBuffer();
    // Read before the dump, which is expected to report this very number.
    const int flushes = win2->FlushCount();

    // The dump begins on the line still open now, so count - 1 is its first line, and from plus an
    // index into lines gives the same line in the log.
    const size_t from = shell->Log().count() - 1;
    dialogs.yes = true;  // duplicate the process
    shell->FullTextVersion(0);
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_EQ(desktop.copies, 1);
    const auto lines = linesfrom(from);
    auto find = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].first.rfind(text, 0) == 0)
                return int(i);
        return -1;
    };
    auto count = [&](const std::string& text) {
        int n = 0;
        for (const auto& l : lines)
            n += l.first.rfind(text, 0) == 0;
        return n;
    };

    // Headings in order and in their colours.
    const char* headings[] = {"Mac Interface", "A) Interface", "B) GGA", "C) Recent items", "D) Windows state",
                              "E) Process"};
    // find gives -1 for a missing heading and last starts at -1, so one comparison catches both a
    // missing heading and one out of order.
    int last = -1;
    for (const char* h : headings) {
        const int at = find(h);
        ASSERT_GT(at, last) << h;
        last = at;
    }
    EXPECT_EQ(lines[size_t(find("Mac Interface"))].second, 0x01000080u | 0x00010101u);
    EXPECT_EQ(lines[size_t(find("A) Interface"))].second, 0x01000000u | 0x00010101u);
    // Labels grey, flags answered in colour.
    const LogStore& log = shell->Log();
    const auto& multithread = log.line(from + size_t(find("MULTITHREAD")));
    ASSERT_EQ(multithread.size(), 2u);
    EXPECT_EQ(multithread[0].attribute & 0xFFFFFF, 0x414141u);
    EXPECT_EQ(multithread[1].text, "Yes");
    EXPECT_EQ(multithread[1].attribute & 0x0FFFFFFF, 0x01018101u);
    const auto& usetimer = log.line(from + size_t(find("USETIMER")));
    EXPECT_EQ(usetimer[1].text, "No");
    EXPECT_EQ(usetimer[1].attribute & 0x0FFFFFFF, 0x01010181u);

    EXPECT_GE(find("PRIMITIVES BUFFER       512"), 0);
    EXPECT_GE(find("DEFAULT CMD LINE        -p16 -t01 -a100"), 0);
    // Recent files up to the first empty entry.
    EXPECT_GE(find("MENU 0 PATH /a/x.csv"), 0);
    EXPECT_GE(find("MENU 1 PATH /b/y.ksg"), 0);
    EXPECT_EQ(count("MENU "), 2);
    // Windows: an ORG/CUR pair each, the graph windows' device counters.
    EXPECT_EQ(count("WIN ORG "), 11);
    EXPECT_EQ(count("WIN CUR "), 11);
    EXPECT_EQ(count("WIN OFF "), 10);
    EXPECT_EQ(count("Lock semaphore "), 10);
    EXPECT_GE(find("WIN ORG 0 [l   6,t  52,r 526,b 232] VISIBLE Yes"), 0);
    // Graph windows are numbered from 1 in the dump, so SecWindow(2) is listed as 3. Its 100 by 50
    // pixels at 16 bits take 10,000 bytes, shown as 10 K.
    const int off = find("WIN OFF 3 ");
    ASSERT_GE(off, 0);
    EXPECT_EQ(lines[size_t(off)].first, "WIN OFF 3 [w 100,h  50] SIZE 10 K");
    EXPECT_EQ(lines[size_t(off) + 1].first,
              "Buffers flushed " + std::to_string(flushes) + " Win repaint " +
                  std::to_string(win2->RepaintCount()) + " state -1");
    EXPECT_EQ(lines[size_t(off) + 2].first, "Lock semaphore 0");
    // The process, and the copy started without a shell.
    EXPECT_GE(find("Process  name         shell_tests"), 0);
    EXPECT_GE(find("Inter Thread status   1 ID "), 0);
    EXPECT_GE(find("Command               /"), 0);
}

// The dump ends by showing the pre-drawn interface pictures in graph window 0.
TEST_F(DumpTest, ThePictureSheetAppearsInTheFirstGraphWindow)
{
    const PictureSheet* sheet = stockpictures();
    ASSERT_NE(sheet, nullptr);
    auto* first = static_cast<SecWin*>(shell->SecWindow(0));
    for (const auto& size : {std::pair{300, 200}, std::pair{100, 50}}) {
        first->AllocateWH(size.first, size.second);
        shell->FullTextVersion(0);
        // The lock lasts to the end of the loop body, so it is released before the next
        // AllocateWH.
        auto lock = first->LockImage();
        const Image16& image = lock.image();
        const int w = std::min(size.first, kSheetWidth), h = std::min(size.second, kSheetHeight);
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differ += image.pixel(x, y) != sheet->image().pixel(x, y);
        EXPECT_EQ(differ, 0) << size.first;
        if (size.first > kSheetWidth) {
            // Right of the sheet and below it the window must hold one plain colour; its bottom
            // right corner serves as the sample.
            EXPECT_EQ(image.pixel(kSheetWidth, 0), image.pixel(size.first - 1, size.second - 1));
            EXPECT_EQ(image.pixel(0, kSheetHeight), image.pixel(size.first - 1, size.second - 1));
        }
    }
}

TEST_F(DumpTest, DuplicateDeclinedStartsNothing)
{
    dialogs.yes = false;
    shell->FullTextVersion(0);
    EXPECT_EQ(desktop.copies, 0);
    // The list is read under the dialogs' mutex. Finding the question there shows that it was put
    // and declined, not skipped.
    std::lock_guard<std::mutex> lock(dialogs.m);
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.back().text, "Duplicate Process");
}

} // namespace
