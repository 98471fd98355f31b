/*
 * Reads values out of tagged text sections: single values by key, or the numbered lines of an
 * array block. opensection fills a section, and the value readers then search it. arraymembers
 * finds its block through a tag index and returns pointers into the text, not copies, so they hold
 * only while that text stands. Such a member is not ended at its line break; memberint and
 * membertext stop there themselves.
 */
#include "treecompare/classsections.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

int opensection(FILE* stream, const char* name, BHString& section)
{
    if (OpenSectionTag(stream, name, section, 0, 1) == 0)
        return 0;
    return OpenSectionTag(stream, name, section, 1, 0);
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
        if (strncmp(p, "</array ", 8) == 0 && strncmp(p + 8, name, namelength) == 0)
            break;
        if (*p >= '0' && *p <= '9') {
            long key = 0;
            // Stopping once key reaches count keeps a long digit run from overflowing: with count
            // 10, "123=" stops at 12 with '3' next, so the line is ignored.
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

// On failure number keeps its old value. "12 " followed by a line break gives 12, while "12a" and
// values outside low to high fail.
bool memberint(const char* value, long low, long high, long& number)
{
    if (!value)
        return false;
    char* end = nullptr;
    errno = 0;
    const long n = strtol(value, &end, 10);
    if (end == value || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end && *end != '\n' && *end != '\r')
        return false;
    if (n < low || n > high)
        return false;
    number = n;
    return true;
}

std::string membertext(const char* value, size_t most)
{
    if (!value)
        return {};
    const size_t n = strcspn(value, "\r\n");
    return std::string(value, n < most ? n : most);
}
