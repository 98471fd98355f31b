// The program's log: lines of coloured stretches appended from any task.
// A text that begins with a carriage return replaces what was appended since
// the current progress line began; a line feed closes the line.
// Not locked: the application object holds its log region around every call.
#pragma once

#include "graphics/logview.h"
#include "platform/mainwin.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LogStore {
public:
    struct Stretch {
        uint32_t attribute;
        bool marked;  // written with its colour mark (lines closed by AppendText alone have none)
        std::string text;
    };
    using Line = std::vector<Stretch>;

    LogStore() { lines.emplace_back(); }

    // The printf-style append of the log, after formatting.
    void append(uint32_t attribute, const std::string& text);
    // Closes the current line with the text, without colour mark.
    void closeline(const std::string& text);
    void clear();

    // Every line, the last one being the open current line.
    size_t count() const { return lines.size(); }
    const Line& line(size_t i) const { return lines[i]; }
    // Bytes held, colour marks included (the size the log file gets).
    size_t bytes() const { return size; }
    std::string plaintext() const;

    // The file form: each line as its stretches, each marked one preceded by
    // byte 11 and its colour word (most significant byte first), then CR.
    std::string serialise() const;
    // One line in that form, without the CR.
    std::string linebytes(size_t i) const;
    // Appends the lines of a log file in the same form.
    void deserialise(const std::string& data);

    // Edits by the attached view, on lines in the file form. Each ends an
    // open progress line and has the main window's log shown afresh.
    void setline(size_t i, const std::string& bytes);
    void insertline(size_t at, const std::string& bytes);
    void eraseline(size_t i);

    // For the view: lines closed since the last take, and whether the open line changed.
    size_t synced = 0;     // closed lines already shown
    bool opendirty = false;
    bool cleared = false;  // the view must start again

    static kvp::LogLine viewline(const Line& line);

    // The attached text view: told of every change as it happens.
    LogTextView* view = nullptr;

private:
    static Line parseline(const std::string& bytes);
    void edited();
    void addstretch(uint32_t attribute, bool marked, const std::string& text);
    void endline();
    void viewclosed();
    void viewopen();

    std::vector<Line> lines;
    size_t size = 0;
    bool progress = false;
    size_t progressstart = 0;  // stretches of the open line before the progress text
};

// The store as an attached view reads and edits it, under the log's lock.
class LogStoreLink : public LogTextStore {
public:
    LogStoreLink(LogStore& s, std::mutex& m) : store(s), lock(m) {}
    std::mutex& LogLock() override { return lock; }
    int LineCount() override { return int(store.count()); }
    std::string LineBytes(int line) override
    {
        return valid(line) ? store.linebytes(size_t(line)) : std::string();
    }
    void SetLineBytes(int line, const std::string& bytes) override
    {
        if (valid(line))
            store.setline(size_t(line), bytes), changed();
    }
    void InsertLine(int at, const std::string& bytes) override
    {
        if (at >= 0 && size_t(at) <= store.count())
            store.insertline(size_t(at), bytes), changed();
    }
    void EraseLine(int line) override
    {
        if (valid(line))
            store.eraseline(size_t(line)), changed();
    }
    void Clear() override { store.clear(), changed(); }

    // Called after every edit, lock held: the owner shows the log again.
    std::function<void()> onedit;

private:
    bool valid(int line) const { return line >= 0 && size_t(line) < store.count(); }
    void changed()
    {
        if (onedit)
            onedit();
    }
    LogStore& store;
    std::mutex& lock;
};
