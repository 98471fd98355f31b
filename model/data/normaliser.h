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

private:
    int32_t textcolumns() const { return secondcolumnnumeric ? 1 : 2; }
    void quotedcell(const OneLine& line, int32_t column);
    // A value cell written by the one rule with the table's decimal mark
    // (csvtablevalue): a number plainly; a missing mark as it stands; any
    // other text as it stands, one cell that reads as no value.
    void valuecell(const char* cell);
    std::string simplified;
};
