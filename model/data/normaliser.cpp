#include "model/data/normaliser.h"

#include "engine/report.h"
#include "engine/safefile.h"
#include "model/data/csvcells.h"
#include "model/data/tableruns.h"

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
    // A byte-order mark is no text of the table; a Ctrl-Z at the very end
    // is an old DOS end mark, no text either.
    if (strncmp(input, "\xEF\xBB\xBF", 3) == 0 && !*(input += 3))
        return;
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
    if (!failed) {
        const csvheaderfit fit = WeighHeader();
        shortheader = fit.shortheader();
        headerwarnings = fit.warnings(false);
    }
    if (!failed)
        failed += IsSecondColumnNumeric();
    // The columns kept first: only they tell the decimal mark.
    if (!failed)
        failed += ComputeColumnOk();
    if (!failed)
        failed += GuessDecimalSeparator();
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
    // The table begins at its header: the lines above it are passed over.
    PassAboveHeader();
    return 0;
}

int32_t BHOpenFile::HeaderLine() const
{
    int32_t comments = 0;
    while (comments < nbrlines && csvcommentline(lines[comments].text))
        ++comments;
    // A cell's text, inside the quotes of a quoted cell, to the runs.
    const auto cellkind = [this](int i, int k) {
        const char* cell = lines[i].cells[k];
        const char* const end = cell + strlen(cell);
        if (*cell != '"')
            return guesscell(cell, end);
        const csvcell c = csvcellat(cell, end, columnseparator);
        return guesscell(c.begin, c.end);
    };
    struct runlines {
        const BHOpenFile& f;
        const decltype(cellkind)& of;
        int cells(int i) const { return f.lines[i].nbrcolumns; }
        bool open(int i) const
        {
            const char* last = f.lines[i].cells[f.lines[i].nbrcolumns - 1];
            return *last == '"' && !csvcellat(last, last + strlen(last), f.columnseparator).closed;
        }
        runcell kind(int i, int k) const { return of(i, k); }
    };
    const std::vector<tablerun> runs = tableruns(runlines{*this, cellkind}, nbrlines);
    const int best = heaviestrun(runs);
    if (best < 0)
        return comments;
    // The header is the run's first line, or the line above it where that
    // line is a gene's (R's header one cell short, say): more than a quarter
    // of its cells after the first hold numbers.
    const int first = runs[size_t(best)].first;
    int numbers = 0;
    for (int k = 1; k < lines[first].nbrcolumns; ++k)
        numbers += cellkind(first, k) == runcell::number;
    const int header = numbers > (lines[first].nbrcolumns - 1) / 4 && first > 0 ? first - 1 : first;
    // Only a line that is no line of a table (a comment, a note of fewer than
    // three cells) parts the table from what is above it.
    const OneLine& above = lines[std::max(header - 1, 0)];
    if (header > 0 && (above.nbrcolumns < 3 || csvcommentline(above.text)))
        return std::max(header, comments);
    return comments;
}

void BHOpenFile::EndAtTableEnd(int32_t header)
{
    // GEO's series matrix ends its table with a line of its own, no gene.
    for (int32_t i = header + 1; i < nbrlines; ++i)
        if (strncmp(lines[i].text, "!series_matrix_table_end", 24) == 0) {
            nbrlines = i;
            return;
        }
}

