#include "model/data/csvcells.h"

#include "engine/clocale.h"

#include <charconv>
#include <cstring>

namespace {

const char* find(const char* from, const char* end, char c)
{
    return from < end ? static_cast<const char*>(memchr(from, c, size_t(end - from))) : nullptr;
}

bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

} // namespace

csvcell csvcellat(const char* p, const char* end, char sep, char quote)
{
    csvcell c;
    if (p < end && *p == quote) {
        c.quoted = true;
        c.begin = p + 1;
        const char* q = find(c.begin, end, quote);
        while (q && q + 1 < end && q[1] == quote) {
            c.doubled = true;
            q = find(q + 2, end, quote);
        }
        if (!q) {
            c.closed = false;
            c.end = end;
            return c;
        }
        c.end = q;
        const char* s = find(q + 1, end, sep);
        c.next = s ? s + 1 : nullptr;
        return c;
    }
    c.begin = p;
    const char* s = find(p, end, sep);
    c.end = s ? s : end;
    c.next = s ? s + 1 : nullptr;
    return c;
}

bool csvendsinquotes(const char* begin, const char* end, char sep, char quote)
{
    // Only a cell that starts before the line's last quote can be open.
    const char* last = begin < end ? static_cast<const char*>(memrchr(begin, quote, size_t(end - begin))) : nullptr;
    for (const char* p = begin; p && p <= last;) {
        const csvcell c = csvcellat(p, end, sep, quote);
        if (!c.closed)
            return true;
        p = c.next;
    }
    return false;
}

namespace {

// The first line break (LF or CR) at or after p, or end.
const char* breakat(const char* p, const char* end)
{
    const char* lf = find(p, end, '\n');
    const char* stop = lf ? lf : end;
    const char* cr = find(p, stop, '\r');
    return cr ? cr : stop;
}

// Past the line break at p: CR LF, LF or CR.
const char* pastbreak(const char* p, const char* end)
{
    if (p < end && *p == '\r') {
        ++p;
        return p < end && *p == '\n' ? p + 1 : p;
    }
    return p < end && *p == '\n' ? p + 1 : p;
}

} // namespace

char* joinquotedlines(char* begin, char* end, char sep, char quote)
{
    if (!find(begin, end, quote))
        return end;
    char* w = begin;
    const auto put = [&](const char* from, const char* to) {
        if (w != from)
            memmove(w, from, size_t(to - from));
        w += to - from;
    };
    for (const char* r = begin; r < end;) {
        const char* const le = breakat(r, end);
        const char* const next = pastbreak(le, end);
        // Where the open quoted cell closes; the breaks before are characters of the cell meanwhile.
        const char* e = le;
        const char* n = next;
        bool closed = !csvendsinquotes(r, le, sep, quote);
        for (size_t k = 0; !closed && k < CSVQUOTEDLINES && n < end; ++k) {
            e = breakat(n, end);
            n = pastbreak(e, end);
            closed = !csvendsinquotes(r, e, sep, quote);
        }
        if (!closed || e == le) {
            put(r, next);
            r = next;
            continue;
        }
        for (const char* p = r; p < e;) {
            const char* b = breakat(p, e);
            put(p, b);
            if (b < e) {
                p = pastbreak(b, e);  // before the blank goes over the break
                *w++ = ' ';
            } else {
                p = b;
            }
        }
        put(e, n);
        r = n;
    }
    return w;
}

size_t copycelltext(char* out, const csvcell& cell, char quote)
{
    char* w = out;
    for (const char* p = cell.begin; p < cell.end; ++p) {
        *w++ = *p;
        if (cell.doubled && *p == quote && p + 1 < cell.end && p[1] == quote)
            ++p;
    }
    return size_t(w - out);
}

void appendcelltext(std::string& out, const csvcell& cell, char quote)
{
    if (!cell.doubled) {
        out.append(cell.begin, size_t(cell.end - cell.begin));
        return;
    }
    const size_t at = out.size();
    out.resize(at + size_t(cell.end - cell.begin));
    out.resize(at + copycelltext(out.data() + at, cell, quote));
}

std::string celltext(const csvcell& cell, char quote)
{
    std::string s;
    appendcelltext(s, cell, quote);
    return s;
}

bool csvneedsquotes(std::string_view text, char sep)
{
    for (const char c : text)
        if (c == '"' || c == sep || c == '\n' || c == '\r')
            return true;
    return false;
}

void appendquotedcell(std::string& out, std::string_view text)
{
    out += '"';
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '"' && c != '\n' && c != '\r')
            continue;
        out.append(text.data() + run, i - run);
        out += c == '"' ? "\"\"" : " ";
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void appendcsvcell(std::string& out, std::string_view text, char sep)
{
    if (csvneedsquotes(text, sep))
        appendquotedcell(out, text);
    else
        out.append(text);
}

bool csvnumber(const char* begin, const char* end, double& d)
{
    if (begin >= end)
        return false;
    // The usual cell in one call; blanks, a '+', hexadecimal and the rest
    // go through the C library, which reads them all.
    if (isdigitchar(*begin) || *begin == '-' || *begin == '.') {
        const auto r = std::from_chars(begin, end, d, std::chars_format::general);
        if (r.ec == std::errc() && !(r.ptr < end && (*r.ptr == 'x' || *r.ptr == 'X')))
            return true;
        if (r.ec == std::errc::invalid_argument && *begin != '-')
            return false;
    }
    thread_local std::string scratch;
    scratch.assign(begin, end);
    char* stop = nullptr;
    d = c_strtod(scratch.c_str(), &stop);
    return stop != scratch.c_str();
}
