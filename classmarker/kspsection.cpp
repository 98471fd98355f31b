// A project's section read by type: each value checked before a page may
// take it, so that a damaged file is refused with its reason.
#include "classmarker/kspsection.h"

#include "engine/bhstring.h"
#include "engine/report.h"
#include "engine/shellhost.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool blankrest(const char* p)
{
    // A carriage return counts as a blank, so a value whose line ends in CR LF passes; an empty
    // rest passes too.
    while (*p == ' ' || *p == '\t' || *p == '\r')
        ++p;
    return !*p || *p == '\n';
}

std::string arrayproblem(BHString& section)
{
    static const char open[] = "  <array ";
    const char* text = section.getText();
    std::vector<std::string> seen;
    for (const char* p = text ? strstr(text, open) : nullptr; p; p = strstr(p + 1, open)) {
        // Only a heading at the start of a line counts, so the same text further along a line is
        // passed over.
        if (p != text && p[-1] != '\n')
            continue;
        const char* name = p + sizeof open - 1;
        const char* eol = name + strcspn(name, "\n");
        const char* size = strstr(name, " size=");
        // strstr searches past the line's end, so a size found beyond eol belongs to a later line
        // and is not this heading's.
        if (!size || size > eol)
            continue;
        const std::string n(name, size);
        char* end = nullptr;
        const long count = strtol(size + 6, &end, 10);
        // A heading for Tab0marks with size=12 gives n "Tab0marks", count 12 and end at the
        // closing bracket. A size of -3, an empty one, or 12 followed by anything but that bracket
        // is refused.
        if (end == size + 6 || count < 0 || *end != '>')
            return "the array " + n + " has no usable size";
        if (std::find(seen.begin(), seen.end(), n) != seen.end())
            return "the array " + n + " is given twice";
        seen.push_back(n);
    }
    return {};
}

kspsection::kspsection(BHString& s, int tab, bool report) : tab(tab), section(s), report(report)
{
    // The section is held by reference and must outlive this object. The index built here is
    // handed to each lookup made through member(), and the destructor frees it with the cache.
    GetArrayIndex(index, section);
}

kspsection::~kspsection()
{
    freetagindex(index);
    freearraycache(cache);
}

kspsection::got kspsection::take(const char* key, int32_t& out, long lo, long hi)
{
    const char* v = value(key);
    if (!v)
        return got::absent;
    char* end = nullptr;
    const long n = strtol(v, &end, 10);
    if (end == v || n < lo || n > hi)
        return got::outofrange;
    // Written only on success: after absent or outofrange the caller's variable still holds its
    // earlier value, which withdefault's callers rely on or replace.
    out = int32_t(n);
    return got::value;
}

bool kspsection::integer(const char* key, int32_t& out, long lo, long hi)
{
    // The two failures of take() differ only in the reason logged; both end in false through
    // bad().
    switch (take(key, out, lo, hi)) {
    case got::absent:
        return bad("missing %s", key);
    case got::outofrange:
        return bad("%s out of range", key);
    default:
        return true;
    }
}

bool kspsection::withdefault(const char* key, int32_t& out, long lo, long hi)
{
    return take(key, out, lo, hi) == got::value;
}

bool kspsection::number(const char* key, double& out)
{
    const char* v = value(key);
    if (!v)
        return bad("missing %s", key);
    char* end = nullptr;
    out = strtod(v, &end);
    // When strtod reads nothing, end stays at v and out has already been set to 0, so out means
    // something only when true is returned.
    return end != v || bad("%s is not a number", key);
}

bool kspsection::real(const char* key, double& out)
{
    // nan and infinities reach the views' integer conversions.
    return number(key, out) && (std::isfinite(out) || bad("%s is not a finite number", key));
}

bool kspsection::real(const char* key, float& out)
{
    // The value is tested as a double and again after narrowing: 1e39 is finite as a double but
    // infinite as a float, and is refused by the second test.
    double d = 0;
    if (!real(key, d))
        return false;
    out = float(d);
    return std::isfinite(out) || bad("%s is beyond single precision", key);
}