void BHOpenFile::PassAboveHeader()
{
    const int32_t header = std::min(HeaderLine(), nbrlines - 1);
    if (header <= 0) {
        EndAtTableEnd(0);
        return;
    }
    // Told but for the comment lines, which every reader passes over.
    int32_t told = 0;
    std::string first;
    for (int32_t i = 0; i < header; ++i)
        if (!csvcommentline(lines[i].text) && told++ == 0)
            first = CellText(i, 0);
    // A byte-order mark within the text is invisible: never quoted.
    if (first.rfind("\xEF\xBB\xBF", 0) == 0)
        first.erase(0, 3);
    if (told > 0)
        cwritef(loglevel::warning,
                "*** Warning : %s above the header of the table %s left out (the first begins \"%s\").\n",
                (told == 1 ? std::string("1 line") : std::to_string(told) + " lines").c_str(),
                told == 1 ? "was" : "were", first.c_str());
    // The lines from the header on move up; the others keep their cells until the end.
    EndAtTableEnd(header);
    for (int32_t i = 0; i + header < nbrlines; ++i) {
        OneLine& to = lines[i];
        OneLine& from = lines[i + header];
        std::swap(to.text, from.text);
        std::swap(to.nbrtabs, from.nbrtabs);
        std::swap(to.nbrcolumns, from.nbrcolumns);
        std::swap(to.cells, from.cells);
    }
    nbrlines -= header;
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
    // A column the header calls "Description" is the descriptions, whatever it holds, as every reader has it.
    secondcolumnnumeric = numeric * 100 / (nbrlines - 1) >= 75 && !csvnamesdescriptions(HeaderText(1)) ? 1 : 0;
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
    // Every cell of the columns the output keeps, each by its text (a quoted "1,5" too).
    DecimalGuess guess;
    for (int32_t i = 1; i < nbrlines; ++i) {
        if (openquote(i))
            continue;
        for (int32_t k = textcolumns(); k < lines[i].nbrcolumns; ++k) {
            if (!columnok[k])
                continue;
            const char* cell = lines[i].cells[k];
            const char* end = cell + strlen(cell);
            const csvcell c = *cell == '"' ? csvcellat(cell, end, columnseparator) : csvcell{cell, end};
            guess.add(c.begin, c.end);
        }
    }
    // Where either reading would change numbers, the user says which it is.
    const DecimalGuess::decision d = guess.decide([&guess] { return guess.ask(); });
    if (d.cancelled) {
        cancelled = true;
        return 1;
    }
    decimalseparator = d.mark;
    othergroups = d.othergroups;
    if (d.told)
        cwritef(loglevel::note, "Decimal separator %c\n", decimalseparator);
    else
        cwritef(loglevel::warning, "Unable to guess decimal separator assuming '.'\n");
    return 0;
}

namespace {

// The text without blanks around it.
std::string trimmed(const char* b, const char* e)
{
    while (b < e && *b == ' ')
        ++b;
    while (e > b && e[-1] == ' ')
        --e;
    return std::string(b, e);
}

void count(DecimalGuess::kind& k, const char* b, const char* e)
{
    if (k.count++ == 0)
        k.first = trimmed(b, e);
}

void count(DecimalGuess::kind& k, const DecimalGuess::kind& later)
{
    if (k.count == 0)
        k.first = later.first;
    k.count += later.count;
}

const char* markname(char d) { return d == ',' ? "a decimal comma" : "a decimal point"; }

// A cell's text as written with `decimal` as the decimal mark: "1.25",
// "1250", or "no number" when that mark cannot read it.
std::string decimalreading(const std::string& cell, char decimal)
{
    float v;
    std::string number;
    if (csvtablevalue(cell.data(), cell.data() + cell.size(), decimal, v, &number) != csvkind::value)
        return "no number";
    return number;
}

} // namespace

void DecimalGuess::add(const char* begin, const char* end)
{
    // The usual cell, [-]digits[.digits] of at most 15 digits, at one look:
    // no mark, a decimal point, or a point after one to three digits without
    // a leading zero and before three digits, which reads both ways.
    {
        const char* p = begin + (begin < end && (*begin == '-' || *begin == '+'));
        const char* const digits = p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        const ptrdiff_t whole = p - digits;
        if (p == end && whole > 0)
            return;
        if (p < end && *p == '.' && whole > 0 && whole <= 15) {
            const char* const point = p++;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
            const ptrdiff_t decimals = p - point - 1;
            if (p == end && decimals > 0 && whole + decimals <= 15) {
                if (decimals == 3 && whole <= 3 && *digits != '0')
                    count(pointboth, begin, end);
                else
                    count(points, begin, end);
                return;
            }
        }
    }
    bool both = false;
    const char d = BHOpenFile::DecimalMarkOf(begin, end, &both);
    if (both) {
        count(std::find(begin, end, ',') < end ? commaboth : pointboth, begin, end);
        return;
    }
    // A cell that tells a mark only when that mark reads it: "1.2.3" tells nothing.
    float v;
    if (!d || csvtablevalue(begin, end, d, v) != csvkind::value)
        return;
    if (d == ',') {
        count(commas, begin, end);
        pointgroups |= std::find(begin, end, '.') < end;
    } else {
        count(points, begin, end);
        commagroups |= std::find(begin, end, ',') < end;
    }
}

void DecimalGuess::merge(const DecimalGuess& later)
{
    count(commas, later.commas);
    count(points, later.points);
    count(commaboth, later.commaboth);
    count(pointboth, later.pointboth);
    commagroups |= later.commagroups;
    pointgroups |= later.pointgroups;
}

char DecimalGuess::mark() const
{
    if (commas.count && points.count)
        return 0;
    // "1.250" among decimal commas groups thousands only where the table
    // shows grouping, and in cells not outnumbered by those it would make
    // thousands: a grouped cell or two never decide for a table that reads
    // both ways.
    const auto decides = [](const kind& own, bool grouping, const kind& other) {
        return !other.count || (grouping && own.count >= other.count);
    };
    if (commas.count)
        return decides(commas, pointgroups, pointboth) ? ',' : 0;
    if (points.count)
        return decides(points, commagroups, commaboth) ? '.' : 0;
    return 0;
}

