// Rewrites a pasted or delimited text table as the comma-separated data the
// reader accepts: quoted name, description, one plain-decimal column per
// numeric experiment. Separators, decimal mark and text columns are guessed
// from the text itself.
#pragma once

#include "engine/bhstring.h"
#include "model/data/csvcells.h"

#include <cstdint>
#include <string>
#include <vector>

class BHOpenFile;

struct OneLine {
    OneLine() = default;
    ~OneLine() { delete[] cells; }
    OneLine(const OneLine&) = delete;
    OneLine& operator=(const OneLine&) = delete;

    int32_t CountTabs();
    int32_t CountColumns(BHOpenFile* owner);
    void AllocateCells(BHOpenFile* owner);

    char* text = nullptr;
    int32_t nbrtabs = 0;
    int32_t nbrcolumns = 0;
    char** cells = nullptr;
};

class BHOpenFile {
public:
    // Converts at construction; with outputpath null the result stays in `output`.
    BHOpenFile(const char* text, const char* outputpath);
    ~BHOpenFile();
    BHOpenFile(const BHOpenFile&) = delete;
    BHOpenFile& operator=(const BHOpenFile&) = delete;

    int FindLineDelimiter();
    int CountLines();
    int GuessColumnSeparator();
    bool AnyLineEndsInQuotes() const;
    int CountAllColumns();
    int AllocateAllColumns();
    // The line at which the table begins, as the data importer's Auto guess
    // finds it (tableruns): past the comment lines, and past the lines above
    // the run of lines that holds the most cells where a note or a comment
    // parts them from it (a GEO series matrix's lines above ID_REF).
    int32_t HeaderLine() const;
    // Passes over the lines above the header, told in the log (but comments),
    // and those from the end of a GEO series matrix's table on.
    void PassAboveHeader();
    // Ends the lines before the line that ends a GEO series matrix's table, below the header.
    void EndAtTableEnd(int32_t header);
    int IsSecondColumnNumeric();
    int GuessDecimalSeparator();
    int ComputeColumnOk();
    int GenerateOutput();
    int GenerateFile(const char* path);

    // Start of the cell after `cell` inside its line (cutting `cell` there), or null.
    char* GetNextCell(char* cell);
    char IsColumnOk(int32_t column);
    // '.' or ',' when the cell decides the decimal separator, else 0.
    static char IsDecimalSeparatorGuessPossible(const char* cell);
    // The same for the cell's text from begin to end; *either is set for a
    // cell that reads both ways ("1,250": a decimal comma, or a comma
    // grouping thousands).
    static char DecimalMarkOf(const char* begin, const char* end, bool* either = nullptr);
    static bool IsCellNumeric(const char* cell);
    static bool IsCellNumericAndNotEmpty(const char* cell);
    const char* Simplify(const char* cell, char decimalseparator);
    // The same for the n characters at cell, into out (replaced).
    static void Simplify(const char* cell, size_t n, char decimalseparator, std::string& out);
    // The experiment columns the output holds (after a conversion that did not fail).
    int32_t ExperimentColumns() const;
    // The columns after the text columns that the output leaves out, named
    // (by the header, else "column N") in one warning line; empty for none.
    std::string LeftOutColumns() const;