const char* kspsection::member(const std::string& name, int i)
{
    return GetArrayMember(name.c_str(), i, section, &index, &cache, 0);
}

std::vector<std::string> kspsection::allmembers(const std::string& name) const
{
    std::vector<std::string> out;
    const char* text = section.getText();
    // Ending the search text in " size=" keeps a search for Tab0marks from stopping at
    // Tab0marksdata. The loop below then insists on a match at the start of a line.
    const std::string head = "  <array " + name + " size=";
    const char* p = text ? strstr(text, head.c_str()) : nullptr;
    while (p && p != text && p[-1] != '\n')
        p = strstr(p + 1, head.c_str());
    if (!p || !(p = strchr(p, '\n')))
        return out;
    for (++p; *p && strncmp(p, "  </array", 9) != 0;) {
        const char* end = strchr(p, '\n');
        const size_t n = end ? size_t(end - p) : strlen(p);
        const std::string line(p, n);
        const size_t eq = line.find('=');
        // A line counts only when its key equals the number of members taken so far: keys 0, 1, 3
        // yield two members, and the reading stops at 3.
        if (eq == std::string::npos || line.substr(0, eq) != std::to_string(out.size()))
            break;
        out.push_back(line.substr(eq + 1));
        if (!end)
            break;
        p = end + 1;
    }
    return out;
}

bool kspsection::ints(const char* suffix, int n, std::vector<int32_t>& out, long lo, long hi)
{
    const std::string name = arrayname(suffix);
    // Sized before anything is read, so after a refusal out holds the members read so far and
    // zeros for the rest.
    out.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const char* v = member(name, i);
        if (!v)
            return bad("%s lacks member %d", name.c_str(), i);
        char* end = nullptr;
        const long x = strtol(v, &end, 10);
        // "nan" or a word would read as 0.
        if (end == v || !blankrest(end))
            return bad("%s member %d is not a whole number", name.c_str(), i);
        if (x < lo || x > hi)
            return bad("%s member %d out of range", name.c_str(), i);
        out[size_t(i)] = int32_t(x);
    }
    return true;
}

template <class T>
bool kspsection::numbers(const char* suffix, int n, std::vector<T>& out)
{
    const std::string name = arrayname(suffix);
    out.assign(size_t(n), T(0));
    for (int i = 0; i < n; ++i) {
        const char* v = member(name, i);
        if (!v)
            return bad("%s lacks member %d", name.c_str(), i);
        char* end = nullptr;
        const double x = strtod(v, &end);
        // Finiteness is tested after conversion to T, so the float version refuses what only a
        // double can hold. Text after the number, as in "1.5 x", is refused by blankrest.
        if (end == v || !blankrest(end) || !std::isfinite(T(x)))
            return bad("%s member %d is not a finite number", name.c_str(), i);
        out[size_t(i)] = T(x);
    }
    return true;
}

bool kspsection::reals(const char* suffix, int n, std::vector<double>& out) { return numbers(suffix, n, out); }
bool kspsection::reals(const char* suffix, int n, std::vector<float>& out) { return numbers(suffix, n, out); }

bool kspsection::bad(const char* format, ...)
{
    // False is returned even when nothing is logged, so callers can write "return bad(...)" in
    // either mode.
    if (!report)
        return false;
    va_list ap;
    va_start(ap, format);
    const std::string text = kv_vformat(format, ap);
    va_end(ap);
    cwritef(loglevel::error, "*** Error : Tab %d: %s\n", tab, text.c_str());
    return false;
}

void kspsection::warn(const char* format, ...)
{
    if (!report)
        return;
    va_list ap;
    va_start(ap, format);
    const std::string text = kv_vformat(format, ap);
    va_end(ap);
    // Unlike bad(), nothing is added to the text: the caller supplies the prefix, the tab number
    // and the newline.
    cwritef(loglevel::warning, "%s", text.c_str());
}
