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
#include <vector>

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
// The lines after a quote never closed within which the line that closes it
// late (its tail) may still come; a line further on is a line of its own.
constexpr size_t CSVQUOTETAILLINES = 2 * CSVQUOTEDLINES;

// Whether a line is the tail of a quoted cell opened on an earlier line and
// not closed within CSVQUOTEDLINES lines: one of its unquoted cells holds a
// quote (the quote that closes it). Asked only within CSVQUOTETAILLINES lines
// of such an open quote.
bool csvquotetail(const char* begin, const char* end, char sep = ',', char quote = '"');

// Whether a line holds nothing but blanks, tabs, NULs and Ctrl-Z (the end
// mark of old DOS files): an empty line to every reader.
bool csvblankline(const char* begin, const char* end);

// Whether a line is a comment, which every reader of data files passes
// over: it begins with ';'.
inline bool csvcommentline(std::string_view line) { return !line.empty() && line[0] == ';'; }

// Where the header of a data file's text (from its first byte) begins: past
// a UTF-8 byte-order mark, and the comment lines (whose count goes to
// `comments`) and empty lines above the header. Every reader and the file
// summary start there.
// A line ends at a CR, an LF, or both in either order. A text of comments
// alone keeps its last one, and so does one whose last comment runs on to
// its end (a reader that has read part of a file reads on).
const char* csvheaderstart(const char* begin, const char* end, size_t* comments = nullptr);

// Whether a data file's cells are set apart by another separator than the
// comma (a table that only the importers read), weighed over its lines: the
// header, then each gene line. A first line that is one cell holding tabs or
// semicolons tells it alone (the ';' and decimal commas of some countries);
// else the gene lines tell, by the most of them: one cell each, that tabs,
// semicolons or blanks cut into cells holding numbers (R's write.table
// writes blanks), against those that commas cut. A header and a first gene
// line cut by commas settle it at once.
class csvseparatorweight {
public:
    // Weighs the next line (the header first); false once no further line
    // can change the verdict.
    bool add(const char* begin, const char* end);
    // The refusal of the file at `path` for its separator, or empty.
    std::string refusal(const std::string& path) const;

private:
    size_t lines = 0, genes = 0;
    char header = 0;         // the header's separator, when it is one cell holding one
    bool headercut = false;  // the header is cut by commas
    size_t commas = 0;       // gene lines cut by commas
    size_t other[3] = {};    // gene lines of one cell that tabs, semicolons, blanks cut
};

// The message by which every reader refuses the text begin..end (from its
// header on) for its separator (notcommaseparated); empty when it is
// comma-separated.
std::string csvseparatorrefusal(const std::string& path, const char* begin, const char* end);

// Whether a line's cell k (from 0) holds nothing but blanks, or the line
// has no such cell. A comma ending every line, as spreadsheets export a
// table, leaves a last column without a name and blank in every line: that
// column is no experiment to any reader; one with a name or any text in a
// line stays one.
bool csvcellblank(const char* begin, const char* end, size_t k, char sep = ',', char quote = '"');

// Whether a line after the header names a gene to the readers: it is not
// blank nor a comment, and its first cell is not empty or blank (a quote
// that runs on past the line's end is no empty name yet).
bool csvnamesgene(const char* begin, const char* end);

// Whether a header cell is the format's own name of the description column
// ("Description", any case, blanks around it): that column is the
// descriptions to every reader, whatever it holds.
bool csvnamesdescriptions(std::string_view name);

// What a cell holds, as the weighing of a header classes it: nothing but
// blanks; a missing mark ("NA", "n/a", a lone "." or "-"); a number as any
// reader takes it (with a decimal point or comma, grouped or not, past the
// missing-value mark too); or text.
enum class csvcellclass : uint8_t { blank, missing, number, text };
csvcellclass csvclasscell(const char* begin, const char* end);

// The cells of one column, by class.
struct csvcolumnweight {
    size_t numbers = 0, missing = 0, text = 0;
    void add(csvcellclass c);
    // Numbers and missing marks, text in a quarter at most of the cells that
    // are not blank, one such cell at least: a column of numbers as R and
    // pandas write one (a column of notes holds text).
    bool nottext() const;
    // The same with a number in one cell at least.
    bool holdsnumbers() const { return numbers > 0 && nottext(); }
};

