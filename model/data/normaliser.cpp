#include "model/data/normaliser.h"

#include "engine/report.h"
#include "engine/safefile.h"
#include "model/data/csvcells.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// End of the cell starting at `cell`: the separator after it, or the line's end.
char* cellend(char* cell, char sep)
{
    if (*cell == '"') {
        char* const end = cell + strlen(cell);
        const csvcell c = csvcellat(cell, end, sep);
        return c.next ? const_cast<char*>(c.next) - 1 : end;
    }
    return strchrnul(cell, sep);
}

bool iscrlf(char c)
{
    return c == '\r' || c == '\n';
}

bool isdigit_(char c) { return c >= '0' && c <= '9'; }

// A cell of digits, '.', ',', 'e', 'E', blanks, apostrophes and signs before
// a digit; an empty one too, a quoted one not.
bool numericcell(const char* b, const char* e)
{
    if (b < e && *b == '"')
        return false;
    for (const char* p = b; p < e; ++p) {
        const char c = *p;
        if (isdigit_(c) || c == '.' || c == ',' || c == 'e' || c == 'E' || c == ' ' || c == '\'')
            continue;
        if ((c == '+' || c == '-') && p + 1 < e && isdigit_(p[1]))
            continue;
        return false;
    }
    return true;
}

} // namespace

int32_t OneLine::CountTabs()
{
    nbrtabs = 0;
    for (const char* p = text; *p; ++p)
        nbrtabs += *p == '\t';
    return nbrtabs;
}

int32_t OneLine::CountColumns(BHOpenFile* owner)
{
    nbrcolumns = 1;
    for (char* e = cellend(text, owner->columnseparator); *e; e = cellend(e + 1, owner->columnseparator))
        ++nbrcolumns;
    return nbrcolumns;
}

void OneLine::AllocateCells(BHOpenFile* owner)
{
    delete[] cells;
    cells = new char*[size_t(nbrcolumns)];
    char* c = text;
    for (int32_t k = 0; k < nbrcolumns && c; ++k) {
        cells[k] = c;
        c = owner->GetNextCell(c);
    }
}

BHOpenFile::BHOpenFile(const char* input, const char* outputpath)
{
    if (!input || !*input)
        return;
    // A Ctrl-Z at the very end is an old DOS end mark, no text.
    size_t length = strlen(input);
    length -= input[length - 1] == '\x1a';
    text = strndup(input, length);
    failed += FindLineDelimiter();
    if (!failed)
        failed += CountLines();
    if (!failed)
        failed += GuessColumnSeparator();
    if (!failed && AnyLineEndsInQuotes()) {
        // Cut again with the line breaks inside quoted cells made blanks.
        free(text);
        text = strndup(input, length);
        *joinquotedlines(text, text + length, columnseparator) = 0;
        delete[] lines;
        lines = nullptr;
        failed += CountLines();
    }
    if (!failed)
        failed += CountAllColumns();
    if (!failed)
        failed += AllocateAllColumns();
    if (!failed)
        failed += IsSecondColumnNumeric();
    if (!failed)
        failed += GuessDecimalSeparator();
    if (!failed)
        failed += ComputeColumnOk();
    if (!failed)
        failed += GenerateOutput();
    if (!failed && outputpath)
        failed += GenerateFile(outputpath);
}

BHOpenFile::~BHOpenFile()
{
    delete output;
    free(columnok);
    free(text);
    delete[] lines;
}

int BHOpenFile::FindLineDelimiter()
{
    const char* p = strpbrk(text, "\r\n");
    if (!p)
        return 1;
    linedelimiter = *p;
    return 0;
}

