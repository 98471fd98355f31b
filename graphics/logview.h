// The lines a text view shows and edits, and what the store tells the view.
// The main log implements the store (the log pane of a cluster window is
// attached to it); a view that is not attached keeps a TextLineStore of its
// own. Lines are bytes in the log file's form: each colour mark is byte 11
// and the 4-byte colour word, most significant byte first.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class LogTextStore {
public:
    virtual ~LogTextStore() = default;
    // Held by the log around every append; a view holds it while it reads
    // or edits lines. Every operation below needs it held.
    virtual std::mutex& LogLock() = 0;
    // Lines, the open current one included.
    virtual int LineCount() = 0;
    virtual std::string LineBytes(int line) = 0;
    // Edits; a line index out of range is ignored (InsertLine takes 0 .. count).
    virtual void SetLineBytes(int line, const std::string& bytes) = 0;
    virtual void InsertLine(int at, const std::string& bytes) = 0;
    virtual void EraseLine(int line) = 0;
    // Leaves one empty line.
    virtual void Clear() = 0;
};

// A store of plain byte lines, with its own lock: a view's own text.
class TextLineStore : public LogTextStore {
public:
    std::mutex& LogLock() override { return lock; }
    int LineCount() override { return int(lines.size()); }
    std::string LineBytes(int line) override { return valid(line) ? lines[size_t(line)] : std::string(); }
    void SetLineBytes(int line, const std::string& bytes) override
    {
        if (valid(line))
            lines[size_t(line)] = bytes;
    }
    void InsertLine(int at, const std::string& bytes) override
    {
        if (at >= 0 && at <= LineCount())
            lines.insert(lines.begin() + at, bytes);
    }
    void EraseLine(int line) override
    {
        if (valid(line))
            lines.erase(lines.begin() + line);
    }
    void Clear() override { lines.assign(1, std::string()); }

    std::vector<std::string> lines;

private:
    bool valid(int line) const { return line >= 0 && size_t(line) < lines.size(); }
    std::mutex lock;
};

// Every call comes from the task that appends, inside the log's lock: a view
// only records what it must show and paints later on the main task.
class LogTextView {
public:
    virtual ~LogTextView() = default;
    virtual void AttachStore(LogTextStore* store) = 0;
    virtual void SetNofLines(int count) = 0;
    // The caret goes to the line (the log's current line).
    virtual void SelectLine(int line) = 0;
    virtual void ScrollToEnd() = 0;
    // 1 everything, 2 the changed lines only.
    virtual void Paint(char level) = 0;
    // A worker task is handling a request (editing waits meanwhile).
    virtual void SetBusy(char busy) { (void)busy; }
};
