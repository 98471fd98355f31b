// The clipboard is reached from the engine's worker task through the GUI thread.
#include "shellfixture.h"

#include "platform/clipboard.h"

#include <cstring>
#include <thread>

namespace {

// Checks that clipboard calls from a worker thread are carried out on the main thread and hand
// their results back. The fake is the clipboard for as long as it lives, and notes at each access
// whether the caller is the thread that built it, so it must be built on the main thread.
struct FakeClipboard : kvp::Clipboard {
    FakeClipboard() { kvp::setClipboard(this); }
    ~FakeClipboard() override { kvp::setClipboard(nullptr); }
    void setText(const std::string& t) override
    {
        text_ = t;
        onmain = std::this_thread::get_id() == mainthread;
    }
    std::string text() override
    {
        onmain = std::this_thread::get_id() == mainthread;
        return text_;
    }
    std::string text_;
    bool onmain = false;
    std::thread::id mainthread = std::this_thread::get_id();
};

TEST_F(ShellTest, WorkerClipboardCallsRunOnTheMainTask)
{
    start();
    FakeClipboard board;
    std::atomic<bool> done{false};
    char buffer[16] = "untouched";
    long got = 0, length = 0, toolong = 0;
    std::thread worker([&] {
        shell->Txt2Clipboard("gene\t1.5\n");
        length = shell->ClipboardTextLength();
        got = shell->Clipboard2Txt(buffer, sizeof buffer);
        char small[4];
        toolong = shell->Clipboard2Txt(small, sizeof small);
        done = true;
    });
    // The loop must turn before the join: the worker waits for the main thread to serve its calls,
    // and joining first would block both.
    EXPECT_TRUE(loop.runUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(board.text_, "gene\t1.5\n");
    EXPECT_TRUE(board.onmain);
    // Four letters, a tab, "1.5" and the newline make 9; the terminating zero is not counted.
    EXPECT_EQ(length, 9);
    EXPECT_EQ(got, 9);
    EXPECT_STREQ(buffer, "gene\t1.5\n");
    EXPECT_EQ(toolong, 3);  // does not fit: size - 1, buffer untouched
    board.text_.clear();
    EXPECT_EQ(shell->ClipboardTextLength(), 0);  // on the main task: directly
}

} // namespace
