// The text side of the import wizard: one text, read from the clipboard or a
// file, split into lines in place (line ends overwritten with NUL), each line
// cut into cells kept as start and end pointers into the text, the guesses
// (column delimiter, block of numbers, decimal separator), the experiments
// of the block and the dataset text written from all of it. Nothing here
// draws; the wizard window derives from it.
//
// Grid columns count from 1 for cell 0 (column 0 is the line number);
// lines count from 0.
#pragma once

#include "engine/bhstring.h"
#include "model/data/normaliser.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct LineInfo {
    int group = 0;       // run of lines with equal cell counts (Auto guess)
    int cellcount = 0;
    char header = 0;     // the user marked it as a header row
    bool openquote = false;  // a quote on it is never closed: no gene in the output
    const char** starts = nullptr;  // cell k: starts[2k] .. ends[2k], into the parser's pool
    const char** ends = nullptr;
};

struct ExperimentInfo {
    char hasdata = 0;
    char enabled = 0;
    int validcount = 0;
    int unreadable = 0;        // cells that are no value nor a missing mark ("1,5" in a table of points)
    int firstunreadable = -1;  // the line of the first of them
    int pastmark = 0;          // numbers of 1e30 or more in size: missing values
    int firstpastmark = -1;
    int numbers = 0;           // cells that begin as a number does ('-', '.' or a digit)
    std::string name;    // empty: none
};

class ImportParser {
public:
    ImportParser();
    virtual ~ImportParser();
    ImportParser(const ImportParser&) = delete;
    ImportParser& operator=(const ImportParser&) = delete;

    // 0 when a text was taken, 1 when not (the user is told why).
    int ExtractDataFromClipboard();
    // 0 read, 1 chooser cancelled, 2 the file cannot be opened (the earlier text stays).
    int ExtractDataFromFile(const char* path);
    // Takes a text (malloc'd, owned from now on) as a load does.
    void TakeText(char* text);
    // Splits the text into lines and guesses the column delimiter: 1 without text.
    int PrepareLines();
    // Cuts every line into cells; forgets the block, name and description column.
    int ExtractCellsInfo(char columndelimiter, char textdelimiter, const char* unused = nullptr);
    // Column boxes 0..4: ',', ' ', ';', tab, other; text boxes 0..2: none, '"', other.
    // 1 when the delimiter changed (the lines were cut again).
    int SelectColumnBox(int box);
    int SelectTextBox(int box);

    // 1 when a numeric block was found and set.
    int AutoGuess();
    int CountColValidGenes(int cell, int fromline, int toline) const;
    int CountLineValidGenes(int line, int fromcell, int tocell) const;
    void ResetHeaders();
    void CheckHeaders(char withmessage);
    int HeaderCount() const;

    void AllocateExperiments();
    void DesallocateExperiments();
    // False when the table cannot tell its decimal mark and the user did not
    // choose one (then nothing was counted).
    bool PrepareExperiments();
    int CountValidExperiments() const;

    // Logs the output's decimal mark: the one the experiments were prepared
    // with (decided first when they were not); false when the user cancelled.
    bool GuessDecimalSeparator();
    int IsDecimalSeparatorGuessPossible(const char* cell);
    // What every cell of the block tells of the decimal mark: nothing logged.
    DecimalGuess DecideDecimalSeparator() const;
    // Asks which decimal mark a table that cannot tell has, what each answer
    // makes of its cells shown: '.', ',', or 0 when the user cancels.
    virtual char AskDecimalSeparator(const DecimalGuess& guess);
    // Counts each experiment's values and unreadable cells with the decimal separator.
    void CountValues();
    // The warnings the readers would give of the enabled experiments: cells
    // that are no value, lines left out, more experiments than a run reads;
    // one a line.
    std::string ValueWarnings() const;
    // The lines below the header rows outside the block, which the output
    // leaves out: how many and which, by the file's own line numbers; one line.
    std::string LeftOutLines() const;
    // The experiments of the block left out, each named with why; one line.
    std::string LeftOutExperiments() const;
    // What Auto guess left out at the edges of its block while the block is
    // its own: the columns but the name and description column (an empty
    // one is no column) and the lines below the header rows, each named with
    // why; a line each.
    std::string TrimmedAtTheEdges() const;

    // The file's own number (from 1, empty lines counted) of line `line`.
    int FileLine(int line) const
    {
        return line >= 0 && line < int(filelines.size()) ? filelines[size_t(line)] : line + 1;
    }
    // A block line's gene as the output names it.
    std::string GeneName(int line) const;
    // The cell's text appended; nothing when the line has no such cell.
    void GetCellString(int cell, int line, BHString* out) const;
    // The cell's start when it exists and is not empty (runs on to the line's end), else null.
    const char* GetCellStart(int cell, int line) const;
    // The end of the value that starts at `start`: the next column delimiter or the line's end.
    const char* ValueEnd(const char* start) const;

    // The whole dataset text with d between cells; pearsonify as answered.
    // 1 (nothing written) when the user cancelled the decimal mark's question.
    int GenerateResults(BHString* out, char d, bool pearsonify);