bool DecimalGuess::asks() const
{
    return !mark() && (commas.count || points.count || commaboth.count || pointboth.count);
}

bool DecimalGuess::groups(char decimal, bool asked) const
{
    if (decimal == ',')
        return pointgroups || (asked && pointboth.count && !points.count);
    return commagroups || (asked && commaboth.count && !commas.count);
}

char DecimalGuess::likely() const
{
    if (const char m = mark())
        return m;
    return commas.count || commaboth.count ? ',' : '.';
}

std::vector<std::string> DecimalGuess::samples() const
{
    if (commas.count && points.count)
        return {commas.first, points.first};
    // A cell that reads both ways makes the table ask only where it holds the other mark.
    if (commas.count)
        return {commas.first, pointboth.first};
    if (points.count)
        return {points.first, commaboth.first};
    std::vector<std::string> s;
    for (const kind* k : {&commaboth, &pointboth})
        if (k->count)
            s.push_back(k->first);
    return s;
}

std::string DecimalGuess::question() const
{
    std::string text = "The numbers do not tell the decimal mark:";
    const auto clause = [&text](const kind& k, const char* how, const std::string& readings) {
        if (!k.count)
            return;
        if (text.back() == ')')
            text += ";";
        text += " " + std::to_string(k.count) + (k.count == 1 ? " cell reads " : " cells read ") + how + " (\"" +
                k.first + "\" is " + readings + ")";
    };
    const auto only = [](const kind& k, char d) { return decimalreading(k.first, d); };
    const auto both = [](const kind& k, char own) {
        const char other = own == ',' ? '.' : ',';
        return decimalreading(k.first, own) + " with " + markname(own) + " and " + decimalreading(k.first, other) +
               " with " + markname(other);
    };
    clause(commas, "only with a decimal comma", only(commas, ','));
    clause(points, "only with a decimal point", only(points, '.'));
    // The cells samples() shows.
    if (!commas.count)
        clause(commaboth, "both ways", both(commaboth, ','));
    if (!points.count)
        clause(pointboth, "both ways", both(pointboth, '.'));
    return text + ".";
}

std::string DecimalGuess::answer(char decimal) const
{
    std::string text = decimal == ',' ? "Decimal comma:" : "Decimal point:";
    const std::vector<std::string> s = samples();
    for (size_t i = 0; i < s.size(); ++i)
        text += (i ? ", \"" : " \"") + s[i] + "\" is " + decimalreading(s[i], decimal);
    return text;
}

char DecimalGuess::ask() const
{
    // The first sample's own mark first.
    const char own = commas.count ? ',' : points.count ? '.' : commaboth.count ? ',' : '.';
    const char other = own == ',' ? '.' : ',';
    menulist list = newmenu("Decimal mark", question().c_str());
    pushmenus(list, answer(own).c_str(), answer(other).c_str(), "Cancel", static_cast<const char*>(nullptr));
    const int chosen = menu(list);
    freemenu(list);
    return chosen == 0 ? own : chosen == 1 ? other : 0;
}

