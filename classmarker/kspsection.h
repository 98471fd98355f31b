// One section of a class-marking project (".ksp") read by type: its keys
// and arrays, each checked for what a page can take, the reason a value is
// refused written to the log with the tab it belongs to.
#pragma once

#include "engine/tagtext.h"

#include <cstdint>
#include <string>
#include <vector>

class BHString;

// Nothing but blanks up to the end of a value (its line's end: a key's value
// is read in place, the next lines after it).
bool blankrest(const char* p);

// An array whose size is no count, or one given twice: the reader would take
// the first of two and treat a negative size as an absent array. Empty when
// there is none.
std::string arrayproblem(BHString& section);

class kspsection {
public:
    // Section `s` of tab `tab`; `report` false writes nothing to the log.
    kspsection(BHString& s, int tab, bool report = true);
    ~kspsection();
    kspsection(const kspsection&) = delete;
    kspsection& operator=(const kspsection&) = delete;

    const char* value(const char* key) { return GetSectionValue(key, section); }
    // A whole number in [lo, hi] the page cannot do without: its absence
    // refuses the file.
    bool integer(const char* key, int32_t& out, long lo, long hi);
    // A whole number with a default: false, with nothing logged, when it is
    // absent or unreadable; the caller warns and takes the default.
    bool withdefault(const char* key, int32_t& out, long lo, long hi);
    // A finite number the page cannot do without.
    // Any number strtod reads, nan and infinities included.
    bool number(const char* key, double& out);
    bool real(const char* key, double& out);
    bool real(const char* key, float& out);

    // "Tab<t><suffix>", the name of one of the tab's arrays.
    std::string arrayname(const char* suffix) const { return "Tab" + std::to_string(tab) + suffix; }
    int arraysize(const char* suffix) { return GetArraySize(arrayname(suffix).c_str(), section); }
    const char* member(const std::string& name, int i);
    // Every member of an array in one pass, whatever its declared size: the
    // class-group array declares its groups, not its lines.
    std::vector<std::string> allmembers(const std::string& name) const;
    // The first n members of an array, each a whole number in [lo, hi] / a
    // finite number.
    bool ints(const char* suffix, int n, std::vector<int32_t>& out, long lo, long hi);
    bool reals(const char* suffix, int n, std::vector<double>& out);
    bool reals(const char* suffix, int n, std::vector<float>& out);

    // Refuses the file: the reason logged, false returned.
    bool bad(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A warning of the tab's, unless nothing is to be logged.
    void warn(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const int tab;

private:
    enum class got { value, absent, outofrange };
    got take(const char* key, int32_t& out, long lo, long hi);
    template <class T>
    bool numbers(const char* suffix, int n, std::vector<T>& out);

    BHString& section;
    const bool report;
    tagindextype index;
    arraymenberentrystr cache;
};
