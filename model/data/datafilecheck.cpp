/*
 * Decides from a file's kind, a file left beside it and its first bytes whether a reader may start
 * on it, and words the refusal if not. Each check returns a message, an empty one meaning no
 * objection, and the first objection found is the one told. The check before an open goes from the
 * kind of file through opening, stopped rewrite and encoding to the separators, which are tested
 * for data files alone.
 */
#include "model/data/datafilecheck.h"

#include "engine/safefile.h"
#include "model/data/csvcells.h"
#include "model/data/linereader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {
constexpr size_t HEAD = 1024;
}

std::string wideencoding(const char* head, size_t n)
{
    const auto* u = reinterpret_cast<const unsigned char*>(head);
    // The four-byte marks are tried first, because the UTF-32 little-endian mark FF FE 00 00
    // begins with the UTF-16 mark FF FE and would otherwise be taken for it.
    if (n >= 4 && !memcmp(u, "\xFF\xFE\0\0", 4))
        return "UTF-32 (little-endian)";
    if (n >= 4 && !memcmp(u, "\0\0\xFE\xFF", 4))
        return "UTF-32 (big-endian)";
    if (n >= 2 && u[0] == 0xFF && u[1] == 0xFE)
        return "UTF-16 (little-endian)";
    if (n >= 2 && u[0] == 0xFE && u[1] == 0xFF)
        return "UTF-16 (big-endian)";
    n = n < HEAD ? n : HEAD;
    if (n < 8)
        return {};
    // Latin text in UTF-16 is half NULs, all on one side of each pair of
    // bytes; in UTF-32 three of each four. A binary file has them anywhere.
    size_t at[4] = {0, 0, 0, 0};
    // Counts NULs by their place in each group of four: A and B in UTF-16 little-endian are 41 00
    // 42 00, which adds one to at[1] and one to at[3].
    for (size_t i = 0; i < n; ++i)
        at[i % 4] += !u[i];
    const size_t quads = n / 4, pairs = n / 2;
    // At least half counts as many, at most an eighth as few. 1024 bytes make 512 pairs, so UTF-16
    // needs 256 NULs on one side and no more than 64 on the other.
    const auto many = [](size_t nuls, size_t of) { return nuls * 2 >= of && nuls > 0; };
    const auto few = [](size_t nuls, size_t of) { return nuls * 8 <= of; };
    if (many(at[1], quads) && many(at[2], quads) && many(at[3], quads) && few(at[0], quads))
        return "UTF-32 (little-endian)";
    if (many(at[0], quads) && many(at[1], quads) && many(at[2], quads) && few(at[3], quads))
        return "UTF-32 (big-endian)";
    const size_t even = at[0] + at[2], odd = at[1] + at[3];
    if (many(odd, pairs) && few(even, pairs))
        return "UTF-16 (little-endian)";
    if (many(even, pairs) && few(odd, pairs))
        return "UTF-16 (big-endian)";
    return {};
}

std::string datafilerefusal(const std::string& path, const char* head, size_t n)
{
    // An in-place rewrite stopped midway: the file may be cut short.
    if (const std::string side = interruptedrewrite(path); !side.empty())
        return path + " may be cut short: a rewrite of it was stopped, and " + side +
               " holds its former text.\nKeep the text you want under the file's name and remove the other file, "
               "then open it again.";
    if (const std::string encoding = wideencoding(head, n); !encoding.empty())
        return path + " is " + encoding + " text, which Kestrivale does not read.\nSave it as UTF-8 text (in a "
               "spreadsheet: CSV UTF-8), then open it again.";
    return {};
}

std::string datafilewarning(const std::string& path)
{
    const std::string side = olderrewritecopy(path);
    if (side.empty())
        return {};
    return "*** Warning : " + path + " does not end with a line end, and " + side +
           " beside it begins as it does: if a rewrite of it by an earlier version of Kestrivale was stopped, " +
           side + " holds its former text. " + path + " was read as it stands.\n";
}

std::string datafilerefusal(const std::string& path)
{
    char head[HEAD];
    size_t n = 0;
    // When the open fails, n stays 0 and the encoding test never looks into the unset buffer; the
    // check for a stopped rewrite still runs.
    if (FILE* f = fopen(path.c_str(), "rb")) {
        n = fread(head, 1, sizeof head, f);
        fclose(f);
    }
    return datafilerefusal(path, head, n);
}

std::string notcommaseparated(const std::string& path, char separator)
{
    const char* by = separator == '\t' ? "tabs" : separator == ';' ? "semicolons" : "blanks";
    return "The data file must be comma-separated.\n" + path + " sets its cells apart with " + by + ", not commas" +
           (separator == ' ' ? " (R's write.table does so unless given sep = \",\")." : ".");
}

std::string datafileopenrefusal(const std::string& path, bool asdata)
{
    struct stat st;
    // Tested before the open, since opening a named pipe for reading can block until something
    // writes to it. A failed stat is passed over and left to fopen to report.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? path + " is a folder, not a data file."
                                   : path + " is not a plain file (a pipe or a device).\nThe data must be a plain "
                                            "file: save them to one first.";
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "rb"), fclose);
    if (!f)
        return "Can't open " + path + " on reading.";
    char head[HEAD];
    const size_t n = fread(head, 1, sizeof head, f.get());
    if (std::string why = datafilerefusal(path, head, n); !why.empty() || !asdata)
        return why;
    // Goes back over the bytes taken into head, so that the separator check starts at the first
    // line.
    rewind(f.get());
    linereader lines(f.get());
    return csvseparatorrefusal(path, lines);
}
