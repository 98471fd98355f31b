/*
 * Builds cells of comma-separated text by appending them to a string the caller owns, so that a
 * row can grow through several calls. Plain text is quoted, header names only when they contain a
 * character that needs it, and numbers are written in two ways: exactly, checked by reading them
 * back, or to five digits with idle zeros dropped.
 */
#include "model/data/csvtext.h"
#include "model/data/csvcells.h"

#include "model/data/dataset.h"
#include "engine/numbertext.h"

#include <charconv>
#include <cstdio>
#include <cstring>

void appendheadernames(std::string& out)
{
    std::string first;
    // The first null slot ends the names, so slots filled after a gap are not written.
    for (uint32_t i = 0; i < MAXATTRIBROWS && attribtype[i]; ++i) {
        if (i)
            first += '|';
        first += attribtype[i];
    }
    if (first.empty())
        out += "Name";
    else if (first.find_first_of(",\"\n\r") != std::string::npos)
        appendcsvtext(out, first.c_str());
    else
        out += first;
    out += ",Description";
}

void appendcsvtext(std::string& out, const char* text)
{
    appendquotedcell(out, text ? text : "");
}

void appendcsvnumber(std::string& out, float v)
{
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // The reader parses in double precision and then rounds to single; the
    // shortest form almost always survives that, and nine digits always do.
    double d = 0.0;
    const auto back = std::from_chars(buf, r.ptr, d);
    if (r.ec != std::errc() || back.ec != std::errc() || float(d) != v) {
        const int n = snprintf(buf, sizeof buf, "%.9g", double(v));
        out.append(buf, size_t(n));
        return;
    }
    out.append(buf, r.ptr);
}

void appendrawdata(std::string& out, float value, float largest)
{
    char buf[DATAVALUECHARS];
    const char* end = buf + datavaluetext(value, largest, 5, buf);
    // Zeros are cut only behind a point: 2.50000 becomes 2.5, while 100 without one keeps its
    // zeros.
    if (memchr(buf, '.', size_t(end - buf))) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    out.append(buf, size_t(end - buf));
}

std::string TransformRawData2String(float value, float largest)
{
    std::string out;
    appendrawdata(out, value, largest);
    return out;
}
