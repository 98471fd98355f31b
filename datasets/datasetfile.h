// The dataset file (".csv") as the dataset tools read it: the whole file as
// one text with its lines and their gene IDs (DatasetInterpreter), and the
// values of every gene parsed once into floats (ExtDatasetInterpreter).
//
// Line 1 holds the attribute names joined by '|', "Description" and one
// cell per experiment; every further line a gene ID, a description and one
// value per experiment. Cells are cut by the shared rule (model/data/csvcells.h),
// a comma at a line's end opening an empty last cell. A line ends at an LF or
// at a CR not followed by an LF. A file cut short by a stopped rewrite, or of
// UTF-16 text, is refused (model/data/datafilecheck.h).
#pragma once

#include "engine/bhstring.h"
#include "model/data/csvcells.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The readers' missing-value mark: a number of this size or more is missing.
constexpr float kMissing = 1e30f;
// Whether a data file can hold the value: finite and below the mark in size.
inline bool holdable(float v) { return std::fabs(v) < kMissing; }

// One line of the file.
struct DatasetLine {
    char* start = nullptr;      // its first character, in the reader's text (not terminated there)
    char* firstcell = nullptr;  // its gene ID (cell 0, without quotes), owned by the reader; null when none
};

class DatasetInterpreter {
public:
    DatasetInterpreter();
    ~DatasetInterpreter();
    DatasetInterpreter(const DatasetInterpreter&) = delete;
    DatasetInterpreter& operator=(const DatasetInterpreter&) = delete;

    // Reads the file: 0, or 1 when it cannot be read (the user is told).
    // The tag is the caller's own. Called once per object.
    int FillFromPath(const char* path, int tag);
    // The line's end: its first CR or LF, or the end of the text.
    const char* LineEnd(int line) const;
    // Whether a line after the header is a gene to the readers: not empty
    // (blanks, NULs, a Ctrl-Z) and with a gene name (neither ';' first nor an
    // empty or blank first cell), as the clustering reader has it.
    bool IsGeneLine(int line) const;
    // Whether it is a line without a gene name, which the readers skip and count.
    bool IsNamelessLine(int line) const;
    // Whether a quote on it is never closed: no gene to any reader, told
    // with the joins (csvjoinwarnings).
    bool IsOpenQuoteLine(int line) const;

    uint8_t loaded = 0;        // 1 once a file was read completely
    BHString text;             // the whole file
    int nbrheadercells = 0;    // cells of line 1, but a last one without a name and blank in every line
    int tailcells = 0;  // the cells ending the lines that are no column (a comma ending them, a notes column)
    int nbrlines = 0;          // line ends + 1
    int nbrlf = 0;
    int nbrlonecr = 0;         // CRs not followed by an LF
    std::vector<DatasetLine> lines;  // nbrlines + 1 entries, the last one empty
    int tag = 0;
    csvjoins joins;            // quoted cells over line breaks, joined or not
    std::string headerwarnings;  // a doubtful reading of the header, told with the names it gave (logged)

private:
    // The steps of FillFromPath, each false after telling the user why it failed.
    // The file into the text.
    bool ReadWhole(const char* path);
    // Refused as every reader refuses it, or made lines of whole cells;
    // body: where the header begins, past the comment lines.
    bool TakeText(const char* path, char*& body);
    // The lines from the header on.
    void SplitLines(char* body);
    // Which columns the header names (csvheaderfit): an empty first cell for
    // a short one, empty descriptions for a matrix, no column for a separator
    // ending the lines; told as every reader tells it.
    bool FitHeader(const char* path);
    // The columns of a matrix: an empty cell after each gene's ID, and
    // before the header's cells one over the descriptions, and one over the
    // IDs where the header is short.
    bool OpenDescriptions(bool shortheader);
    void CopyGeneIds();

    std::vector<char> cellpool;  // every first cell, each terminated
};

// One gene of the numeric view.
struct DatasetGene {
    DatasetLine* line = nullptr;
    float* readvalues = nullptr;   // one per experiment, 1e30 missing
    uint8_t valid = 0;             // at least one read value present
    float* workvalues = nullptr;   // as the filter steps leave them; the read values at first
    uint8_t stillvalid = 0;        // not rejected by a filter step; the valid flag at first
};

class ExtDatasetInterpreter : public DatasetInterpreter {
public:
    ExtDatasetInterpreter() = default;

    // Builds the genes from the lines read: 0, or 1 when there is no gene line.
    int PrepareAndFillValues();
    int Experiments() const { return nbrheadercells > 2 ? nbrheadercells - 2 : 0; }

    int nbrgenes = 0;
    std::vector<DatasetGene> genes;
    int nbremptygenes = 0;   // genes without any present value
    int nbrrejected = -1;    // by the last filter run, -1 when none is current
    csvreadcounts counts;    // cells that are no value, rows short or long

    // The warnings about what could not be read as it stands, each a line; empty when all was read.
    std::string ReadWarnings() const;

private:
    std::unique_ptr<float[]> values;  // read values, then working values, gene after gene
};

// Appends cells first .. end - 1 of the line (counted from 0), each followed
// by a comma: a quoted cell in its quotes, a cell holding a quote quoted with
// its quotes doubled, a cell and suffix together in quotes. Stops at the
// line's end, and at a quoted cell that is never closed. Answers the number
// of cells appended.
int ExtractColumns(const char* line, int first, int end, BHString* out, const char* suffix);

// One cell of a line: its text (without the quotes of a quoted cell).
struct DatasetCell {
    const char* begin = nullptr;
    const char* end = nullptr;
    bool quoted = false;
};
// The cells of a line, as ExtractColumns reads them, into `cells` (cleared
// first): up to the line's end, or up to a quoted cell that is never closed.
void SplitDatasetLine(const char* line, std::vector<DatasetCell>& cells);
// Appends a cell as ExtractColumns copies it, without the comma.
void AppendDatasetCell(const DatasetCell& cell, BHString* out);

// Splits a line in place: terminates the cell that starts here and returns
// the start of the next one, or null when none follows. A quoted cell keeps
// its opening quote, has its doubled quotes made single and is terminated at
// its closing quote; the next cell starts after the comma that follows it.
char* NextCsvField(char* cell);

// 1 when at least one of the n values is present.
uint8_t ComputeIsValid(const float* values, int n);

// The value of a cell (start and end of its text) by the one rule of every
// reader (csvvalue); missing (1e30) when it holds none or cannot be read.
float DatasetCellValue(const char* cell, const char* end);

// Whether any value cell of the file's gene lines reads as a value.
bool AnyDatasetValue(const DatasetInterpreter& r);

// Counts, gene after gene, the value cells of a file's gene lines that
// cannot be read and the rows with fewer or more cells than its header has
// experiments, as the numeric view counts them.
csvreadcounts CountDatasetCells(const DatasetInterpreter& r);

// Comparators with the qsort contract. csvlinestrup: DatasetLine records by
// gene ID, lines without one last. findnameascending, geneclipascending:
// records whose first field is a text, by that text; a missing text compares
// equal to anything, so sort with a stable merge sort (SortRecords).
int csvlinestrup(const void* a, const void* b);
int findnameascending(const void* a, const void* b);
int geneclipascending(const void* a, const void* b);
