#include "model/data/csvtext.h"

#include <charconv>
#include <cstdio>
#include <cstring>

void appendcsvtext(std::string& out, const char* text)
{
    out += '"';
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '"')
            out += "\"\"";
        else if (*p == '\n' || *p == '\r')
            out += ' ';
        else
            out += *p;
    }
    out += '"';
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
