// Why a data file is not read at all, checked and told the same way by every
// reader: a rewrite of it in place was stopped, so it may be cut short, or its
// text is UTF-16 or UTF-32, which no reader takes (each NUL would read as a
// blank).
#pragma once

#include <cstddef>
#include <string>

// The encoding of a text whose first bytes give it away as UTF-16 or UTF-32
// ("UTF-16 (little-endian)"): a byte-order mark of one, or NULs in the first
// kilobyte where that encoding puts them (on one side of at least half of the
// pairs of bytes, and hardly any on the other). Empty for a byte encoding
// (UTF-8, ASCII, Latin-1), a stray NUL and a binary file included.
std::string wideencoding(const char* head, size_t n);

// The message that refuses the file at path, or empty when it may be read;
// head holds its first bytes (the first kilobyte, or all when shorter).
std::string datafilerefusal(const std::string& path, const char* head, size_t n);
// The same, the first kilobyte read here; empty too when the file cannot be
// opened (the reader tells that in its own words).
std::string datafilerefusal(const std::string& path);
// What every reader tells, and reads the file, where a file beside it may be
// an earlier version's copy of its former text, which no name tells from a
// backup of the user's (olderrewritecopy); empty when there is none.
std::string datafilewarning(const std::string& path);
// The sentence by which every reader refuses a data file whose cells are set
// apart by `separator` ('\t', ';' or ' ') instead of commas
// (csvseparatorweight tells which).
std::string notcommaseparated(const std::string& path, char separator);

// Everything the data reader refuses in a file before it reads a gene: a
// folder, a pipe or a device, a file that cannot be opened, the refusals
// above and, for a data file (`asdata`, not a project), cells set apart by
// another separator than the comma. Empty when the reading may
// start; asked before an open lets the open data go, so that a refused file
// leaves them as they were.
std::string datafileopenrefusal(const std::string& path, bool asdata);
