// Fast line input for data files: lines of up to 64 MiB, ending in CR, LF,
// CR LF or LF CR, handed out without copying. Lines that begin with ';' are
// comments. A UTF-8 byte-order mark at the start of the file is skipped, and so
// is a Ctrl-Z at its very end.
#pragma once

#include "model/data/csvcells.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class linereader {
public:
    explicit linereader(FILE* stream) : f(stream) {}

    // The next line that does not begin with ';'; false at the end of the file.
    // The view holds until the next call.
    bool next(std::string_view& line);
    // Back to the start of the file, as if newly opened.
    void rewind();
    // Bytes consumed so far.
    size_t consumed() const { return base + pos; }
    // Comment lines passed over so far.
    size_t comments() const { return skipped; }
    // No line end within the longest line: the input is no text of lines
    // (/dev/zero, a binary file), and nothing more is read.
    bool toolong() const { return overlong; }

    // 64 MiB; tests lower it.
    static inline size_t longestline = size_t(64) << 20;

private:
    bool nextline(std::string_view& line);
    bool fill();

    FILE* f;
    std::unique_ptr<char[]> buf;  // never cleared: only what was read is looked at
    size_t size = 0;
    size_t pos = 0, end = 0, base = 0;
    bool eof = false;
    bool overlong = false;
    char lasteol = 0;
    size_t skipped = 0;
};

// `line` (read from `lines`) with the lines after it joined to it, each
// break a blank, as the readers join a quoted cell that runs on over line
// breaks, into `joined`; false when the quote does not close within
// CSVQUOTEDLINES lines.
bool joinquotedrun(linereader& lines, std::string_view line, std::string& joined);

// The gene lines read on from `lines` weighed against a header of these
// cells by the one rule (csvheaderfit), no further than it needs (to the end
// with `wholecolumn`, for the second column, or with `tail`, which weighs
// every gene line for csvtailcolumns in the same pass): blank lines and lines
// without a gene name are passed over, and a quoted cell that runs on over
// line breaks is joined as the readers join it.
csvheaderfit weighheader(linereader& lines, std::vector<std::string> header, bool wholecolumn = false,
                         csvtailcells* tail = nullptr);

// The lines read on from `lines` (the header first, unless `w` has weighed
// it) weighed for their separator: the refusal of a file whose cells are set
// apart by another than the comma, or empty.
std::string csvseparatorrefusal(const std::string& path, linereader& lines, csvseparatorweight w = {});

// The columns at the end of the lines of the file at `path` that are no
// experiment (csvtailcolumns), weighed over its gene lines after the header
// (its first line past the comments), joined as the readers join them.
csvtailcolumns weightail(const std::string& path, std::vector<std::string> columns, bool nodescriptions);