int BHOpenFile::CountLines()
{
    linecapacity = 1;
    for (const char* p = text; *p; ++p)
        linecapacity += *p == linedelimiter;
    lines = new OneLine[linecapacity];
    nbrlines = 0;
    char* p = text;
    while (iscrlf(*p))
        ++p;
    while (*p && uint32_t(nbrlines) < linecapacity) {
        char* e = strchr(p, linedelimiter);
        char* next = e ? e : p + strlen(p);
        // A stray line end of the other kind never reaches a cell.
        char* end = next;
        while (end > p && iscrlf(end[-1]))
            --end;
        *end = 0;
        // A line of blanks is empty too, as every reader has it.
        if (!csvblankline(p, end))
            lines[nbrlines++].text = p;
        p = e ? next + 1 : next;
        while (iscrlf(*p))
            ++p;
    }
    return nbrlines == 0 ? 1 : 0;
}

int BHOpenFile::GuessColumnSeparator()
{
    int32_t tabbed = 0, semicolons = 0;
    for (int32_t i = 0; i < nbrlines; ++i) {
        tabbed += lines[i].CountTabs() > 2;
        semicolons += std::count(lines[i].text, lines[i].text + strlen(lines[i].text), ';') >= 2;
    }
    columnseparator = tabbed * 100 / nbrlines > 80 ? '\t' : ',';
    // A table of ';' (as spreadsheets export with a decimal comma) cut at its
    // commas would split its numbers: refused, never read wrong.
    if (columnseparator == ',' && semicolons * 100 / nbrlines > 80 && !strchr(lines[0].text, ',')) {
        refusal = "The columns of the table are separated by ';', which the clipboard does not take (tabs or "
                  "commas).\nImport it with the data importer (Import Data...), which reads ';'.";
        return 1;
    }
    return 0;
}

bool BHOpenFile::AnyLineEndsInQuotes() const
{
    for (int32_t i = 0; i < nbrlines; ++i)
        if (csvendsinquotes(lines[i].text, lines[i].text + strlen(lines[i].text), columnseparator))
            return true;
    return false;
}

int BHOpenFile::CountAllColumns()
{
    for (int32_t i = 0; i < nbrlines; ++i)
        lines[i].CountColumns(this);
    return 0;
}

int BHOpenFile::AllocateAllColumns()
{
    for (int32_t i = 0; i < nbrlines; ++i)
        lines[i].AllocateCells(this);
    return 0;
}

char* BHOpenFile::GetNextCell(char* cell)
{
    char* e = cellend(cell, columnseparator);
    if (!*e)
        return nullptr;
    *e = 0;
    return e + 1;
}

bool BHOpenFile::IsCellNumeric(const char* cell)
{
    return !cell || numericcell(cell, cell + strlen(cell));
}

bool BHOpenFile::IsCellNumericAndNotEmpty(const char* cell)
{
    return cell && *cell && IsCellNumeric(cell);
}

int BHOpenFile::IsSecondColumnNumeric()
{
    if (nbrlines < 2)
        return 1;
    int32_t numeric = 0;
    for (int32_t i = 1; i < nbrlines; ++i)
        numeric += lines[i].nbrcolumns > 1 && IsCellNumeric(lines[i].cells[1]);
    secondcolumnnumeric = numeric * 100 / (nbrlines - 1) >= 75 ? 1 : 0;
    return 0;
}

char BHOpenFile::IsDecimalSeparatorGuessPossible(const char* cell)
{
    return cell ? DecimalMarkOf(cell, cell + strlen(cell)) : 0;
}

char BHOpenFile::DecimalMarkOf(const char* b, const char* e, bool* either)
{
    if (either)
        *either = false;
    if (!b || !numericcell(b, e))
        return 0;
    // Blanks around the number tell nothing.
    while (b < e && *b == ' ')
        ++b;
    while (e > b && e[-1] == ' ')
        --e;
    const char* comma = std::find(b, e, ',');
    const char* point = std::find(b, e, '.');
    if (comma < e && point < e)
        return comma > point ? ',' : '.';
    if (comma == e && point == e)
        return 0;
    const char* p = comma < e ? comma : point;
    const char c = *p;
    const size_t after = size_t(e - p - 1);
    if (after < 3)
        return c;
    if (after >= 4 && p[4] != c)
        return c;  // four or more decimals
    if (std::find(p + 1, e, c) < e)
        return c == ',' ? '.' : ',';  // the mark groups thousands
    // One mark with three characters after it groups thousands only after a
    // first group of one to three digits without a leading zero, and before
    // three digits: "1,250" reads both ways, "0,125", "-0,5e1" and
    // "1234,567" have their decimal mark there.
    const char* s = b + (*b == '-' || *b == '+');
    const bool grouping = p - s >= 1 && p - s <= 3 && *s != '0' && std::all_of(s, p, isdigit_) &&
                          std::all_of(p + 1, e, isdigit_);
    if (!grouping)
        return c;
    if (either)
        *either = true;
    return 0;
}