// A line cut for its cell count, its second cell and its last two (each
// {end, end} where the line has no such cell), as csvcellat cuts it: cell by
// cell up to its last quote, and the rest by counting its separators.
struct csvlinecut {
    size_t cells = 0;
    csvcell second, beforelast, last;
    csvlinecut(const char* begin, const char* end, char sep = ',', char quote = '"');
};

// Which columns a header names, weighed over the gene lines below it in file
// order, by the one rule of every reader and both importers.
//
// A header one cell short of the lines names their last columns, as R's
// read.table and pandas' read_csv read it (R's write.table writes no name
// above the row names): the lines' first column holds the gene IDs and has
// no name. It is short where the header holds one cell at least, the first
// gene line exactly one more, and so do more than half of the gene lines,
// the last column holding numbers (or missing marks) and no text: a notes
// column after a full header holds text (unless the header's first cell is
// "Description", the format's name of the second column). A separator ending every line but
// the header's (R's write.table with a separator after each row) opens no
// column, in the header's count nor in the lines'. Where every line holds one
// cell more than the header, blank in every one, the header may be one cell
// short over a last column without any value (R's write.table(na = "")) or
// be full over lines that end with a separator: the format's own name of the
// description column tells (first: short; second: full); otherwise a second
// column of numbers makes it short, as R and pandas read it (a matrix whose
// last sample holds no value; the full reading would take a sample for the
// descriptions), told; else the header keeps its names over its columns and
// says so with the names it gave. Any other mismatch is a short or long row,
// told as such.
//
// Under a short header, the first column it names is an experiment where it
// holds numbers or nothing at all, and the genes have no description (a
// matrix, as R writes one), unless the header names it "Description". Under
// a full header the second column is the descriptions whatever it holds
// (numeric descriptions exist); one of numbers named otherwise is told; but
// under pandas' blank name over the IDs, a second column without any value
// is a sample that holds none, and the genes have no description.
struct csvheaderfit {
    std::vector<std::string> header;  // the header's cells' texts
    // Weigh the second column over every gene line (for numericdescriptions),
    // not only while the header may be short.
    bool weighcolumn = false;
    size_t lines = 0;             // gene lines weighed
    size_t firstcells = 0;        // the first gene line's cells
    bool firstlastblank = false;  //   its last one blank
    size_t onemore = 0;           // lines of exactly one cell more than the header
    size_t onemorenamed = 0;      // lines of one more cell than the header names, and one blank ending them
    bool everylastblank = true;   // every line's last cell blank
    csvcolumnweight second;       // cell 1 of every line
    csvcolumnweight last;         // the last cell of the lines of one cell more
    csvcolumnweight beforelast;   // the cell before the blank one ending the lines of onemorenamed

    explicit csvheaderfit(std::vector<std::string> cells) : header(std::move(cells)) {}
    // Weighs a gene line of `cells` cells, given the classes of its second,
    // last-but-one and last cells; false once no further line can change what
    // the fit tells (its header can no longer be short, and weighcolumn is off).
    bool add(size_t cells, csvcellclass secondcell, csvcellclass beforelastcell, csvcellclass lastcell);
    // The same with classof(k) the class of the line's cell k (k < cells):
    // asked only for the cells weighed, a missing one blank.
    template <class F>
    bool add(size_t cells, F classof)
    {
        const auto cell = [&](bool has, size_t k) { return has ? classof(k) : csvcellclass::blank; };
        return add(cells, cell(cells > 1, 1), cell(cells > 1, cells - 2), cell(cells > 0, cells - 1));
    }
    // The same for a line's text, cut by the shared rule: past the first line,
    // only its second cell while the header can no longer be short.
    bool add(const char* begin, const char* end, char sep = ',', char quote = '"');

