/*
 * Holds coloured log text as lines of stretches, keeps a running count of the bytes they take, and
 * turns them into the log file's bytes and back. Text enters through append or closeline; both
 * store it with addstretch, and endline then opens the next empty line, so there is a last line to
 * add to. An attached view is told after the change, through viewclosed or viewopen. Edits take
 * another path: they change whole lines, then edited recounts the size and makes the main window's
 * copy start over. Nothing here locks, so the caller must hold the log's lock.
 */
#include "shell/logstore.h"

namespace {

// These bits are set in each colour that append stores, so none of its four bytes is zero:
// 0x01808080 becomes 0x81818181.
constexpr uint32_t kMarkBits = 0x80010101;
constexpr char kMark = 11;
constexpr size_t kMarkBytes = 5;
constexpr size_t kLoadLine = 1020;

size_t stretchbytes(const LogStore::Stretch& s) { return s.text.size() + (s.marked ? kMarkBytes : 0); }

} // namespace

void LogStore::addstretch(uint32_t attribute, bool marked, const std::string& text)
{
    Line& open = lines.back();
    open.push_back({attribute, marked, text});
    size += stretchbytes(open.back());
    opendirty = true;
}

void LogStore::endline()
{
    lines.emplace_back();
    opendirty = true;
}

void LogStore::viewclosed()
{
    // The closed line is counted now; the new empty current line follows.
    if (!view)
        return;
    view->SetNofLines(int(lines.size()) - 1);
    view->ScrollToEnd();
    view->Paint(1);
}

void LogStore::viewopen()
{
    if (!view)
        return;
    view->SelectLine(int(lines.size()) - 1);
    view->Paint(2);
}

// A leading CR starts or restarts a progress text. With "\r50%" on an empty line, progressstart
// becomes 0 and the text is stored; "\r60%" then pops that stretch, takes its 8 bytes (3 of text,
// 5 of mark) off size and stores the new one. Stretches before progressstart stay.
void LogStore::append(uint32_t attribute, const std::string& input)
{
    if (input.empty())
        return;
    std::string text = input;
    bool cut = false;
    if (text[0] == '\r') {
        text.erase(0, 1);
        Line& open = lines.back();
        if (progress) {
            while (open.size() > progressstart) {
                size -= stretchbytes(open.back());
                open.pop_back();
            }
            opendirty = true;
            cut = true;
        } else {
            progress = true;
            progressstart = open.size();
        }
    }
    const uint32_t colour = attribute | kMarkBits;
    size_t start = 0;
    for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
        // The line feed closes the line that progressstart counts in, so the next CR has to begin
        // a new progress text.
        progress = false;
        addstretch(colour, true, text.substr(start, lf - start));
        endline();
        viewclosed();
    }
    if (start < text.size()) {
        addstretch(colour, true, text.substr(start));
        viewopen();
    } else if (cut && start == 0) {
        // Only a progress text went away.
        viewopen();
    }
}

void LogStore::closeline(const std::string& text)
{
    addstretch(0, false, text);
    endline();
    viewclosed();
}

void LogStore::clear()
{
    lines.assign(1, Line());
    size = 0;
    progress = false;
    synced = 0;
    opendirty = true;
    cleared = true;
    if (view) {
        view->SetNofLines(1);
        view->Paint(1);
    }
}

std::string LogStore::plaintext() const
{
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const Stretch& st : lines[i])
            s += st.text;
        if (i + 1 < lines.size())
            s += '\n';
    }
    return s;
}

std::string LogStore::linebytes(size_t i) const
{
    std::string out;
    for (const Stretch& st : lines[i]) {
        if (st.marked) {
            out += kMark;
            for (int shift = 24; shift >= 0; shift -= 8)
                out += char((st.attribute >> shift) & 0xFF);
        }
        out += st.text;
    }
    return out;
}

std::string LogStore::serialise() const
{
    std::string out;
    out.reserve(size + lines.size());
    // An empty open line is left out, so that saving and reloading adds no blank line.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 == lines.size() && lines[i].empty())
            break;
        out += linebytes(i);
        out += '\r';
    }
    return out;
}

void LogStore::deserialise(const std::string& data)
{
    std::string buffer;
    uint32_t colour = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r') {
            append(colour, buffer + "\n");
            buffer.clear();
        } else if (c == kMark) {
            if (i + 4 >= data.size())
                break;
            uint32_t word = 0;
            for (int k = 1; k <= 4; ++k)
                word = (word << 8) | static_cast<unsigned char>(data[i + k]);
            // The four colour bytes are stepped over as a group, since one of them may equal CR or
            // the mark byte.
            i += 4;
            // append puts the top bit back: 0x81818181 is cut to 0x01818181 here and stored as
            // 0x81818181 again.
            word &= 0x0FFFFFFF;
            if (!buffer.empty() && word != colour) {
                append(colour, buffer);
                buffer.clear();
            }
            colour = word;
        } else if (buffer.size() < kLoadLine) {
            buffer += c;
        } else {
            // Past 1020 characters the buffer stops growing and its last character is overwritten,
            // while marks and the CR are still read.
            buffer.back() = c;
        }
    }
}

LogStore::Line LogStore::parseline(const std::string& bytes)
{
    Line out;
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] == kMark) {
            uint32_t word = 0;
            // A mark cut short by the end of the bytes is filled up with zero bytes; i then steps
            // past the end and the loop stops.
            for (size_t k = 1; k <= 4; ++k)
                word = (word << 8) | (i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0u);
            out.push_back({word, true, {}});
            i += kMarkBytes;
            continue;
        }
        if (out.empty())
            out.push_back({0, false, {}});
        out.back().text += bytes[i++];
    }
    return out;
}

void LogStore::edited()
{
    size = 0;
    for (const Line& l : lines)
        for (const Stretch& st : l)
            size += stretchbytes(st);
    progress = false;
    // The main window's copy cannot follow an edit line by line.
    synced = 0;
    cleared = true;
    opendirty = true;
}

void LogStore::setline(size_t i, const std::string& bytes)
{
    if (i >= lines.size())
        return;
    lines[i] = parseline(bytes);
    edited();
}

void LogStore::insertline(size_t at, const std::string& bytes)
{
    // The position may equal the number of lines: the new line then goes last and becomes the open
    // one.
    if (at > lines.size())
        return;
    lines.insert(lines.begin() + long(at), parseline(bytes));
    edited();
}

void LogStore::eraseline(size_t i)
{
    // The open current line always stays.
    if (i >= lines.size() || lines.size() == 1)
        return;
    lines.erase(lines.begin() + long(i));
    edited();
}

kvp::LogLine LogStore::viewline(const Line& line)
{
    kvp::LogLine out;
    out.reserve(line.size());
    for (const Stretch& st : line)
        out.emplace_back(st.attribute, st.text);
    return out;
}