    // Next-button conditions of the steps.
    bool BlockOk() const { return lastcol - firstcol >= 1 && lastline - firstline >= 1 && firstcol >= 1; }
    int BlockLines() const { return firstline < 0 ? 0 : lastline - firstline + 1; }

    char* text = nullptr;                  // owned (malloc), NUL-terminated
    std::vector<char*> linetable;
    std::vector<int> filelines;            // the file's own number of each line (FileLine)
    int lineendcount = 0;
    int nbrlines = 0;
    std::vector<LineInfo> lineinfo;
    std::vector<ExperimentInfo> experiments;
    int nbrexperiments = 0;
    int widest = 0;
    int firstcol = -1, lastcol = -1, firstline = -1, lastline = -1;
    // The block Auto guess set and the run of lines it cut it from; -1 when none since the last cut.
    std::array<int, 4> guessedblock{-1, -1, -1, -1};
    int guessedfirst = -1, guessedlast = -1;
    // The columns of numbers Auto guess kept out of its block as the gene IDs and the descriptions; -1 none.
    int guessedidcol = -1, guesseddesccol = -1;
    int namecol = -1, desccol = -1;        // -1 not chosen, -2 none
    char columndelimiter = ',';
    char othercolumn = '|';
    char textdelimiter = '"';
    char othertext = '\'';
    char decimalseparator = '.';
    char countedseparator = 0;             // the one the experiments' counts were made with
    char chosenseparator = 0;              // the user's answer for a table that cannot tell, until the next cut
    bool marktold = false;                 // the block's cells or the user told the decimal mark
    bool othergroups = true;               // the other of ',' and '.' groups thousands (DecimalGuess::groups)
    char guessmark = '.';                  // the decimal mark Auto guess takes numbers with
    int columnbox = 0, textbox = 1;        // the checked delimiter boxes
    char nextenabled = 0;                  // the step's Next state as the text sets it

protected:
    // The wizard repaints its tables after a load and a cut.
    virtual void LinesChanged() {}
    virtual void CellsChanged() {}

private:
    // The block is the one Auto guess set.
    bool BlockGuessed() const;
    // The run of lines Auto guess cut the block from, or the block's lines
    // when the block is not its own.
    std::pair<int, int> BlockRun() const;
    // The lines marked as header rows, in order.
    std::vector<int> HeaderRows() const;
    // Per header row, which columns it names (csvheaderfit), and 1 where it
    // is one cell short of the lines below the header rows.
    std::vector<csvheaderfit> HeaderFits(const std::vector<int>& rows) const;
    std::vector<int> HeaderShifts(const std::vector<int>& rows) const;
    // A column's name: the texts of its cell in the header rows (a short
    // row's cell before it), joined by "|".
    std::string HeaderName(int cell, const std::vector<int>& rows, const std::vector<int>& shifts) const;
    // Sets the decimal mark of the block: told by its cells, else asked
    // (once until the next cut); false when the user cancelled.
    bool DecideMark();
    // Which columns header row `line` names by the readers' rule
    // (csvheaderfit), weighed over the gene lines from `from` to the block's
    // last: where it is short its cell k names cell k + 1.
    csvheaderfit WeighHeaderRow(int line, int from) const;
    // Auto guess: whether the block's first column, of numbers, holds the
    // genes' IDs: distinct whole numbers (or texts), under a header that
    // names none or an ID, or beside values mostly not whole; asked where
    // the values are whole numbers too.
    bool IdColumnFirst();
    // The name the line above the block gives cell `cell` (a short line's
    // cell before it; empty when it names none); false without such a line.
    bool NameAbove(int cell, std::string& name) const;
    // What the cells from firstcell to endcell - 1 of lines from..to tell of
    // the decimal mark; with `commas`, the cells that hold a comma alone,
    // which are all that DecimalGuess::likely() needs.
    DecimalGuess GuessOver(int from, int to, int firstcell, int endcell, bool commas = false) const;
    void FreeText();
    // Cuts the text (a fresh copy of the source) into lines, its quoted line
    // ends joined under sep and quote (0: none).
    void SplitLines(char sep, char quote);
    void QuotedText(BHString* out, const char* s, const char* e) const;
    void CellText(int line, const char* s, const char* e, std::string& out) const;
    void CellQuoted(BHString* out, int line, const char* s, const char* e) const;
    void AppendValue(std::string& out, const char* start, const char* end, char d);

    std::unique_ptr<const char*[]> cellpool;  // starts and ends of every cell, line after line
    std::string simplified, linebuf;
    std::array<bool, 256> rewritten{};     // see AppendValue
    size_t textlength = 0;                 // of the text as its lines were cut
    std::string source;                    // the text as loaded
    char linesep = 0, linequote = 0;       // the delimiters the lines were joined under
};

// The character of a delimiter box (see SelectColumnBox / SelectTextBox).
char ColumnBoxChar(int box, char other);
char TextBoxChar(int box, char other);
