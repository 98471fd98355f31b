#include "model/data/linereader.h"

#include "model/data/csvcells.h"
#include "model/data/datafilecheck.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <sys/stat.h>

namespace {
// The buffer grows from a first read no larger than the file (at most 64
// KiB), so that a short file costs little, to whole reads of 128 KiB: a
// buffer that stays in the processor's cache reads a large file two to three
// times faster than reads of a mebibyte.
constexpr size_t SMALLEST = 256, FIRSTCHUNK = 1 << 16, CHUNK = 1 << 17;

size_t bytesleft(FILE* f)
{
    struct stat st;
    const long at = ftell(f);
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || at < 0 || st.st_size < at)
        return FIRSTCHUNK;
    return size_t(st.st_size - at);
}
} // namespace

// Keeps the unread rest and reads more behind it; false when nothing more came.
bool linereader::fill()
{
    if (eof)
        return false;
    if (pos > 0) {
        memmove(buf.get(), buf.get() + pos, end - pos);
        base += pos;
        end -= pos;
        pos = 0;
    }
    const size_t chunk = size == 0 ? std::clamp(bytesleft(f) + 1, SMALLEST, FIRSTCHUNK)
                         : size < CHUNK ? size
                                        : CHUNK;
    if (size - end < chunk) {
        // Doubled, so that a long line costs a few copies rather than one a chunk.
        const size_t grown = std::max(end + chunk, size < CHUNK ? size_t(0) : 2 * size);
        auto bigger = std::make_unique_for_overwrite<char[]>(grown);
        if (end > 0)
            memcpy(bigger.get(), buf.get(), end);
        buf = std::move(bigger);
        size = grown;
    }
    const size_t n = fread(buf.get() + end, 1, size - end, f);
    if (n == 0) {
        eof = true;
        return false;
    }
    end += n;
    // A byte-order mark and the comment lines above the header, by the one rule of every reader.
    if (base == 0 && pos == 0 && end == n)
        pos = size_t(csvheaderstart(buf.get(), buf.get() + end, &skipped) - buf.get());
    return true;
}

bool linereader::nextline(std::string_view& line)
{
    if (pos == end && !fill()) {
        lasteol = 0;
        return false;
    }
    // A CR or LF other than the one that ended the previous line completes a
    // two-character line end (or is left over at the start of the file).
    const char c = buf[pos];
    if ((c == '\r' || c == '\n') && c != lasteol) {
        ++pos;
        if (pos == end && !fill()) {
            lasteol = 0;
            return false;
        }
    }
    size_t scanned = pos;
    for (;;) {
        const char* s = buf.get() + scanned;
        const size_t avail = end - scanned;
        const char* lf = static_cast<const char*>(memchr(s, '\n', avail));
        const char* cr = static_cast<const char*>(memchr(s, '\r', lf ? size_t(lf - s) : avail));
        const char* eol = cr ? cr : lf;
        // A line longer than the longest taken ends the input.
        if ((eol ? size_t(eol - buf.get()) : end) - pos > longestline) {
            overlong = eof = true;
            pos = end;
            lasteol = 0;
            return false;
        }
        if (eol) {
            line = std::string_view(buf.get() + pos, size_t(eol - buf.get()) - pos);
            lasteol = *eol;
            pos = size_t(eol - buf.get()) + 1;
            return true;
        }
        // No line end yet: read more; the rest of the file is the last line.
        const size_t scannedrel = end - pos;
        if (!fill()) {
            // A Ctrl-Z at the very end is an old DOS end mark, no text.
            const size_t last = end - pos - (end > pos && buf[end - 1] == '\x1a' ? 1 : 0);
            line = std::string_view(buf.get() + pos, last);
            pos = end;
            lasteol = 0;
            return true;
        }
        scanned = pos + scannedrel;
    }
}

bool linereader::next(std::string_view& line)
{
    for (;;) {
        if (!nextline(line))
            return false;
        if (!csvcommentline(line))
            return true;
        ++skipped;
    }
}

void linereader::rewind()
{
    ::rewind(f);
    pos = end = base = 0;
    eof = overlong = false;
    lasteol = 0;
    skipped = 0;
}

bool joinquotedrun(linereader& lines, std::string_view line, std::string& joined)
{
    joined.assign(line);
    const auto open = [&joined] { return csvendsinquotes(joined.data(), joined.data() + joined.size()); };
    for (size_t k = 0; k < CSVQUOTEDLINES && open() && lines.next(line); ++k)
        joined.append(1, ' ').append(line);
    return !open();
}

namespace {

// The next gene line read on from `lines`, a quoted cell that runs on over
// line breaks joined into `joined`; false at the end.
bool nextgeneline(linereader& lines, std::string& joined, std::string_view& line)
{
    while (lines.next(line)) {
        if (!csvnamesgene(line.data(), line.data() + line.size()))
            continue;
        if (csvendsinquotes(line.data(), line.data() + line.size())) {
            // A quote never closed makes no gene.
            if (!joinquotedrun(lines, line, joined))
                continue;
            line = joined;
        }
        return true;
    }
    return false;
}

} // namespace

csvheaderfit weighheader(linereader& lines, std::vector<std::string> header, bool wholecolumn, csvtailcells* tail)
{
    csvheaderfit fit(std::move(header));
    fit.weighcolumn = wholecolumn;
    std::string joined;
    std::string_view line;
    bool weighing = true;
    // With a tail the lines are read on to the end, once the fit is told.
    while ((weighing || tail) && nextgeneline(lines, joined, line)) {
        if (tail)
            tail->add(line.data(), line.data() + line.size());
        if (weighing)
            weighing = fit.add(line.data(), line.data() + line.size());
    }
    return fit;
}

std::string csvseparatorrefusal(const std::string& path, linereader& lines, csvseparatorweight w)
{
    std::string_view line;
    while (lines.next(line) && w.add(line.data(), line.data() + line.size())) {
    }
    return w.refusal(path);
}

csvtailcolumns weightail(const std::string& path, std::vector<std::string> columns, bool nodescriptions)
{
    csvtailcolumns tail(std::move(columns), nodescriptions);
    std::unique_ptr<FILE, int (*)(FILE*)> f(tail.weights.empty() ? nullptr : fopen(path.c_str(), "rb"), fclose);
    if (!f)
        return tail;
    linereader all(f.get());
    std::string joined;
    std::string_view line;
    if (all.next(line) && csvendsinquotes(line.data(), line.data() + line.size()))
        joinquotedrun(all, line, joined);
    while (nextgeneline(all, joined, line))
        tail.add(line.data(), line.data() + line.size());
    return tail;
}
