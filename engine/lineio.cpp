#include "engine/lineio.h"

#include "engine/report.h"

#include <cstdarg>
#include <cstring>

namespace {

// The line end that ended the previous line: the other one right after it
// completes a CR LF or LF CR pair, the same one again is an empty line.
// One reader per thread: each thread keeps its own.
thread_local int lasteol = 0;

// Reads one line, handing each character to put(c); returns false at the end
// of the file with nothing read. put returns false when the line is full.
template <typename Put>
bool readline(FILE* stream, Put put)
{
    // One lock for the whole line: readers go through long files character
    // by character.
    flockfile(stream);
    int c = getc_unlocked(stream);
    if ((c == '\r' || c == '\n') && c != lasteol)
        c = getc_unlocked(stream);
    bool any = false;
    while (c != EOF && c != '\r' && c != '\n') {
        any = true;
        if (!put(char(c))) {
            funlockfile(stream);
            return true;
        }
        c = getc_unlocked(stream);
    }
    funlockfile(stream);
    if (c == EOF) {
        lasteol = 0;
        return any;
    }
    lasteol = c;
    return true;
}

} // namespace

void macfgets_reset()
{
    lasteol = 0;
}

char* macfgets(char* buffer, int32_t size, FILE* stream)
{
    if (size - 1 < 1) {
        getc(stream);
        return nullptr;
    }
    int32_t n = 0;
    const bool got = readline(stream, [&](char c) {
        buffer[n++] = c;
        return n < size - 1;
    });
    if (!got)
        return nullptr;
    buffer[n] = 0;
    return buffer;
}

bool macfgets(std::string& line, FILE* stream)
{
    line.clear();
    return readline(stream, [&](char c) {
        line.push_back(c);
        return true;
    });
}

char* rvgets(char* buffer, int32_t size, FILE* stream)
{
    do {
        if (!macfgets(buffer, size, stream))
            return nullptr;
    } while (buffer[0] == ';');
    return buffer;
}

bool rvgets(std::string& line, FILE* stream)
{
    do {
        if (!macfgets(line, stream))
            return false;
    } while (!line.empty() && line[0] == ';');
    return true;
}

namespace {
// Finds the next non-comment line in memory; returns its start and length.
bool nextmemline(const char** cursor, const char** start, size_t* len)
{
    for (;;) {
        const char* p = *cursor;
        if (*p == 0)
            return false;
        const char* e = p + strcspn(p, "\r\n");
        const char* next = e;
        if (*e) {
            if ((e[0] == '\r' && e[1] == '\n') || (e[0] == '\n' && e[1] == '\r'))
                next = e + 2;
            else
                next = e + 1;
        }
        *cursor = next;
        if (*p == ';')
            continue;
        *start = p;
        *len = size_t(e - p);
        return true;
    }
}
} // namespace

char* rvgets(char* buffer, int32_t size, const char** cursor)
{
    const char* start;
    size_t len;
    if (size < 1 || !nextmemline(cursor, &start, &len))
        return nullptr;
    if (len > size_t(size - 1))
        len = size_t(size - 1);
    memcpy(buffer, start, len);
    buffer[len] = 0;
    return buffer;
}

bool rvgets(std::string& line, const char** cursor)
{
    const char* start;
    size_t len;
    if (!nextmemline(cursor, &start, &len))
        return false;
    line.assign(start, len);
    return true;
}

int rvprintf(FILE* stream, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int n = vfprintf(stream, format, ap);
    va_end(ap);
    return n;
}

int rvprintf(char** cursor, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int n = vsprintf(*cursor, format, ap);
    va_end(ap);
    if (n > 0)
        *cursor += n;
    return n;
}

const char* sec10th2str(uint32_t t)
{
    thread_local char buf[32];
    snprintf(buf, sizeof buf, "%02lu:%02lu:%02lu.%lu", (unsigned long)(t / 36000), (unsigned long)((t / 600) % 60),
             (unsigned long)((t / 10) % 60), (unsigned long)(t % 10));
    return buf;
}

void start_chrono() {}

void print_chrono(const char*)
{
    cwritef(loglevel::error, "Not supported printchrono\n");
}

static double unsupported_chrono()
{
    cwritef(loglevel::error, "Not supported printchrono\n");
    return 1.0;
}

double get_real_chrono() { return unsupported_chrono(); }
double get_user_chrono() { return unsupported_chrono(); }
double get_sys_chrono() { return unsupported_chrono(); }