int BHOpenFile::GuessDecimalSeparator()
{
    const int32_t first = textcolumns();
    DecimalGuess guess;
    for (int32_t i = 1; i < nbrlines && !guess.mark; ++i)
        for (int32_t k = first; k < lines[i].nbrcolumns && !guess.mark; ++k)
            guess.add(lines[i].cells[k], lines[i].cells[k] + strlen(lines[i].cells[k]));
    if (guess.mark) {
        decimalseparator = guess.mark;
        cwritef(loglevel::note, "Decimal separator %c\n", guess.mark);
        return 0;
    }
    decimalseparator = '.';
    if (guess.undecidable()) {
        // Either reading would change numbers in silence: the importer asks.
        refusal = "The numbers of the table do not tell its decimal mark: " + guess.readings() +
                  ".\nImport it with the data importer (Import Data...), which asks which one it is.";
        return 1;
    }
    cwritef(loglevel::warning, "Unable to guess decimal separator assuming '.'\n");
    return 0;
}

bool DecimalGuess::add(const char* begin, const char* end)
{
    bool either = false;
    mark = BHOpenFile::DecimalMarkOf(begin, end, &either);
    if (either && sample.empty()) {
        sample.assign(begin, end);
        // Without the blanks around it, as it is shown.
        sample.erase(0, sample.find_first_not_of(' '));
        sample.erase(sample.find_last_not_of(' ') + 1);
    }
    return mark != 0;
}

std::string DecimalGuess::reading(char decimal) const
{
    float v;
    std::string number;
    if (csvtablevalue(sample.data(), sample.data() + sample.size(), decimal, v, &number) != csvkind::value)
        return sample;
    return number;
}

std::string DecimalGuess::readings() const
{
    const char own = samplemark();
    const char other = own == ',' ? '.' : ',';
    const auto name = [](char d) { return d == ',' ? "a decimal comma" : "a decimal point"; };
    return "\"" + sample + "\" is " + reading(own) + " with " + name(own) + " and " + reading(other) + " with " +
           name(other);
}

char BHOpenFile::IsColumnOk(int32_t column)
{
    if (nbrlines < 2)
        return 1;
    int32_t numeric = 0;
    for (int32_t i = 1; i < nbrlines; ++i)
        numeric += column < lines[i].nbrcolumns && IsCellNumericAndNotEmpty(lines[i].cells[column]);
    return numeric * 100 / (nbrlines - 1) >= 25 ? 1 : 0;
}

int BHOpenFile::ComputeColumnOk()
{
    maxcolumns = 0;
    for (int32_t i = 0; i < nbrlines; ++i)
        if (lines[i].nbrcolumns > maxcolumns)
            maxcolumns = lines[i].nbrcolumns;
    if (maxcolumns == 0)
        return 1;
    columnok = static_cast<unsigned char*>(calloc(size_t(maxcolumns), 1));
    if (!columnok)
        return 1;
    for (int32_t k = textcolumns(); k < maxcolumns; ++k)
        columnok[k] = IsColumnOk(k);
    return 0;
}

int32_t BHOpenFile::ExperimentColumns() const
{
    int32_t n = 0;
    if (columnok)
        for (int32_t k = textcolumns(); k < maxcolumns; ++k)
            n += columnok[k] != 0;
    return n;
}

const char* BHOpenFile::Simplify(const char* cell, char d)
{
    Simplify(cell, strlen(cell), d, simplified);
    return simplified.c_str();
}