    unsigned char* columnok = nullptr;
    char* text = nullptr;
    OneLine* lines = nullptr;
    char linedelimiter = 0;
    char columnseparator = ',';
    unsigned char failed = 0;
    uint32_t linecapacity = 0;
    int32_t nbrlines = 0;
    unsigned char secondcolumnnumeric = 0;
    char decimalseparator = '.';
    bool othergroups = true;  // the other of ',' and '.' groups thousands (DecimalGuess::groups)
    int32_t maxcolumns = 0;
    BHString* output = nullptr;
    // The user cancelled the question about the decimal mark: nothing was converted.
    bool cancelled = false;
    // Why the table was refused, in words for the user (empty: the caller's own).
    std::string refusal;
    // The header is one cell short of the lines (csvheaderfit): its cell k names column k + 1.
    bool shortheader = false;

private:
    int32_t textcolumns() const { return secondcolumnnumeric ? 1 : 2; }
    // Whether line i (a gene line) ends in a quote never closed: no gene in the output.
    bool openquote(int32_t i) const;
    // Cell `column` of line i in quotes (the header's as it names that column), then a comma.
    void quotedcell(int32_t i, int32_t column);
    // Which columns the header names, weighed over the gene lines by the readers' rule.
    csvheaderfit WeighHeader() const;
    // A cell's text, its quotes gone; empty when the line has no such cell.
    std::string CellText(int32_t line, int32_t column) const;
    // The text of the header's cell that names a column.
    std::string HeaderText(int32_t column) const;
    // Cell k of line i, a value cell, written by the one rule with the
    // table's decimal mark (csvtablevalue): a number plainly; a missing mark
    // as it stands; any other text as NA, counted.
    void valuecell(int32_t i, int32_t k);
    std::string simplified;
    csvreadcounts unreadable;
    std::string headerwarnings;  // a doubtful reading of the header, with the names it gave
};

// The decimal mark of a table, weighed over every value cell it keeps, never
// the first that can tell. Cells that only a decimal comma reads ("1,5",
// "0,125", "1.234,5") and cells that only a decimal point reads ("0.75",
// "1,234.5") are counted apart, and so are the cells that read both ways:
// one mark between a group of one to three digits and three digits ("1,250":
// 1.25, or 1250 with the comma grouping thousands). Where only one kind of
// cell is there, its mark is the table's, but a cell that reads both ways
// with the other mark takes that mark as grouping only where the table shows
// grouping (a cell that holds both marks, or the grouping mark twice) in at
// least as many cells as read both ways so. Any other table that holds a
// number the mark changes is asked about (question(), answer()), never read
// one way in silence.
struct DecimalGuess {
    struct kind {
        uint32_t count = 0;
        std::string first;  // as the table shows it, without blanks around
    };
    kind commas, points;            // cells only a decimal comma / point reads
    kind commaboth, pointboth;      // cells that read both ways, with a comma / a point
    bool commagroups = false;       // a cell only a decimal point reads groups with commas ("1,234.5")
    bool pointgroups = false;       // a cell only a decimal comma reads groups with points ("1.250.000")

    // Counts the cell's text (its quotes gone).
    void add(const char* begin, const char* end);
    // Adds the counts of the cells that follow these.
    void merge(const DecimalGuess& later);
    // The table's decimal mark as its cells tell it; 0 when they do not.
    char mark() const;
    // Whether the cells do not tell the mark and a number depends on it.
    bool asks() const;
    // Whether, with `decimal` the table's mark, the other of ',' and '.' groups
    // thousands: where the table shows it, or where the user, asked, saw such
    // a cell read so.
    bool groups(char decimal, bool asked) const;
    // The mark the table's numbers are most likely written with, for finding
    // them before the table is asked about: a comma where any cell holds one
    // that may be decimal.
    char likely() const;
    // The cells shown when asking: one of each kind that makes the table ask.
    std::vector<std::string> samples() const;
    // The question: what the cells tell and what they do not.
    std::string question() const;
    // What one answer makes of the samples: "Decimal comma: "1,5" is 1.5, "0.75" is no number".
    std::string answer(char decimal) const;
    // Both answers offered, the first sample's own mark first; cancel included.
    // '.', ',' or 0 when the user cancels.
    char ask() const;

    // The mark the table is read with, as its cells tell it or, where they
    // cannot, as `answer` (asked only then) gives it.
    struct decision {
        char mark = '.';           // '.' where no number depends on the mark
        bool told = false;         // the cells or the answer told it
        bool othergroups = true;   // groups(mark, asked)
        bool cancelled = false;    // the answer was 0: nothing is read
    };
    template <typename Answer>
    decision decide(Answer&& answer) const
    {
        decision d;
        char m = mark();
        const bool asked = !m && asks();
        if (asked && !(m = answer())) {
            d.cancelled = true;
            return d;
        }
        d.told = m != 0;
        d.mark = m ? m : '.';
        d.othergroups = groups(d.mark, asked);
        return d;
    }
};