    // The header names the lines' columns from the second on.
    bool shortheader() const;
    // The gene lines end with a separator more than the header has: a blank
    // cell after their last column, which is no column (the header's own
    // blank last cell is none either).
    bool separatorends() const;
    // Every column the short header names is an experiment: the genes have no description.
    bool nodescriptions() const;
    // The second column is read as the descriptions, holds numbers and is not
    // named "Description" (weighed over every line only with weighcolumn).
    bool numericdescriptions() const;
    // The lines hold one cell more than the header, blank in every one, and
    // the header was taken as full though it does not name the descriptions
    // second: told with the names it gave.
    bool blanklastuntold() const;
    // The same taken for a short header over a last column without values,
    // where the header's own words did not tell it: told in the note.
    bool blanklasttold() const;
    // The header's blank last cell (a separator ending it) is no name.
    bool headerlastblank() const;
    // The header's cells made the columns of the lines: an empty name over
    // the IDs of a short header, and one over the descriptions a matrix
    // lacks; the header's blank last cell gone where the lines end with a
    // separator.
    std::vector<std::string> columns() const;

    // What a reader of data files says of the header, each a line ending in
    // '\n': the note of a short header and of a matrix, and the warnings of
    // the two doubtful readings with the names they gave (the descriptions'
    // with `descriptions`).
    std::string note() const;
    std::string warnings(bool descriptions = true) const;
    // The note's line of blanklasttold alone (empty without it).
    std::string blanklastnote() const;
    // The warning of numericdescriptions alone.
    std::string descriptionswarning() const;

private:
    // Whether a further line can change whether the header is short.
    bool pending() const;
    size_t named() const { return header.size() - headerlastblank(); }
    // The header's own words place the descriptions first: "Description" is its first cell, not its second.
    bool descriptionsfirst() const;
    // Short with the lines one cell longer, the last column of numbers.
    bool shortbycells() const;
    // The header's first cell is blank over the IDs (pandas' unnamed index)
    // and its second does not name the descriptions.
    bool indexfirst() const;
    // The second column holds no number nor text in any gene line.
    bool secondempty() const;
    // The header names the descriptions second.
    bool descriptionssecond() const;
    // The blank cell ending every line is the last column of a short header.
    bool blanklastshort() const;
    // Short with a separator ending every line: one cell more than the
    // header names, and the blank one ending them.
    bool shortbyseparators() const;
    // One blank cell more in every line than the header holds: short over a
    // last column without values, or full over lines ending in a separator.
    bool blanklastdoubt() const;
};

// The columns at the end of a data file's lines that are no experiment to
// any reader, by the one rule of every reader, as the importers leave them
// out: from the last column back, one without a name that holds no number
// (the blank cells a separator ending every line or a spreadsheet's used
// range leaves), or any column that holds text in more than a quarter of its
// filled cells and numbers in fewer than a quarter of the lines (a notes
// column); a named column of blank or missing cells
// (a sample without values) stays, and so does the first experiment.
// Weighed over every gene line; `columns` are the fit's columns(), and the
// lines hold no description where `nodescriptions` (column c is their cell
// c - 1).
struct csvtailcells;
struct csvtailcolumns {
    csvtailcolumns(std::vector<std::string> columns, bool nodescriptions);
    // The same, its lines weighed already in `cells`.
    csvtailcolumns(std::vector<std::string> columns, bool nodescriptions, const csvtailcells& cells);
    // A gene line of the file, cut by the shared rule.
    void add(const char* begin, const char* end, char sep = ',', char quote = '"');
    // How many of the columns' last are no experiment.
    size_t leftout() const;
    // The warning that names those left out (but a blank one without a
    // name, which is no column to any reader), a line ending in '\n'.
    std::string warning() const;

    std::vector<std::string> names;
    bool shifted = false;               // nodescriptions
    size_t first = 0;                   // the first column weighed
    std::vector<csvcolumnweight> weights;  // of columns first..
    size_t lines = 0;                   // gene lines weighed

private:
    bool dropped(size_t c) const;
};

// The cells of the gene lines that csvtailcolumns weighs, weighed before the
// header's reading (csvheaderfit) is known, so that one pass over a file
// weighs both: the cells at the end of the lines that any reading of
// `header` may weigh (a short header's, a matrix's, a separator ending the lines).
struct csvtailcells {
    explicit csvtailcells(const std::vector<std::string>& header);
    // A gene line of the file, cut by the shared rule.
    void add(const char* begin, const char* end, char sep = ',', char quote = '"');

    size_t from = 0;                       // the first line cell weighed
    std::vector<csvcolumnweight> weights;  // of line cells from..
    size_t lines = 0;                      // gene lines weighed
};

