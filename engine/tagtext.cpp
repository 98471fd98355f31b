/*
 * Writes tagged text to a stream and reads it back. Reading goes in two stages: a section is first
 * copied from the stream into a BHString, then keys and array members are looked up in that text
 * by string search. Section values, index positions and cached member pointers all point into the
 * section text, so they hold only while it stays unchanged. An optional index spares the search
 * for an array's header, and an optional cache spares the search for its members.
 */
#include "engine/tagtext.h"

#include "engine/clocale.h"
#include "engine/kvalloc.h"
#include "engine/lineio.h"
#include "engine/report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr float MISSINGVALUE = 1e30f;

const char* skipblanks(const char* p)
{
    while (*p == ' ')
        ++p;
    return p;
}

bool opensline(const std::string& line, const std::string& pattern)
{
    // Only blanks may precede the tag; whatever follows it on the line is ignored.
    const char* p = skipblanks(line.c_str());
    return *p == '<' && strncmp(p, pattern.c_str(), pattern.size()) == 0;
}

void appendline(BHString& section, const std::string& line)
{
    section.append(line.data(), line.size());
    section.append("\n", 1);
}

// Finds `key` followed by '=' at the start of a line (blanks allowed before it).
const char* findkeyline(const char* text, const char* key, size_t keylen)
{
    for (const char* line = text; line && *line;) {
        const char* p = skipblanks(line);
        // The '=' test keeps key 1 from matching a line such as 10=x.
        if (strncmp(p, key, keylen) == 0 && p[keylen] == '=')
            return p;
        line = strchr(line, '\n');
        if (line)
            ++line;
    }
    return nullptr;
}

// Scans line by line and does not stop at the array's closing line, so a member missing here may
// be found in a later array; callers compare the result with their own end.
const char* findmember(const char* from, int k)
{
    char key[16];
    const int n = snprintf(key, sizeof key, "%d", k);
    // The member lines follow the header line: start at the next line.
    const char* line = strchr(from, '\n');
    return line ? findkeyline(line + 1, key, size_t(n)) : nullptr;
}

const char* arrayheader(const char* name, const char* text)
{
    // This must match what BHOpenArray writes, down to the two leading blanks. The trailing "
    // size=" keeps a name from matching a longer one that begins with it.
    const std::string h = std::string("  <array ") + name + " size=";
    return strstr(text, h.c_str());
}

std::string& memberbuffer()
{
    thread_local std::string retstr;
    return retstr;
}

const char* copymember(const char* p)
{
    std::string& r = memberbuffer();
    // Stopping at CR as well as LF keeps the CR of a CRLF line out of the member.
    r.assign(p, strcspn(p, "\r\n"));
    return r.c_str();
}

} // namespace

int OpenTag(FILE* stream, const char* name)
{
    fprintf(stream, "<%s>\n", name);
    return 0;
}

int CloseTag(FILE* stream, const char* name)
{
    fprintf(stream, "</%s>\n", name);
    return 0;
}

int PutOneValue(FILE* stream, const char* key, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    fprintf(stream, "%s=", key);
    vfprintf(stream, format, ap);
    fputc('\n', stream);
    va_end(ap);
    return 0;
}

int BHOpenArray(FILE* stream, const char* name, int size)
{
    fprintf(stream, "  <array %s size=%d>\n", name, size);
    return 0;
}

int CloseArray(FILE* stream, const char* name)
{
    fprintf(stream, "  </array %s>\n", name);
    return 0;
}

int PutOneArrayValueString(FILE* stream, int index, const char* text)
{
    // The text goes through %s, so percent signs in it are written as they stand; PutOneArrayValue
    // treats its text as a format.
    fprintf(stream, "%d=%s\n", index, text);
    return 0;
}

int PutOneArrayValue(FILE* stream, int index, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    fprintf(stream, "%d=", index);
    vfprintf(stream, format, ap);
    fputc('\n', stream);
    va_end(ap);
    return 0;
}

int OpenSectionTag(FILE* stream, const char* name, BHString& section, char report, char continuehere)
{
    section.reset();
    if (!continuehere)
        rewind(stream);
    const std::string start = std::string("<") + name + ">";
    std::string line;
    bool any = false, opened = false;
    while (rvgets(line, stream)) {
        any = true;
        if (opensline(line, start)) {
            opened = true;
            break;
        }
    }
    // When no line opened with the tag, the text left in line still counts if it holds the tag
    // anywhere, provided at least one line was read.
    if (!opened && !(any && line.find(start) != std::string::npos)) {
        if (report)
            message(-1, "Can't find start of section %s", name);
        return 1;
    }
    const std::string end = std::string("</") + name + ">";
    while (rvgets(line, stream)) {
        if (opensline(line, end))
            return 0;
        appendline(section, line);
    }
    if (line.find(end) != std::string::npos)
        return 0;
    if (report)
        message(-1, "Can't find end of section %s", name);
    return 1;
}

