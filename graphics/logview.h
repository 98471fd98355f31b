// The main log as a text view sees it once attached to it (the log pane of a
// cluster window): the log's lines, read under the log's lock, and what the
// log tells the view as text arrives.
#pragma once

#include <mutex>
#include <string>

class LogTextStore {
public:
    virtual ~LogTextStore() = default;
    // Held by the log around every append; a view holds it while it reads a line.
    virtual std::mutex& LogLock() = 0;
    // Lines, the open current one included (call with the lock held).
    virtual int LineCount() = 0;
    // A line in the log file's form: each colour mark is byte 11 and the
    // colour word, most significant byte first (call with the lock held).
    virtual std::string LineBytes(int line) = 0;
};

// Every call comes from the task that appends, inside the log's lock: a view
// only records what it must repaint and paints later on the main task.
class LogTextView {
public:
    virtual ~LogTextView() = default;
    virtual void AttachStore(LogTextStore* store) = 0;
    virtual void SetNofLines(int count) = 0;
    // Caret and selection on the whole of the line.
    virtual void SelectLine(int line) = 0;
    virtual void ScrollToEnd() = 0;
    // 1 everything, 2 the changed lines only.
    virtual void Paint(char level) = 0;
};
