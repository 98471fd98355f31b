#include "model/project/classsections.h"

#include "engine/report.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The lines of a file from its current position, read in large blocks:
// lines end in CR, LF, CR LF or LF CR, and those that begin with ';' are
// comments, as for the program's other line readers.
class blocklines {
public:
    explicit blocklines(FILE* f) : f(f), base(ftell(f)), buffer(kBlock) {}
    // The next line (without its end); false at the end of the file.
    bool next(const char*& line, size_t& length)
    {
        for (;;) {
            if (!take(line, length))
                return false;
            if (length == 0 || line[0] != ';')
                return true;
        }
    }
    // The file position after the last line taken.
    long offset() const { return base + long(begin); }

private:
    bool take(const char*& line, size_t& length)
    {
        for (;;) {
            const char* s = buffer.data() + begin;
            const size_t available = end - begin;
            const char* lf = static_cast<const char*>(std::memchr(s, '\n', available));
            const size_t upto = lf ? size_t(lf - s) : available;
            const char* cr = static_cast<const char*>(std::memchr(s, '\r', upto));
            const size_t k = cr ? size_t(cr - s) : upto;
            // A line end needs the character after it (a CR LF pair) unless the file ended.
            if (k + 1 < available || (k < available && eof)) {
                line = s, length = k;
                size_t used = k + 1;
                if (k + 1 < available && ((s[k] == '\r' && s[k + 1] == '\n') || (s[k] == '\n' && s[k + 1] == '\r')))
                    ++used;
                begin += used;
                return true;
            }
            if (eof) {
                if (available == 0)
                    return false;
                line = s, length = available;
                begin = end;
                return true;
            }
            // Keep the unfinished line, read on.
            base += long(begin);
            std::memmove(buffer.data(), buffer.data() + begin, available);
            begin = 0, end = available;
            if (buffer.size() < end + kBlock)
                buffer.resize(end + kBlock);
            const size_t got = fread(buffer.data() + end, 1, kBlock, f);
            end += got;
            eof = got < kBlock;
        }
    }
    static constexpr size_t kBlock = 1 << 16;
    FILE* f;
    long base;
    std::vector<char> buffer;
    size_t begin = 0, end = 0;
    bool eof = false;
};

// Whether the line opens with the tag (blanks before it allowed).
bool opens(const char* line, size_t length, const std::string& tag)
{
    size_t k = 0;
    while (k < length && line[k] == ' ')
        ++k;
    return k < length && line[k] == '<' && length - k >= tag.size() &&
           std::memcmp(line + k, tag.data(), tag.size()) == 0;
}

// 1 found and complete, 0 no start, -1 no end.
int readsection(FILE* stream, const char* name, BHString& section)
{
    section.reset();
    const std::string start = std::string("<") + name + ">", stop = std::string("</") + name + ">";
    blocklines lines(stream);
    const char* line;
    size_t length;
    bool opened = false;
    while (!opened && lines.next(line, length))
        opened = opens(line, length, start);
    if (!opened)
        return 0;
    while (lines.next(line, length)) {
        if (opens(line, length, stop)) {
            fseek(stream, lines.offset(), SEEK_SET);
            return 1;
        }
        // A line that ends in LF goes in with it (the same text, one copy).
        if (line[length] == '\n') {
            section.append(line, length + 1);
        } else {
            section.append(line, length);
            section.append("\n", 1);
        }
    }
    return -1;
}

}  // namespace

int opensection(FILE* stream, const char* name, BHString& section)
{
    int found = readsection(stream, name, section);
    if (found == 0) {
        rewind(stream);
        found = readsection(stream, name, section);
    }
    if (found == 1)
        return 0;
    message(-1, found == 0 ? "Can't find start of section %s" : "Can't find end of section %s", name);
    return 1;
}

bool sectionvalue(BHString& section, const char* key, std::string& value)
{
    const char* v = GetSectionValue(key, section);
    if (!v)
        return false;
    value.assign(v, strcspn(v, "\r\n"));
    return true;
}

bool sectionint(BHString& section, const char* key, long& value)
{
    const char* v = GetSectionValue(key, section);
    return v && memberint(v, LONG_MIN, LONG_MAX, value);
}

bool arraymembers(BHString&, tagindextype& index, const char* name, int count,
                  std::vector<const char*>& members)
{
    members.assign(size_t(count > 0 ? count : 0), nullptr);
    const char* header = nullptr;
    for (int32_t k = 0; k < index.count && !header; ++k)
        if (index.table[k].name && strcmp(index.table[k].name, name) == 0)
            header = index.table[k].position;
    if (!header)
        return false;
    const size_t namelength = strlen(name);
    const char* line = strchr(header, '\n');
    while (line && *++line) {
        const char* p = line;
        while (*p == ' ')
            ++p;
        if (*p == '<' && strncmp(p, "</array ", 8) == 0 && strncmp(p + 8, name, namelength) == 0)
            break;
        if (*p >= '0' && *p <= '9') {
            long key = 0;
            while (*p >= '0' && *p <= '9' && key < count)
                key = key * 10 + (*p++ - '0');
            // The first line of a number wins, as a search from the top finds it.
            if (*p == '=' && key < count && !members[size_t(key)])
                members[size_t(key)] = p + 1;
        }
        line = strchr(line, '\n');
    }
    return true;
}

namespace {
// A whole number at p (blanks before it allowed), p moved past it; false
// when there is none or it does not fit.
bool wholenumber(const char*& p, long& number)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char* digits = p;
    unsigned long n = 0;
    while (*p >= '0' && *p <= '9' && p - digits < 18)
        n = n * 10 + unsigned(*p++ - '0');
    if (p == digits || (*p >= '0' && *p <= '9'))
        return false;
    number = negative ? -long(n) : long(n);
    return true;
}
}  // namespace

bool memberint(const char* value, long low, long high, long& number)
{
    long n = 0;
    if (!value || !wholenumber(value, n))
        return false;
    while (*value == ' ' || *value == '\t')
        ++value;
    if ((*value && *value != '\n' && *value != '\r') || n < low || n > high)
        return false;
    number = n;
    return true;
}

bool memberints(const char* value, long* numbers, int count)
{
    if (!value)
        return false;
    for (int k = 0; k < count; ++k)
        if (!wholenumber(value, numbers[k]))
            return false;
    return true;
}

std::string membertext(const char* value, size_t most)
{
    if (!value)
        return {};
    const size_t n = strcspn(value, "\r\n");
    return std::string(value, n < most ? n : most);
}
