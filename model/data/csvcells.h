// The one rule by which every reader of comma-separated text cuts a line
// into cells, the one rule by which every writer writes a cell, and the one
// rule by which a value cell becomes a number.
//
// Cells. A cell that begins with a double quote is quoted: a doubled quote
// inside stands for one quote, the first single quote closes it, and what
// follows the closing quote up to the next separator is dropped; separators
// and line breaks between the quotes belong to the cell. A quoted cell
// without its closing quote runs to the end of the line (the text given),
// and no cell follows it. Any other cell ends at the next separator. This is
// what the program's own writer and spreadsheets write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct csvcell {
    const char* begin = nullptr;  // its text (inside the quotes of a quoted cell), doubled quotes still doubled
    const char* end = nullptr;
    const char* next = nullptr;   // the character after its separator; null when no separator follows
    bool quoted = false;
    bool doubled = false;         // the text holds doubled quotes: read it through appendcelltext
    bool closed = true;           // false for a quoted cell without its closing quote
};

// The cell that starts at p, in a line that ends at end.
csvcell csvcellat(const char* p, const char* end, char sep = ',', char quote = '"');

// Writes a cell's text with its doubled quotes made single to out, which
// needs room for the text as it stands and may be the text itself; answers
// the length written.
size_t copycelltext(char* out, const csvcell& cell, char quote = '"');
// Appends a cell's text with its doubled quotes made single.
void appendcelltext(std::string& out, const csvcell& cell, char quote = '"');
std::string celltext(const csvcell& cell, char quote = '"');

// Whether a line ends inside a quoted cell: one that is not closed on it.
bool csvendsinquotes(const char* begin, const char* end, char sep = ',', char quote = '"');

// The most lines a quoted cell runs on over before its quote counts as never closed.
constexpr size_t CSVQUOTEDLINES = 16;

// Makes a text whose quoted cells run on over line breaks (as spreadsheets
// write them) into lines of whole cells, as the line-based readers take
// them: a line break inside a quoted cell that closes within CSVQUOTEDLINES
// lines becomes one blank; a quote not closed by then stays a cell that runs
// to the end of its line. In place; answers the text's new end.
char* joinquotedlines(char* begin, char* end, char sep = ',', char quote = '"');

// Whether a text must be quoted to stay one cell: it holds a quote, the
// separator or a line break.
bool csvneedsquotes(std::string_view text, char sep = ',');
// Appends text in double quotes with every quote inside doubled; a line break,
// which would end the row for the line-based readers, becomes a blank.
void appendquotedcell(std::string& out, std::string_view text);
// Appends text as one cell: as it stands when it needs no quotes, else quoted.
void appendcsvcell(std::string& out, std::string_view text, char sep = ',');

// The number a value cell spells, by the C notation: leading blanks, a sign,
// digits with a decimal point, an exponent; what follows the number is
// ignored ("12abc" is 12). Every spelling of zero is 0 ("-0", "+0", " 0",
// "-0.000"). False when the cell spells no number ("", "NA", "-", "abc");
// value is then left alone. `d` is the number as read, in double precision.
bool csvnumber(const char* begin, const char* end, double& d);
