#include "model/data/csvtext.h"
#include "model/data/csvcells.h"

#include "model/data/dataset.h"

#include <charconv>
#include <cstdio>
#include <cstring>

void appendheadernames(std::string& out)
{
    std::string first;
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

void appendrawdata(std::string& out, float value)
{
    char buf[64];
    // Exactly what "%.5f" gives, without the cost of printf.
    const auto r = std::to_chars(buf, buf + sizeof buf, double(value), std::chars_format::fixed, 5);
    if (r.ec != std::errc()) {
        const int n = snprintf(buf, sizeof buf, "%.5f", double(value));
        out.append(buf, size_t(n > 0 ? n : 0));
        return;
    }
    const char* end = r.ptr;
    if (memchr(buf, '.', size_t(end - buf))) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') {
        out += '0';
        return;
    }
    out.append(buf, size_t(end - buf));
}

std::string TransformRawData2String(float value)
{
    std::string out;
    appendrawdata(out, value);
    return out;
}