void BHOpenFile::Simplify(const char* cell, size_t n, char d, std::string& out)
{
    out.clear();
    if (n > 1000)
        return;
    const char thousands = d == '.' ? ',' : '.';
    for (const char* p = cell; p < cell + n; ++p) {
        const char c = *p;
        if (c == '\'' || c == ' ' || c == thousands)
            continue;
        out.push_back(c == ',' ? '.' : c);
    }
}

void BHOpenFile::quotedcell(const OneLine& line, int32_t column)
{
    if (column < line.nbrcolumns) {
        // By the writer rule, so that the name reads back whole: a quoted cell
        // as its text (closed even when the source never closed it), inner quotes doubled.
        const char* cell = line.cells[column];
        const size_t n = strlen(cell);
        std::string text;
        if (*cell == '"')
            appendcelltext(text, csvcellat(cell, cell + n, columnseparator));
        else
            text.assign(cell, n);
        std::string quoted;
        appendquotedcell(quoted, text);
        output->append(quoted.data(), quoted.size());
    }
    output->append(",");
}

void BHOpenFile::valuecell(const char* cell)
{
    const size_t n = strlen(cell);
    if (n > 1000)
        return;
    // A quoted cell's text, inside the quotes it keeps.
    const bool quoted = *cell == '"';
    const csvcell c = quoted ? csvcellat(cell, cell + n, columnseparator) : csvcell{cell, cell + n};
    float v;
    switch (csvtablevalue(c.begin, c.end, decimalseparator, v, &simplified)) {
    case csvkind::value:
        break;
    case csvkind::missing:
        // "NA", "-": as they were written, without blanks.
        Simplify(cell, n, decimalseparator, simplified);
        output->append(simplified.data(), simplified.size());
        return;
    case csvkind::unreadable: {
        // As it stands, one cell that the reader does not read as a value either.
        std::string text;
        if (quoted)
            appendcelltext(text, c, '"');
        else
            text.assign(cell, n);
        simplified.clear();
        if (quoted)
            appendquotedcell(simplified, text);
        else
            appendcsvcell(simplified, text);
        output->append(simplified.data(), simplified.size());
        return;
    }
    }
    if (quoted)
        output->append("\"");
    output->append(simplified.data(), simplified.size());
    if (quoted)
        output->append("\"");
}

int BHOpenFile::GenerateOutput()
{
    delete output;
    output = new BHString;
    const int32_t first = textcolumns();
    // A line whose quote is never closed is left out, as every reader leaves it out.
    csvjoins open;
    for (int32_t i = 0; i < nbrlines; ++i) {
        const OneLine& line = lines[i];
        const char* last = line.cells[line.nbrcolumns - 1];
        if (i > 0 && *last == '"' && !csvcellat(last, last + strlen(last), columnseparator).closed) {
            if (open.unclosed++ == 0)
                open.firstunclosed = "gene " + celltext(csvcellat(line.cells[0], line.cells[0] + strlen(line.cells[0]),
                                                                  columnseparator));
            continue;
        }
        for (int32_t k = 0; k < first; ++k)
            quotedcell(line, k);
        if (secondcolumnnumeric) {
            if (i == 0)
                output->append("Description,");
            else
                output->appendf("Description%d,", i);
        }
        for (int32_t k = first; k < maxcolumns; ++k) {
            if (!columnok[k])
                continue;
            if (i == 0)
                quotedcell(line, k);
            else {
                if (k < line.nbrcolumns)
                    valuecell(line.cells[k]);
                output->append(",");
            }
        }
        output->truncate(output->length() - 1);  // the last comma
        output->append("\n");
    }
    // No line end after the last row.
    output->truncate(output->length() - 1);
    if (open.unclosed)
        cwritef(loglevel::warning, "%s", csvjoinwarnings(open).c_str());
    return 0;
}

int BHOpenFile::GenerateFile(const char* path)
{
    const char* out = output && output->getText() ? output->getText() : "";
    if (!writefileatomically(path, out, strlen(out))) {
        message(-1, "Can't open %s for writing.", path);
        return 1;
    }
    return 0;
}
