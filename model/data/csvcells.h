// The one rule by which every reader of comma-separated text cuts a line
// into cells, the one rule by which every writer writes a cell, and the one
// rule by which a value cell becomes a value.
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
#include <cstdint>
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

// Whether a line is the tail of a quoted cell opened on an earlier line and
// not closed within CSVQUOTEDLINES lines: one of its unquoted cells holds a
// quote (the quote that closes it). Asked only after such an open quote.
bool csvquotetail(const char* begin, const char* end, char sep = ',', char quote = '"');

// What joining lines did, for the readers to tell: the lines whose quoted
// cell was closed on a later line, the lines whose quote was not closed
// within CSVQUOTEDLINES lines, and the tails of those quotes that were left
// out (csvquotetail). The first joined and unclosed lines are named "the
// header line" or "gene G"; the lines taken in and the tail by their first cells.
struct csvjoins {
    size_t joined = 0, unclosed = 0, tails = 0;
    std::string firstjoined, firsttaken, firstunclosed, firsttail;
};

// Makes a text whose quoted cells run on over line breaks (as spreadsheets
// write them) into lines of whole cells, as the line-based readers take
// them: a line break inside a quoted cell that closes within CSVQUOTEDLINES
// lines becomes one blank; a quote not closed by then stays a cell that runs
// to the end of its line. With `told`, the tail of such a quote (the line
// that closes it later) is left out, and what was done is counted there. In
// place; answers the text's new end.
char* joinquotedlines(char* begin, char* end, char sep = ',', char quote = '"', csvjoins* told = nullptr);

// The warnings for what joining lines did, each a line ending in '\n'.
std::string csvjoinwarnings(const csvjoins& joins);

// Whether a text must be quoted to stay one cell: it holds a quote, the
// separator or a line break.
bool csvneedsquotes(std::string_view text, char sep = ',');
// Appends text in double quotes with every quote inside doubled; a line break,
// which would end the row for the line-based readers, becomes a blank.
void appendquotedcell(std::string& out, std::string_view text);
// Appends text as one cell: as it stands when it needs no quotes, else quoted.
void appendcsvcell(std::string& out, std::string_view text, char sep = ',');

// What a value cell holds, by the one rule of every reader.
enum class csvkind { value, missing, unreadable };

// The value of a value cell (its text: the quotes of a quoted cell gone, so
// that a quoted number is its number). Blanks and tabs around it do not
// count. Empty, "NA", "n/a", a lone "." or "-" are missing. One whole decimal
// number (a sign, digits with a decimal point, an exponent) is its value,
// every spelling of zero 0 ("-0", "+0", " 0", "-0.000"). Anything else cannot
// be read: "12abc", "1.2.3", "0x10", "2024-01-05", "NaN", "Inf", and a number
// not finite in single precision or as large as the missing-value mark.
// value is set only for a value.
csvkind csvvalue(const char* begin, const char* end, float& value);

// What the readers could not read, counted in file order, and told in the
// same words by every reader.
struct csvreadcounts {
    uint32_t unreadable = 0;   // cells
    uint32_t shortrows = 0;    // rows with fewer value cells than the header has experiments
    uint32_t longrows = 0;     // rows with more
    std::string firstunreadable, firstshort, firstlong;  // "gene G, experiment E"; the genes

    void addunreadable(uint32_t cells, std::string_view gene, std::string_view experiment);
    void addshort(std::string_view gene);
    void addlong(std::string_view gene);
};

// The warnings for the counts, each a line ending in '\n' (none when all is
// well). shortfate says what became of the short rows.
std::string csvcountwarnings(const csvreadcounts& counts, uint32_t experiments, const char* shortfate);