char BHOpenFile::IsColumnOk(int32_t column)
{
    if (nbrlines < 2)
        return 1;
    int32_t numeric = 0;
    for (int32_t i = 1; i < nbrlines; ++i) {
        if (column >= lines[i].nbrcolumns)
            continue;
        // A quoted number ("1,234.5", as a program that quotes every value
        // writes it) is a number here as it is to the import wizard.
        const char* cell = lines[i].cells[column];
        if (*cell == '"') {
            const csvcell c = csvcellat(cell, cell + strlen(cell), columnseparator);
            numeric += c.begin < c.end && numericcell(c.begin, c.end);
        } else {
            numeric += IsCellNumericAndNotEmpty(cell);
        }
    }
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

void BHOpenFile::quotedcell(int32_t i, int32_t column)
{
    const OneLine& line = lines[i];
    // A header one cell short names the column after its cell's; nothing names the first.
    if (i == 0 && shortheader && column-- == 0) {
        output->append("\"\",");
        return;
    }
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

void BHOpenFile::valuecell(int32_t i, int32_t k)
{
    const char* cell = lines[i].cells[k];
    const size_t n = strlen(cell);
    if (n > 1000)
        return;
    // A quoted cell's text, inside the quotes it keeps.
    const bool quoted = *cell == '"';
    const csvcell c = quoted ? csvcellat(cell, cell + n, columnseparator) : csvcell{cell, cell + n};
    float v;
    switch (csvtablevalue(c.begin, c.end, decimalseparator, v, &simplified, othergroups)) {
    case csvkind::value:
        break;
    case csvkind::missing:
        // "NA", "-": as they were written, without blanks.
        Simplify(cell, n, decimalseparator, simplified);
        output->append(simplified.data(), simplified.size());
        return;
    case csvkind::unreadable: {
        // Missing, and told here in the readers' words: as it stands, "0.75"
        // in a table of decimal commas would read as a number.
        unreadable.addunreadable(1, CellText(i, 0), HeaderText(k));
        output->append("NA");
        return;
    }
    case csvkind::pastmark:
        unreadable.addpastmark(1, CellText(i, 0), HeaderText(k));
        output->append("NA");
        return;
    }
    if (quoted)
        output->append("\"");
    output->append(simplified.data(), simplified.size());
    if (quoted)
        output->append("\"");
}

bool BHOpenFile::openquote(int32_t i) const
{
    const OneLine& line = lines[i];
    const char* last = line.cells[line.nbrcolumns - 1];
    return i > 0 && *last == '"' && !csvcellat(last, last + strlen(last), columnseparator).closed;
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
        if (openquote(i)) {
            if (open.unclosed++ == 0)
                open.firstunclosed = "gene " + celltext(csvcellat(line.cells[0], line.cells[0] + strlen(line.cells[0]),
                                                                  columnseparator));
            continue;
        }
        for (int32_t k = 0; k < first; ++k)
            quotedcell(i, k);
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
                quotedcell(i, k);
            else {
                if (k < line.nbrcolumns)
                    valuecell(i, k);
                output->append(",");
            }
        }
        output->truncate(output->length() - 1);  // the last comma
        output->append("\n");
    }
    // No line end after the last row.
    output->truncate(output->length() - 1);
    if (unreadable.unreadable || unreadable.pastmark)
        cwritef(loglevel::warning, "%s", csvcountwarnings(unreadable, uint32_t(ExperimentColumns()), "").c_str());
    if (open.unclosed)
        cwritef(loglevel::warning, "%s", csvjoinwarnings(open).c_str());
    if (const std::string left = LeftOutColumns(); !left.empty())
        cwritef(loglevel::warning, "%s", left.c_str());
    if (shortheader)
        cwritef(loglevel::note, "%s", csvshortheadernote().c_str());
    if (!headerwarnings.empty())
        cwritef(loglevel::warning, "%s", headerwarnings.c_str());
    return 0;
}

std::string BHOpenFile::CellText(int32_t line, int32_t column) const
{
    const char* t = column >= 0 && column < lines[line].nbrcolumns ? lines[line].cells[column] : "";
    return celltext(csvcellat(t, t + strlen(t), columnseparator));
}

std::string BHOpenFile::HeaderText(int32_t column) const { return CellText(0, column - shortheader); }

csvheaderfit BHOpenFile::WeighHeader() const
{
    std::vector<std::string> header;
    for (int32_t k = 0; k < lines[0].nbrcolumns; ++k)
        header.push_back(CellText(0, k));
    csvheaderfit fit(std::move(header));
    for (int32_t i = 1; i < nbrlines; ++i) {
        if (openquote(i))
            continue;
        const auto classof = [this, i](size_t k) {
            const std::string cell = CellText(i, int32_t(k));
            return csvclasscell(cell.data(), cell.data() + cell.size());
        };
        if (!fit.add(size_t(lines[i].nbrcolumns), classof))
            break;
    }
    return fit;
}

std::string BHOpenFile::LeftOutColumns() const
{
    const auto blank = [](const std::string& cell) { return cell.find_first_not_of(' ') == std::string::npos; };
    std::string named;
    uint32_t count = 0;
    for (int32_t k = textcolumns(); k < maxcolumns; ++k) {
        if (columnok[k])
            continue;
        // A column without a name or anything in it (a separator ending every line) is no column to any reader.
        std::string name = HeaderText(k);
        if (blank(name))
            name.clear();
        bool empty = name.empty();
        for (int32_t i = 1; i < nbrlines && empty; ++i)
            empty = blank(CellText(i, k));
        if (empty)
            continue;
        ++count;
        named += (named.empty() ? "" : ", ") + (name.empty() ? "column " + std::to_string(k + 1) : name);
    }
    if (count == 0)
        return "";
    return "*** Warning : " +
           (count == 1 ? std::string("1 column was left out, fewer than a quarter of its cells being numbers: ")
                       : std::to_string(count) + " columns were left out, fewer than a quarter of their cells being "
                                                 "numbers: ") +
           named + ".\n";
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