int OpenSectionTagDirect(FILE* stream, const char* name, BHString& section, char report, char continuehere)
{
    section.reset();
    if (!continuehere)
        rewind(stream);
    const std::string start = std::string("<") + name + ">";
    std::string line;
    if (!rvgets(line, stream)) {
        if (report)
            message(-1, "Can't find start of section %s", name);
        return 1;
    }
    // Another line here gives 1 without a message, even with report set, and that line has been
    // consumed.
    if (!opensline(line, start))
        return 1;
    const std::string end = std::string("</") + name + ">";
    while (rvgets(line, stream)) {
        // Stored before the test, so the closing tag becomes part of the section text, unlike in
        // OpenSectionTag.
        appendline(section, line);
        if (opensline(line, end))
            return 0;
    }
    if (line.find(end) != std::string::npos)
        return 0;
    if (report)
        message(-1, "Can't find end of section %s", name);
    return 1;
}

const char* GetSectionValue(const char* key, BHString& section)
{
    const char* text = section.getText();
    if (!text)
        return nullptr;
    const size_t n = strlen(key);
    const char* p = findkeyline(text, key, n);
    // The result is not cut at the line end: it runs on through the rest of the section. The first
    // matching line wins.
    return p ? p + n + 1 : nullptr;
}

int GetArraySize(const char* name, BHString& section)
{
    const char* text = section.getText();
    const char* h = text ? arrayheader(name, text) : nullptr;
    if (!h)
        return -1;
    return atoi(strstr(h, "size=") + 5);
}

const char* GetArrayStart(const char* name, BHString& section)
{
    const char* text = section.getText();
    const char* h = text ? arrayheader(name, text) : nullptr;
    if (!h)
        return nullptr;
    const char* eq = strchr(h, '=');
    if (!eq)
        return nullptr;
    // The first '=' belongs to size=, the second to the first member. One character back from it
    // is the last digit of that member's index: the 0 of "0=first".
    eq = strchr(eq + 1, '=');
    return eq ? eq - 1 : nullptr;
}

void freetagindex(tagindextype& index)
{
    // The names are owned copies made by strndup; the positions point into the section text and
    // are not freed.
    for (int32_t i = 0; i < index.count; ++i)
        free(index.table[i].name);
    free(index.table);
    index.table = nullptr;
    index.count = 0;
}

void freearraycache(arraymenberentrystr& cache)
{
    free(cache.table);
    cache.table = nullptr;
    cache.count = 0;
    cache.name[0] = 0;
}

// Counts the headers first to size the table, then fills it. Returns 1 when an index was built; a
// section without arrays gives 0 and leaves the old index as it was.
int GetArrayIndex(tagindextype& index, BHString& section)
{
    const char* text = section.getText();
    if (!text)
        return 0;
    static const char open[] = "  <array ";
    int32_t n = 0;
    for (const char* p = strstr(text, open); p; p = strstr(p + 1, open))
        ++n;
    if (n == 0)
        return 0;
    freetagindex(index);
    index.table = static_cast<tagindexentry*>(kv_calloc(size_t(n), sizeof(tagindexentry)));
    if (!index.table)
        return 0;
    int32_t k = 0;
    for (const char* p = strstr(text, open); p && k < n; p = strstr(p + 1, open)) {
        const char* namestart = p + sizeof(open) - 1;
        const char* sz = strstr(namestart, " size=");
        const char* eol = strchr(namestart, '\n');
        // A header without " size=" on its own line is passed over, so count may end up below the
        // n entries allocated.
        if (!sz || (eol && sz > eol))
            continue;
        index.table[k].name = strndup(namestart, size_t(sz - namestart));
        index.table[k].position = p;
        ++k;
    }
    index.count = k;
    return 1;
}

