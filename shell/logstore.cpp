#include "shell/logstore.h"

namespace {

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

void LogStore::append(uint32_t attribute, const std::string& input)
{
    if (input.empty())
        return;
    std::string text = input;
    if (text[0] == '\r') {
        text.erase(0, 1);
        Line& open = lines.back();
        if (progress) {
            while (open.size() > progressstart) {
                size -= stretchbytes(open.back());
                open.pop_back();
            }
            opendirty = true;
        } else {
            progress = true;
            progressstart = open.size();
        }
    }
    const uint32_t colour = attribute | kMarkBits;
    size_t start = 0;
    for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
        progress = false;
        addstretch(colour, true, text.substr(start, lf - start));
        endline();
    }
    if (start < text.size())
        addstretch(colour, true, text.substr(start));
}

void LogStore::closeline(const std::string& text)
{
    addstretch(0, false, text);
    endline();
}

void LogStore::clear()
{
    lines.assign(1, Line());
    size = 0;
    progress = false;
    synced = 0;
    opendirty = true;
    cleared = true;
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

std::string LogStore::serialise() const
{
    std::string out;
    out.reserve(size + lines.size());
    // An empty open line is left out, so that saving and reloading adds no blank line.
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (i + 1 == lines.size() && l.empty())
            break;
        for (const Stretch& st : l) {
            if (st.marked) {
                out += kMark;
                for (int shift = 24; shift >= 0; shift -= 8)
                    out += char((st.attribute >> shift) & 0xFF);
            }
            out += st.text;
        }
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
            i += 4;
            word &= 0x0FFFFFFF;
            if (!buffer.empty() && word != colour) {
                append(colour, buffer);
                buffer.clear();
            }
            colour = word;
        } else if (buffer.size() < kLoadLine) {
            buffer += c;
        } else {
            buffer.back() = c;
        }
    }
}

kvp::LogLine LogStore::viewline(const Line& line)
{
    kvp::LogLine out;
    out.reserve(line.size());
    for (const Stretch& st : line)
        out.emplace_back(st.attribute, st.text);
    return out;
}
