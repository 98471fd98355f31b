// Rewrites a pasted or delimited text table as the comma-separated data the
// reader accepts: quoted name, description, one plain-decimal column per
// numeric experiment. Separators, decimal mark and text columns are guessed
// from the text itself.
#pragma once

#include "engine/bhstring.h"

#include <cstdint>
#include <string>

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
    int32_t maxcolumns = 0;
    BHString* output = nullptr;
    // Why the conversion refused the table, in words for the user; empty when
    // it did not, or when the step that failed told the user itself.
    std::string refusal;

private:
    int32_t textcolumns() const { return secondcolumnnumeric ? 1 : 2; }
    void quotedcell(const OneLine& line, int32_t column);
    // A value cell written by the one rule with the table's decimal mark
    // (csvtablevalue): a number plainly; a missing mark as it stands; any
    // other text as it stands, one cell that reads as no value.
    void valuecell(const char* cell);
    std::string simplified;
};

// The decimal mark of a table, guessed from its value cells in order: the
// first cell that decides it. Where none does, a cell that reads both ways
// is kept as the sample to ask about, never read one way in silence.
struct DecimalGuess {
    char mark = 0;       // '.' or ',' once a cell decided it
    std::string sample;  // the first cell that reads both ways, while none decided

    // Takes the next cell; true once the mark is decided.
    bool add(const char* begin, const char* end);
    // Whether the table cannot tell its mark and holds a number it changes.
    bool undecidable() const { return !mark && !sample.empty(); }
    // The mark the sample holds: ',' for "1,250", '.' for "1.250".
    char samplemark() const { return sample.find(',') != std::string::npos ? ',' : '.'; }
    // The sample as written with `decimal` as the decimal mark: "1.25", "1250".
    std::string reading(char decimal) const;
    // Both readings of the sample, its own mark as the decimal mark first:
    // "1,250" is 1.25 with a decimal comma and 1250 with a decimal point.
    std::string readings() const;
};