// The log's line for a short header, ending in '\n'.
std::string csvshortheadernote();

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
// that closes it later) is left out, and what was done is counted there.
// With `blanks`, the offsets (from begin) of the blanks put for line breaks
// are appended there, in order. In place; answers the text's new end.
char* joinquotedlines(char* begin, char* end, char sep = ',', char quote = '"', csvjoins* told = nullptr,
                      std::vector<size_t>* blanks = nullptr);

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

// The usual number, [-]digits[.digits] with at most 15 digits and no
// exponent, read exactly as strtod reads it, from p: where it stops, or null
// for anything else (then the one rule below decides). The digits as an
// integer are exact in a double, so is the power of ten, and one division
// rounds once. Inline: the readers call it for every cell.
inline const char* csvplaindecimal(const char* p, const char* end, double& d)
{
    static constexpr double powers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    p += negative;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            mantissa = mantissa * 10 + uint64_t(*p - '0');
            ++digits;
            decimals += point;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || digits > 15 || (p < end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')))
        return nullptr;
    d = double(mantissa) / powers[decimals];
    if (negative)
        d = -d;
    return p;
}

// What a value cell holds, by the one rule of every reader: a value, a
// missing mark, a number at the missing-value mark or past it (a missing
// value, told apart from text), or a text that cannot be read.
enum class csvkind { value, missing, pastmark, unreadable };

// The value of a value cell (its text: the quotes of a quoted cell gone, so
// that a quoted number is its number). Blanks and tabs around it do not
// count. Empty, "NA", "n/a", a lone "." or "-" are missing. One whole decimal
// number (a sign, digits with a decimal point, an exponent) is its value,
// every spelling of zero 0 ("-0", "+0", " 0", "-0.000"), unless it is 1e30 or
// more in size (infinite in single precision too): past the mark. Anything
// else cannot be read: "12abc", "1.2.3", "0x10", "2024-01-05", "NaN", "Inf".
// value is set only for a value.
csvkind csvvalue(const char* begin, const char* end, float& value);

// The value of a cell of a pasted or imported table whose decimal mark is
// `decimal` ('.' or ','), as the import wizard and the clipboard import take
// it: a grouping mark (a blank, an apostrophe, and the other of ',' and '.'
// where the table groups with it: `othergroups`) is dropped only where it
// groups the digits before the decimal mark in threes ("1,234.5", "1 234,5",
// "1'234", one kind of mark in a cell); the decimal mark stands for a point;
// the rest is the one rule (csvvalue), so "1,5" in a table of decimal points,
// "0.75" in a table of decimal commas, "1 2" and "1.2.3" cannot be read. For
// a value, `number` (when given) gets the number as written: the marks gone,
// a point.
csvkind csvtablevalue(const char* begin, const char* end, char decimal, float& value, std::string* number = nullptr,
                      bool othergroups = true);

// What the readers could not read, counted in file order, and told in the
// same words by every reader.
struct csvreadcounts {
    uint32_t unreadable = 0;   // cells
    uint32_t pastmark = 0;     // cells of numbers at the missing-value mark or past it
    uint32_t shortrows = 0;    // rows with fewer value cells than the header has experiments
    uint32_t longrows = 0;     // rows with more
    uint32_t nonames = 0;      // lines without a gene name (';' or an empty first cell), skipped
    std::string firstunreadable, firstpastmark, firstshort, firstlong;  // "gene G, experiment E"; the genes

    void addunreadable(uint32_t cells, std::string_view gene, std::string_view experiment);
    void addpastmark(uint32_t cells, std::string_view gene, std::string_view experiment);
    void addshort(std::string_view gene);
    void addlong(std::string_view gene);
};

// The warnings for the counts, each a line ending in '\n' (none when all is
// well). shortfate says what became of the short rows ("they were
// refused"), shortfateone of one short row ("it was refused").
std::string csvcountwarnings(const csvreadcounts& counts, uint32_t experiments, const char* shortfate,
                             const char* shortfateone = "");

// The warning of a dataset tool that takes more experiments than the
// analyses read (MAXMEASURES), so that some can be left out first; empty
// for fewer.
std::string csvwidewarning(uint32_t experiments);