const char* GetArrayMember(const char* name, int i, BHString& section, tagindextype* index,
                           arraymenberentrystr* cache, char sequential)
{
    const char* text = section.getText();
    if (!text)
        return nullptr;
    const char* header = nullptr;
    // With an index, a name it lacks is not searched for in the text.
    if (index) {
        for (int32_t k = 0; k < index->count && !header; ++k)
            if (index->table[k].name && strcmp(index->table[k].name, name) == 0)
                header = index->table[k].position;
    } else {
        header = arrayheader(name, text);
    }
    if (!header)
        return nullptr;
    const char* sizepos = strstr(header, "size=");
    if (!sizepos)
        return nullptr;
    const char* body = sizepos + 5;
    const std::string endpattern = std::string("  </array ") + name;

    if (!cache) {
        const char* end = strstr(body, endpattern.c_str());
        if (!end)
            return nullptr;
        const char* m = findmember(body, i);
        // A match at or past the closing line belongs to a later array.
        if (!m || m >= end)
            return nullptr;
        return copymember(strchr(m, '=') + 1);
    }

    // The cache is keyed by array name alone. Before it is used with another section or changed
    // text, freearraycache must clear it, or the old pointers are served. A name longer than 511
    // characters is stored cut short, never compares equal and is reloaded at each call.
    if (strcmp(cache->name, name) != 0) {
        const long count = atol(body);
        const char* end = strstr(body, endpattern.c_str());
        if (!end || count < 0)
            return nullptr;
        // A damaged count cannot exceed what the text can hold (each member takes a line).
        const int n = std::min<long>(count, long(end - body) / 2 + 1);
        free(cache->table);
        cache->table = static_cast<const char**>(kv_calloc(size_t(n > 0 ? n : 1), sizeof(char*)));
        cache->count = 0;
        // Cleared until the table is filled, so that a failed allocation does not leave a name
        // that matches a null table.
        cache->name[0] = 0;
        if (!cache->table)
            return nullptr;
        if (!sequential) {
            // Looks each index up by its number from the header on: members may come in any order,
            // and a missing one stays null, but the cost grows with the square of the count.
            for (int k = 0; k < n; ++k) {
                const char* m = findmember(body, k);
                if (!m)
                    continue;
                if (m >= end) {
                    cwritef(loglevel::error, "*** Error : Load Ksp Overflow\n");
                    continue;
                }
                cache->table[k] = strchr(m, '=') + 1;
            }
        } else {
            // Takes members in the order they stand, ignoring their written numbers, in a single
            // pass; it suits only arrays written 0, 1, 2 without gaps.
            const char* p = body;
            for (int k = 0; k < n; ++k) {
                p = strchr(p, '=');
                if (!p)
                    break;
                ++p;
                if (p >= end) {
                    cwritef(loglevel::error, "*** Error : Load Ksp Overflow\n");
                    break;
                }
                cache->table[k] = p;
                if (k == n - 1)
                    break;
                // Jumps to the line end so that an '=' inside a value is not taken for the next
                // member: in "0=a=b" only the first one counts.
                p += strcspn(p, "\r\n");
                if (!*p)
                    break;
                if (p >= end) {
                    cwritef(loglevel::error, "*** Error : Load Ksp Overflow (2)\n");
                    break;
                }
                ++p;
            }
        }
        cache->count = n;
        snprintf(cache->name, sizeof cache->name, "%s", name);
    }
    if (i < 0 || i >= cache->count) {
        cwritef(loglevel::error, "*** Error : Load Ksp Overflow (2)\n");
        return nullptr;
    }
    return cache->table[i] ? copymember(cache->table[i]) : nullptr;
}

namespace {
// Only a blank or the final null ends a value, so the text should be a single line. For "4  7"
// with n = 3 it stores 4 and 7, leaves the third value untouched and returns 1.
template <typename T, typename Convert>
int loadx(const char* text, T* values, int n, Convert convert)
{
    const char* p = text;
    for (int k = 0; k < n; ++k) {
        // Runs of blanks separate values: a doubled blank is not a value.
        p = skipblanks(p);
        if (!*p)
            return 1;
        values[k] = convert(p);
        while (*p && *p != ' ')
            ++p;
        if (!*p)
            return 1;
    }
    return 0;
}
} // namespace

int LoadXFloat(const char* text, float* values, int n)
{
    return loadx(text, values, n, [](const char* p) {
        // The second character is tested too, so that a signed form such as -NaN counts as
        // missing.
        if (p[0] == 'N' || (p[0] && p[1] == 'N'))
            return MISSINGVALUE;
        return c_strtof(p, nullptr);
    });
}

int LoadXInt(const char* text, int32_t* values, int n)
{
    return loadx(text, values, n, [](const char* p) { return int32_t(strtol(p, nullptr, 10)); });
}
