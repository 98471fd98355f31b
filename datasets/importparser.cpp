#include "datasets/importparser.h"

#include "engine/callbacks.h"
#include "engine/numbertext.h"
#include "engine/parallel.h"
#include "engine/report.h"
#include "model/data/clipboardtext.h"
#include "model/data/csvcells.h"
#include "model/data/datafilecheck.h"
#include "model/data/normaliser.h"
#include "model/data/tableruns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

namespace {

// The test of the experiments' values: a cell that the readers read as a
// value, by the one rule with the table's decimal mark and its grouping
// marks (csvtablevalue). The value into v.
bool cellvalue(const char* s, const char* e, char decimal, bool othergroups, float& v)
{
    return s < e && csvtablevalue(s, e, decimal, v, nullptr, othergroups) == csvkind::value;
}

// "-0", "-0.000", "-.0": a zero written with a sign.
bool signedzero(const std::string& v)
{
    if (v.size() < 2 || v[0] != '-')
        return false;
    bool digit = false;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i] == '0')
            digit = true;
        else if (v[i] != '.')
            return false;
    }
    return digit;
}

// The format's name of the description column, blanks around it and case aside.
bool calleddescription(const std::string& name)
{
    const size_t b = name.find_first_not_of(' ');
    const size_t e = name.find_last_not_of(' ');
    return b != std::string::npos && e - b + 1 == 11 && strncasecmp(name.c_str() + b, "description", 11) == 0;
}

// A cell written as a gene ID that is a number is: digits alone.
bool wholenumber(const char* s, const char* e)
{
    while (s < e && *s == ' ')
        ++s;
    while (e > s && e[-1] == ' ')
        --e;
    return s < e && std::all_of(s, e, [](char c) { return c >= '0' && c <= '9'; });
}

// A header's name of a column of gene IDs: none, or one such as "ID",
// "ID_REF", "EntrezID", "Gene", "Probe" (case, blanks and marks aside).
bool namesids(const std::string& name)
{
    std::string n;
    for (const char c : name)
        if (isalnum(static_cast<unsigned char>(c)))
            n += char(tolower(static_cast<unsigned char>(c)));
    static const char* const names[] = {"",       "id",         "ids",      "idref",  "entrez",     "entrezgene",
                                        "gene",   "genes",      "genename", "symbol", "genesymbol", "probe",
                                        "probes", "probeset",   "orf",      "locus",  "accession",  "name",
                                        "names",  "identifier", "rownames", "unnamed0"};
    if (std::find_if(std::begin(names), std::end(names), [&n](const char* x) { return n == x; }) != std::end(names))
        return true;
    // "EntrezID", "GeneID", "ProbeID", "Gene_ID", "ID_REF".
    return n.size() > 2 && (n.ends_with("id") || n.starts_with("idref"));
}

} // namespace

char ColumnBoxChar(int box, char other)
{
    static const char chars[] = {',', ' ', ';', '\t'};
    return box >= 0 && box < 4 ? chars[box] : other;
}

char TextBoxChar(int box, char other) { return box == 0 ? 0 : box == 1 ? '"' : other; }

ImportParser::ImportParser() = default;

ImportParser::~ImportParser() { free(text); }

void ImportParser::FreeText()
{
    lineinfo.clear();
    cellpool.reset();
    linetable.clear();
    filelines.clear();
    nbrlines = 0;
    free(text);
    text = nullptr;
    textlength = 0;
    source.clear();
}

void ImportParser::TakeText(char* t)
{
    FreeText();
    text = t;
    PrepareLines();
}

int ImportParser::ExtractDataFromClipboard()
{
    FreeText();
    long length = 0;
    char* t = readclipboardtext(&length);
    if (!t) {
        PrepareLines();
        return 1;
    }
    TakeText(t);
    return 0;
}

int ImportParser::ExtractDataFromFile(const char* path)
{
    std::string chosen = path ? path : "";
    if (!path) {
        std::vector<std::string> paths{"*.*"};
        if (!fname2readmul || !fname2readmul(paths, 0, "Load your data file") || paths.empty() || paths[0].empty())
            return 1;
        chosen = paths[0];
    }
    FILE* f = fopen(chosen.c_str(), "rb");
    if (!f) {
        message(0, "Could not open %s for reading", chosen.c_str());
        return 2;
    }
    // One read of the file's size; a file that grows meanwhile is read on.
    fseek(f, 0, SEEK_END);
    const long known = ftell(f);
    fseek(f, 0, SEEK_SET);
    size_t capacity = known > 0 ? size_t(known) + 1 : size_t(1) << 20, size = 0;
    char* t = static_cast<char*>(malloc(capacity + 1));
    for (; t;) {
        size += fread(t + size, 1, capacity - size, f);
        if (size < capacity)
            break;
        capacity *= 2;
        char* grown = static_cast<char*>(realloc(t, capacity + 1));
        if (!grown)
            free(t);
        t = grown;
    }
    const bool failed = ferror(f) != 0;
    fclose(f);
    if (!t || failed) {
        free(t);
        message(0, t ? "Could not open %s for reading" : "Out of memory.", chosen.c_str());
        return 2;
    }
    // Cut short by a stopped rewrite, or UTF-16: refused as every reader refuses it.
    if (const std::string why = datafilerefusal(chosen, t, size); !why.empty()) {
        free(t);
        message(0, "%s", why.c_str());
        return 2;
    }
    if (const std::string told = datafilewarning(chosen); !told.empty())
        cwritef(loglevel::warning, "%s", told.c_str());
    // A Ctrl-Z at the very end is an old DOS end mark, no text.
    if (size > 0 && t[size - 1] == '\x1a')
        --size;
    // The text is a C string: a byte 0 inside would end it there. A Ctrl-Z,
    // which no value reads, stands for it: a blank in a name (CellText).
    std::replace(t, t + size, '\0', '\x1a');
    t[size] = 0;
    TakeText(t);
    return 0;
}

int ImportParser::PrepareLines()
{
    linetable.clear();
    filelines.clear();
    lineinfo.clear();
    cellpool.reset();
    nbrlines = 0;
    lineendcount = 0;
    widest = 0;
    firstcol = lastcol = firstline = lastline = -1;
    guessedblock.fill(-1);
    guessedidcol = guesseddesccol = -1;
    namecol = desccol = -1;
    if (!text) {
        nextenabled = 0;
        LinesChanged();
        return 1;
    }
    const size_t length = strlen(text);
    // Counted over the known length so that the loop vectorises.
    size_t tabs = 0, commas = 0;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length; ++i) {
        tabs += u[i] == '\t';
        commas += u[i] == ',';
    }
    const char guessed = commas > tabs ? ',' : '\t';
    // The text as loaded, for cutting its lines again with the delimiters chosen.
    source.assign(text, length);
    SplitLines(guessed, textdelimiter);
    nextenabled = nbrlines >= 1;
    if (guessed == ',')
        columndelimiter = ',', columnbox = 0;
    else
        columndelimiter = '\t', columnbox = 3;
    LinesChanged();
    return 0;
}

void ImportParser::SplitLines(char sep, char quote)
{
    linetable.clear();
    linesep = sep, linequote = quote;
    size_t length = source.size();
    // Lines of whole cells: a line break inside a quoted cell is a blank,
    // which the file's own line numbers below still count.
    std::vector<size_t> quotedbreaks;
    char* const joined =
        quote ? joinquotedlines(text, text + length, sep, quote, nullptr, &quotedbreaks) : text + length;
    *joined = 0;
    length = textlength = size_t(joined - text);
    const unsigned char* u = reinterpret_cast<const unsigned char*>(text);
    size_t ends = 0;
    for (size_t i = 0; i < length; ++i)
        ends += (u[i] == '\r') | (u[i] == '\n');
    lineendcount = int(ends);
    linetable.reserve(ends + 1);
    char* const end = text + length;
    // The next CR and the next LF, each searched for once over the text.
    const auto next = [end](char* from, char c) {
        char* at = static_cast<char*>(memchr(from, c, size_t(end - from)));
        return at ? at : end;
    };
    // The file's own line numbers, empty lines counted and so are the line
    // breaks a quoted cell holds.
    filelines.clear();
    filelines.reserve(ends + 1);
    int fileline = 1;
    // Past the line break at p: CR LF, LF or CR.
    const auto pastbreak = [end, &fileline](char*& p) {
        p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
        ++fileline;
    };
    size_t quoted = 0;
    char* cr = nullptr;
    char* lf = nullptr;
    for (char* p = text; p < end;) {
        while (p < end && (*p == '\r' || *p == '\n'))
            pastbreak(p);
        if (p == end)
            break;
        char* const start = p;
        if (!cr || cr < p)
            cr = next(p, '\r');
        if (!lf || lf < p)
            lf = next(p, '\n');
        p = std::min(cr, lf);
        // A line of blanks (or of a file's NULs) is empty too, as every reader has it.
        if (!csvblankline(start, p)) {
            linetable.push_back(start);
            filelines.push_back(fileline);
        }
        for (; quoted < quotedbreaks.size() && quotedbreaks[quoted] < size_t(p - text); ++quoted)
            ++fileline;
        if (p < end) {
            char* const lineend = p;
            pastbreak(p);
            *lineend = 0;
        }
    }
    nbrlines = int(linetable.size());
}

int ImportParser::ExtractCellsInfo(char c, char q, const char*)
{
    columndelimiter = c;
    textdelimiter = q;
    chosenseparator = 0;
    // Quoted line ends are joined by the delimiters the cells are cut with:
    // a quote opens a cell only at a cell's start under them.
    const auto holds = [this](char ch) { return ch && memchr(source.data(), ch, source.size()); };
    if (text && (c != linesep || q != linequote) && (holds(q) || holds(linequote))) {
        memcpy(text, source.data(), source.size() + 1);
        SplitLines(c, q);
        LinesChanged();
    }
    firstcol = lastcol = firstline = lastline = -1;
    guessedblock.fill(-1);
    namecol = desccol = -1;
    nextenabled = 0;
    widest = 0;
    lineinfo.assign(size_t(nbrlines), LineInfo());
    // Each line's cells, counted then written in parallel: a line's cells
    // depend on that line alone, so the split cannot change them.
    std::vector<size_t> offsets(size_t(nbrlines) + 1, 0);
    // The shared cell rule, with the chosen delimiters; without a text
    // delimiter no cell is quoted.
    auto walk = [c, q](const char* p, auto&& cell) {
        const char* const end = p + strlen(p);
        int cells = 0;
        for (;;) {
            const csvcell x = csvcellat(p, end, c, q ? q : '\0');
            cell(x);
            ++cells;
            if (!x.next)
                return cells;
            p = x.next;
        }
    };
    parallelparts(size_t(nbrlines), 512, [&](size_t from, size_t to, size_t) {
        for (size_t i = from; i < to; ++i)
            offsets[i + 1] = size_t(walk(linetable[i], [](const csvcell&) {}));
    });
    for (size_t i = 0; i < size_t(nbrlines); ++i)
        offsets[i + 1] += offsets[i];
    // Left uninitialised: every entry used is written below.
    cellpool.reset(new (std::nothrow) const char*[2 * offsets.back() + 1]);
    if (!cellpool) {
        message(0, "Out of memory.");
        lineinfo.clear();
        nbrlines = 0;
        CellsChanged();
        return 0;
    }
    const char** pool = cellpool.get();
    parallelparts(size_t(nbrlines), 512, [&](size_t from, size_t to, size_t) {
        for (size_t i = from; i < to; ++i) {
            const char** at = pool + 2 * offsets[i];
            LineInfo& l = lineinfo[i];
            l.starts = at;
            l.ends = at + 1;
            // Only a line's last cell can be a quote never closed: it runs to the line's end.
            bool open = false;
            l.cellcount = walk(linetable[i], [&at, &open, q](const csvcell& x) {
                open = !x.closed;
                const char* s = x.begin;
                const char* e = x.end;
                // An unquoted cell loses a text delimiter at its end.
                if (q && !x.quoted && e > s && e[-1] == q)
                    --e;
                *at++ = s;
                *at++ = e;
            });
            l.openquote = open;
        }
    });
    for (const LineInfo& l : lineinfo)
        widest = std::max(widest, l.cellcount);
    nextenabled = widest > 2 && nbrlines > 2;
    CellsChanged();
    return 0;
}

int ImportParser::SelectColumnBox(int box)
{
    const char c = ColumnBoxChar(box, othercolumn);
    columnbox = box;
    if (c == columndelimiter)
        return 0;
    ExtractCellsInfo(c, textdelimiter);
    return 1;
}

int ImportParser::SelectTextBox(int box)
{
    const char q = TextBoxChar(box, othertext);
    textbox = box;
    if (q == textdelimiter)
        return 0;
    ExtractCellsInfo(columndelimiter, q);
    return 1;
}

// Starts and ends alternate in the pool: cell k of a line is at 2k.
void ImportParser::GetCellString(int cell, int line, BHString* out) const
{
    if (line < 0 || line >= int(lineinfo.size()) || cell < 0 || cell >= lineinfo[size_t(line)].cellcount)
        return;
    const LineInfo& l = lineinfo[size_t(line)];
    std::string text;
    CellText(line, l.starts[2 * cell], l.ends[2 * cell], text);
    out->append(text.data(), text.size());
}

// A quoted cell starts just after its text delimiter; its doubled delimiters
// stand for one.
void ImportParser::CellText(int line, const char* s, const char* e, std::string& out) const
{
    const char q = textdelimiter;
    const size_t from = out.size();
    if (q && s > linetable[size_t(line)] && s[-1] == q && memchr(s, q, size_t(e - s)))
        appendcelltext(out, csvcell{s, e, nullptr, true, true, true}, q);
    else
        out.append(s, size_t(e - s));
    // A NUL of the file (see ExtractDataFromFile) reads as a blank in a text.
    if (memchr(out.data() + from, '\x1a', out.size() - from))
        std::replace(out.begin() + std::ptrdiff_t(from), out.end(), '\x1a', ' ');
}

const char* ImportParser::GetCellStart(int cell, int line) const
{
    if (line < 0 || line >= int(lineinfo.size()) || cell < 0 || cell >= lineinfo[size_t(line)].cellcount)
        return nullptr;
    const LineInfo& l = lineinfo[size_t(line)];
    return l.starts[2 * cell] < l.ends[2 * cell] ? l.starts[2 * cell] : nullptr;
}

const char* ImportParser::ValueEnd(const char* start) const
{
    const char* p = start;
    while (*p && *p != columndelimiter)
        ++p;
    return p;
}

int ImportParser::CountColValidGenes(int cell, int from, int to) const
{
    int n = 0;
    for (int i = std::max(from, 0); i < to && i < nbrlines; ++i) {
        const LineInfo& l = lineinfo[size_t(i)];
        n += cell >= 0 && cell < l.cellcount && guessnumber(l.starts[2 * cell], l.ends[2 * cell], guessmark);
    }
    return n;
}

int ImportParser::CountLineValidGenes(int line, int from, int to) const
{
    if (line < 0 || line >= nbrlines)
        return 0;
    const LineInfo& l = lineinfo[size_t(line)];
    int n = 0;
    for (int k = std::max(from, 0); k < to && k < l.cellcount; ++k)
        n += guessnumber(l.starts[2 * k], l.ends[2 * k], guessmark);
    return n;
}

int ImportParser::AutoGuess()
{
    const auto fail = [this] {
        message(0, "Unable to locate numerical part");
        firstcol = lastcol = firstline = lastline = -1;
        return 0;
    };
    if (nbrlines == 0 || int(lineinfo.size()) != nbrlines)
        return fail();
    // The runs of lines with equal cell counts (tableruns), as the clipboard
    // import finds them too.
    struct runlines {
        const std::vector<LineInfo>& l;
        int cells(int i) const { return l[size_t(i)].cellcount; }
        bool open(int i) const { return l[size_t(i)].openquote; }
        runcell kind(int i, int k) const { return guesscell(l[size_t(i)].starts[2 * k], l[size_t(i)].ends[2 * k]); }
    };
    const std::vector<tablerun> runs = tableruns(runlines{lineinfo}, nbrlines);
    for (size_t g = 0; g < runs.size(); ++g)
        for (int i = runs[g].first; i <= runs[g].last; ++i)
            lineinfo[size_t(i)].group = int(g);
    const int best = heaviestrun(runs);
    if (best < 0)
        return fail();
    const int groupfirst = runs[size_t(best)].first;
    const int grouplast = runs[size_t(best)].last;
    // Numbers are taken with the decimal mark the group's cells give; a comma
    // where one may be decimal.
    guessmark = GuessOver(groupfirst, grouplast, 0, widest, true).likely();
    firstline = groupfirst, lastline = grouplast;
    // Columns at the edges in which a quarter or fewer of the cells are numbers are left out.
    const auto numeric = [&](int col) {
        return CountColValidGenes(col - 1, groupfirst, grouplast) > (grouplast - groupfirst) / 4;
    };
    const auto trimcolumns = [&](int from) {
        firstcol = from, lastcol = widest;
        while (firstcol <= lastcol && !numeric(firstcol))
            ++firstcol;
        while (lastcol >= firstcol && !numeric(lastcol))
            --lastcol;
    };
    // So are the lines at the edges with a quarter or fewer numbers in the block's columns.
    const auto trimlines = [&] {
        firstline = groupfirst, lastline = grouplast;
        if (lastcol - firstcol <= 0)
            return;
        const auto few = [&](int line) {
            return CountLineValidGenes(line, firstcol - 1, lastcol) <= (lastcol - firstcol) / 4;
        };
        while (firstline <= lastline && few(firstline))
            ++firstline;
        while (lastline >= firstline && few(lastline))
            --lastline;
    };
    trimcolumns(1);
    trimlines();
    // A first column of numbers may be the genes' IDs (Entrez IDs, GEO's
    // numeric ID_REF): then it is the gene column, and a second column of
    // numbers the header calls "Description" the descriptions.
    guessedidcol = guesseddesccol = -1;
    if (firstcol == 1 && lastcol > 1 && lastline > firstline && IdColumnFirst()) {
        guessedidcol = 1;
        trimcolumns(2);
        trimlines();
    }
    std::string name;
    if (firstcol == 2 && lastcol > 2 && lastline > firstline && NameAbove(1, name) && calleddescription(name)) {
        guesseddesccol = 2;
        trimcolumns(3);
        trimlines();
    }
    if (lastcol - firstcol <= 0 || lastline - firstline <= 0)
        return fail();
    guessedblock = {firstcol, lastcol, firstline, lastline};
    guessedfirst = groupfirst, guessedlast = grouplast;
    return 1;
}

bool ImportParser::NameAbove(int cell, std::string& name) const
{
    if (firstline < 1)
        return false;
    const csvheaderfit fit = WeighHeaderRow(firstline - 1, firstline);
    const int k = cell - int(fit.shortheader());
    name.clear();
    if (k >= 0 && k < int(fit.header.size()))
        name = fit.header[size_t(k)];
    return true;
}

bool ImportParser::IdColumnFirst()
{
    // The column's cells: distinct, each a whole number or a text (no
    // decimal, sign or missing mark), one number at least.
    std::unordered_set<std::string_view> seen;
    int empty = 0, whole = 0;
    for (int i = firstline; i <= lastline; ++i) {
        const LineInfo& l = lineinfo[size_t(i)];
        const char* s = l.starts[0];
        const char* e = l.ends[0];
        switch (guesscell(s, e)) {
        case runcell::empty:
            if (s < e && !csvblankline(s, e))
                return false;  // a missing mark: a value missing
            ++empty;
            continue;
        case runcell::number:
            if (!wholenumber(s, e))
                return false;
            ++whole;
            break;
        case runcell::text:
            break;
        }
        if (!seen.insert(std::string_view(s, size_t(e - s))).second)
            return false;
    }
    if (whole == 0)
        return false;
    // The header's word: no name (R's row names, pandas' unnamed index) or an ID's name.
    std::string name;
    const bool header = NameAbove(0, name);
    if (header && namesids(name))
        return true;
    // Else the values beside it: most of their numbers not whole, and it has one in every line.
    int numbers = 0, wholes = 0;
    for (int i = firstline; i <= lastline; ++i) {
        const LineInfo& l = lineinfo[size_t(i)];
        for (int k = 1; k < lastcol && k < l.cellcount; ++k) {
            const char* s = l.starts[2 * k];
            const char* e = l.ends[2 * k];
            if (guessnumber(s, e, guessmark)) {
                ++numbers;
                wholes += wholenumber(s, e);
            }
        }
    }
    if (empty == 0 && wholes * 2 < numbers)
        return true;
    // Whole numbers as the values are: the user tells.
    std::string shown;
    for (int i = firstline; i <= lastline && i < firstline + 3; ++i) {
        const LineInfo& l = lineinfo[size_t(i)];
        shown.append(l.starts[0], l.ends[0]).append(", ");
    }
    const std::string question = "Column 1" + (header && !name.empty() ? " (\"" + name + "\")" : std::string()) +
                                 " holds a different whole number in every line (" + shown +
                                 "...), as gene IDs do; so may an experiment's values. Which is it?";
    menulist list = newmenu("Auto guess", question.c_str());
    pushmenus(list, "The gene IDs (the gene name column)", "An experiment", static_cast<const char*>(nullptr));
    const int chosen = menu(list);
    freemenu(list);
    return chosen != 1;
}

void ImportParser::ResetHeaders()
{
    for (LineInfo& l : lineinfo)
        l.header = 0;
}

void ImportParser::CheckHeaders(char withmessage)
{
    if (firstline < 0)
        return;
    for (int i = firstline; i <= lastline && i < int(lineinfo.size()); ++i)
        if (lineinfo[size_t(i)].header) {
            lineinfo[size_t(i)].header = 0;
            if (withmessage)
                message(0, "The experiment header row should not overlap the numerical part of your data.");
        }
}

int ImportParser::HeaderCount() const
{
    int n = 0;
    for (const LineInfo& l : lineinfo)
        n += l.header;
    return n;
}

void ImportParser::AllocateExperiments()
{
    nbrexperiments = firstcol >= 1 && lastcol >= firstcol ? lastcol - firstcol + 1 : 0;
    experiments.assign(size_t(nbrexperiments), ExperimentInfo());
}

void ImportParser::DesallocateExperiments()
{
    experiments.clear();
    nbrexperiments = 0;
}

bool ImportParser::PrepareExperiments()
{
    AllocateExperiments();
    const std::vector<int> headers = HeaderRows();
    const std::vector<int> shifts = HeaderShifts(headers);
    for (int k = 0; k < nbrexperiments; ++k) {
        ExperimentInfo& x = experiments[size_t(k)];
        if (!headers.empty()) {
            x.name = HeaderName(firstcol - 1 + k, headers, shifts);
        } else {
            x.name = "Untitled experiment " + std::to_string(k + 1);
        }
    }
    // The values are counted as the output will write them: with the
    // decimal mark the block's cells give, or the one the user chose for a
    // table that cannot tell; nothing is counted before that choice.
    for (ExperimentInfo& x : experiments)
        x.enabled = 1;
    if (!DecideMark()) {
        for (ExperimentInfo& x : experiments)
            x.enabled = 0;
        countedseparator = 0;
        nextenabled = 0;
        return false;
    }
    CountValues();
    // A column of numbers the mark cannot read stays, its cells missing and
    // counted; only one without any number is no experiment.
    for (ExperimentInfo& x : experiments)
        x.hasdata = x.enabled = x.validcount > 0 || x.numbers > 0;
    nextenabled = CountValidExperiments() >= 2;
    return true;
}

csvheaderfit ImportParser::WeighHeaderRow(int line, int from) const
{
    std::vector<std::string> header;
    if (line < 0 || line >= int(lineinfo.size()) || firstline < 0)
        return csvheaderfit(header);
    const LineInfo& h = lineinfo[size_t(line)];
    for (int k = 0; k < h.cellcount; ++k)
        CellText(line, h.starts[2 * k], h.ends[2 * k], header.emplace_back());
    csvheaderfit fit(std::move(header));
    // The gene lines from the first below the header rows, as every reader weighs them.
    for (int i = std::max(from, 0); i <= lastline && i < int(lineinfo.size()); ++i) {
        const LineInfo& l = lineinfo[size_t(i)];
        if (l.openquote || csvblankline(l.starts[0], l.ends[0]) || *linetable[size_t(i)] == ';')
            continue;
        const auto classof = [&l](size_t k) { return csvclasscell(l.starts[2 * k], l.ends[2 * k]); };
        if (!fit.add(size_t(l.cellcount), classof))
            break;
    }
    return fit;
}

bool ImportParser::DecideMark()
{
    const DecimalGuess guess = DecideDecimalSeparator();
    const DecimalGuess::decision d = guess.decide([&] {
        if (!chosenseparator)
            chosenseparator = AskDecimalSeparator(guess);
        return chosenseparator;
    });
    if (d.cancelled)
        return false;
    decimalseparator = d.mark;
    marktold = d.told;
    othergroups = d.othergroups;
    return true;
}

char ImportParser::AskDecimalSeparator(const DecimalGuess& guess) { return guess.ask(); }

void ImportParser::CountValues()
{
    countedseparator = decimalseparator;
    for (ExperimentInfo& x : experiments)
        x.validcount = x.unreadable = x.pastmark = x.numbers = 0, x.firstunreadable = x.firstpastmark = -1;
    const int columns = nbrexperiments;
    const int last = std::min(lastline, int(lineinfo.size()) - 1);
    if (columns == 0 || firstline < 0 || last < firstline)
        return;
    // Each part counts its own lines; the parts are added in line order.
    struct part {
        std::vector<int> valid, unreadable, first, pastmark, firstpast, numbers;
    };
    const size_t lines = size_t(last - firstline + 1);
    constexpr size_t grain = 1024;
    std::vector<part> parts(partcount(lines, grain));
    parallelparts(lines, grain, [&](size_t from, size_t to, size_t p) {
        part& c = parts[p];
        c = part{std::vector<int>(size_t(columns)), std::vector<int>(size_t(columns)),
                 std::vector<int>(size_t(columns), -1), std::vector<int>(size_t(columns)),
                 std::vector<int>(size_t(columns), -1), std::vector<int>(size_t(columns))};
        for (size_t at = from; at < to; ++at) {
            const int i = firstline + int(at);
            const LineInfo& l = lineinfo[size_t(i)];
            if (l.openquote)
                continue;
            const int end = std::min(l.cellcount, lastcol) - (firstcol - 1);
            for (int k = 0; k < end; ++k) {
                const int cell = firstcol - 1 + k;
                const char* s = l.starts[2 * cell];
                const char* e = l.ends[2 * cell];
                if (s >= e)
                    continue;
                float v;
                const csvkind kind = csvtablevalue(s, e, decimalseparator, v, nullptr, othergroups);
                c.valid[size_t(k)] += kind == csvkind::value;
                if (kind == csvkind::unreadable && c.unreadable[size_t(k)]++ == 0)
                    c.first[size_t(k)] = i;
                else if (kind == csvkind::pastmark && c.pastmark[size_t(k)]++ == 0)
                    c.firstpast[size_t(k)] = i;
                c.numbers[size_t(k)] += *s == '-' || *s == '.' || (*s >= '0' && *s <= '9');
            }
        }
    });
    for (const part& c : parts)
        for (int k = 0; k < columns; ++k) {
            ExperimentInfo& x = experiments[size_t(k)];
            x.validcount += c.valid[size_t(k)];
            x.unreadable += c.unreadable[size_t(k)];
            x.numbers += c.numbers[size_t(k)];
            if (c.first[size_t(k)] >= 0 && (x.firstunreadable < 0 || c.first[size_t(k)] < x.firstunreadable))
                x.firstunreadable = c.first[size_t(k)];
            x.pastmark += c.pastmark[size_t(k)];
            if (c.firstpast[size_t(k)] >= 0 && (x.firstpastmark < 0 || c.firstpast[size_t(k)] < x.firstpastmark))
                x.firstpastmark = c.firstpast[size_t(k)];
        }
}

std::string ImportParser::ValueWarnings() const
{
    csvreadcounts counts;
    int enabled = 0;
    for (const ExperimentInfo& x : experiments) {
        enabled += x.enabled != 0;
        counts.unreadable += x.enabled ? uint32_t(x.unreadable) : 0;
        counts.pastmark += x.enabled ? uint32_t(x.pastmark) : 0;
    }
    // The first cell of a kind, in line order, named as the output names its gene and experiment.
    const auto firstof = [this](int ExperimentInfo::*line) {
        int first = -1, firstk = -1;
        for (int k = 0; k < nbrexperiments; ++k) {
            const ExperimentInfo& x = experiments[size_t(k)];
            if (x.enabled && x.*line >= 0 && (first < 0 || x.*line < first))
                first = x.*line, firstk = k;
        }
        if (first < 0)
            return std::string();
        int rank = 0;
        for (int k = 0; k <= firstk; ++k)
            rank += experiments[size_t(k)].enabled != 0;
        const std::string& name = experiments[size_t(firstk)].name;
        return "gene " + GeneName(first) + ", experiment " +
               (name.empty() ? "Untitled experiment " + std::to_string(rank) : name);
    };
    counts.firstunreadable = firstof(&ExperimentInfo::firstunreadable);
    counts.firstpastmark = firstof(&ExperimentInfo::firstpastmark);
    // Lines whose quote is never closed are left out, as every reader leaves them out.
    csvjoins open;
    for (int i = std::max(firstline, 0); i <= lastline && i < int(lineinfo.size()); ++i)
        if (lineinfo[size_t(i)].openquote && open.unclosed++ == 0)
            open.firstunclosed = "gene " + GeneName(i);
    // Which reading of the header was taken where it was in doubt, shown before anything is written.
    std::string readings;
    for (const csvheaderfit& fit : HeaderFits(HeaderRows()))
        readings += fit.blanklastnote() + fit.warnings(false);
    return readings + csvcountwarnings(counts, uint32_t(enabled), "") + csvjoinwarnings(open) + LeftOutLines() +
           TrimmedAtTheEdges() + csvwidewarning(uint32_t(enabled));
}

namespace {

// Lines [from, to) of two ranges by the file's own line numbers ("2, 3052-3053"); their count into count.
std::string linelist(const ImportParser& p, std::pair<int, int> a, std::pair<int, int> b, int& count)
{
    std::string which;
    count = 0;
    for (const auto& [from, to] : {a, b})
        if (from < to) {
            which += (which.empty() ? "" : ", ") + std::to_string(p.FileLine(from)) +
                     (from + 1 < to ? "-" + std::to_string(p.FileLine(to - 1)) : "");
            count += to - from;
        }
    return which;
}

// What Auto guess trims off its block, and why, in the singular or the plural.
std::string trimmedsentence(int count, const char* what)
{
    return "*** Warning : " + std::to_string(count) + " " + what +
           (count == 1 ? " at the edge of the block was left out, a quarter or fewer of its cells being numbers"
                       : "s at the edges of the block were left out, a quarter or fewer of their cells being numbers");
}

} // namespace

std::vector<int> ImportParser::HeaderRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < nbrlines; ++i)
        if (lineinfo[size_t(i)].header)
            rows.push_back(i);
    return rows;
}

std::vector<csvheaderfit> ImportParser::HeaderFits(const std::vector<int>& rows) const
{
    std::vector<csvheaderfit> fits;
    for (const int h : rows)
        fits.push_back(WeighHeaderRow(h, rows.back() + 1));
    return fits;
}

std::vector<int> ImportParser::HeaderShifts(const std::vector<int>& rows) const
{
    std::vector<int> shifts;
    for (const csvheaderfit& fit : HeaderFits(rows))
        shifts.push_back(fit.shortheader());
    return shifts;
}

std::string ImportParser::HeaderName(int cell, const std::vector<int>& rows, const std::vector<int>& shifts) const
{
    BHString name;
    for (size_t h = 0; h < rows.size(); ++h) {
        if (h)
            name.append("|");
        GetCellString(cell - shifts[h], rows[h], &name);
    }
    return name.length() > 0 ? name.getText() : "";
}

bool ImportParser::BlockGuessed() const
{
    return firstline >= 0 && guessedblock == std::array<int, 4>{firstcol, lastcol, firstline, lastline};
}

std::pair<int, int> ImportParser::BlockRun() const
{
    if (BlockGuessed())
        return {guessedfirst, guessedlast};
    return {firstline, lastline};
}

std::string ImportParser::LeftOutLines() const
{
    if (firstline < 0)
        return "";
    const std::vector<int> rows = HeaderRows();
    const int below = rows.empty() ? 0 : rows.back() + 1;
    // The lines Auto guess trimmed off its run are told with theirs (TrimmedAtTheEdges).
    const auto [first, last] = BlockRun();
    int count = 0;
    const std::string which = linelist(*this, {below, first}, {std::max(below, last + 1), nbrlines}, count);
    if (count == 0)
        return "";
    return "*** Warning : " + std::to_string(count) +
           (count == 1 ? " line below the header is not in the block of numbers and was left out (line "
                       : " lines below the header are not in the block of numbers and were left out (lines ") +
           which + ").\n";
}

std::string ImportParser::TrimmedAtTheEdges() const
{
    if (!BlockGuessed())
        return "";
    const int first = guessedfirst, last = guessedlast;
    const std::vector<int> rows = HeaderRows();
    const std::vector<int> shifts = HeaderShifts(rows);
    std::string told;
    // Columns: named as the header rows name them, as the grid numbers them without a name.
    std::string named, taken;
    int columns = 0, takencolumns = 0;
    // A run's first line holds its every cell: the columns beyond are empty on its lines.
    const int runwidth = lineinfo[size_t(first)].cellcount;
    for (int c = 1; c <= widest; ++c) {
        if ((c >= firstcol && c <= lastcol) || c == namecol || c == desccol)
            continue;
        std::string name = HeaderName(c - 1, rows, shifts);
        bool blank = name.find_first_not_of(" |") == std::string::npos;
        for (int i = first; i <= last && blank && c <= runwidth; ++i) {
            const LineInfo& l = lineinfo[size_t(i)];
            blank = c > l.cellcount || std::all_of(l.starts[2 * (c - 1)], l.ends[2 * (c - 1)],
                                                   [](char ch) { return ch == ' '; });
        }
        if (blank)
            continue;
        if (name.find_first_not_of(" |") == std::string::npos)
            name = "column " + std::to_string(c);
        // A column of numbers taken for the IDs or the descriptions, then chosen as neither.
        const bool idsordescriptions = c == guessedidcol || c == guesseddesccol;
        ++(idsordescriptions ? takencolumns : columns);
        std::string& list = idsordescriptions ? taken : named;
        list += (list.empty() ? "" : ", ") + name;
    }
    if (columns > 0)
        told += trimmedsentence(columns, "column") + ": " + named + ".\n";
    if (takencolumns > 0)
        told += "*** Warning : " + std::to_string(takencolumns) +
                (takencolumns == 1 ? " column that Auto guess took for the gene IDs or the descriptions was left out: "
                                   : " columns that Auto guess took for the gene IDs and the descriptions were left "
                                     "out: ") +
                taken + ".\n";
    const int below = rows.empty() ? 0 : rows.back() + 1;
    int lines = 0;
    const std::string which =
        linelist(*this, {std::max(below, first), firstline}, {std::max(below, lastline + 1), last + 1}, lines);
    if (lines > 0)
        told += trimmedsentence(lines, "line") + (lines == 1 ? " (line " : " (lines ") + which + ").\n";
    return told;
}

std::string ImportParser::LeftOutExperiments() const
{
    std::string named;
    int count = 0;
    for (int k = 0; k < nbrexperiments; ++k) {
        const ExperimentInfo& x = experiments[size_t(k)];
        if (x.enabled)
            continue;
        ++count;
        named += (named.empty() ? "" : ", ") +
                 (x.name.empty() ? "Untitled experiment " + std::to_string(k + 1) : x.name) +
                 (x.hasdata ? " (unticked)" : " (no cell holds a number)");
    }
    if (count == 0)
        return "";
    return "*** Warning : " + std::to_string(count) +
           (count == 1 ? " experiment of the block was left out: " : " experiments of the block were left out: ") + named +
           ".\n";
}

std::string ImportParser::GeneName(int line) const
{
    std::string gene = "Gene " + std::to_string(line - firstline + 1);
    if (namecol >= 1) {
        const LineInfo& l = lineinfo[size_t(line)];
        gene.clear();
        if (namecol - 1 < l.cellcount)
            CellText(line, l.starts[2 * (namecol - 1)], l.ends[2 * (namecol - 1)], gene);
    }
    return gene;
}

int ImportParser::CountValidExperiments() const
{
    int n = 0;
    for (const ExperimentInfo& x : experiments)
        n += x.enabled != 0;
    return n;
}

int ImportParser::IsDecimalSeparatorGuessPossible(const char* cell)
{
    const char d = BHOpenFile::IsDecimalSeparatorGuessPossible(cell);
    if (!d)
        return 0;
    decimalseparator = d;
    return 1;
}

DecimalGuess ImportParser::GuessOver(int from, int to, int firstcell, int endcell, bool commas) const
{
    to = std::min(to, int(lineinfo.size()) - 1);
    if (from < 0 || to < from)
        return {};
    // Each part weighs its own lines; the parts are merged in line order.
    const size_t lines = size_t(to - from + 1);
    constexpr size_t grain = 1024;
    std::vector<DecimalGuess> parts(partcount(lines, grain));
    parallelparts(lines, grain, [&](size_t begin, size_t end, size_t p) {
        DecimalGuess part;
        for (size_t at = begin; at < end; ++at) {
            const LineInfo& l = lineinfo[size_t(from) + at];
            if (l.openquote)
                continue;
            // Each cell by its own bounds: a quoted "1,5" is one cell.
            for (int cell = firstcell; cell < endcell && cell < l.cellcount; ++cell) {
                const char* s = l.starts[2 * cell];
                const char* e = l.ends[2 * cell];
                if (!commas || memchr(s, ',', size_t(e - s)))
                    part.add(s, e);
            }
        }
        parts[p] = std::move(part);
    });
    DecimalGuess guess;
    for (const DecimalGuess& part : parts)
        guess.merge(part);
    return guess;
}

DecimalGuess ImportParser::DecideDecimalSeparator() const
{
    if (firstcol < 1 || lastcol < firstcol)
        return {};
    return GuessOver(firstline, lastline, firstcol - 1, lastcol);
}

bool ImportParser::GuessDecimalSeparator()
{
    // The mark decided or answered when the experiments were prepared is the
    // output's: leaving experiments out afterwards changes no value's reading.
    if (!countedseparator && !DecideMark())
        return false;
    if (marktold)
        cwritef(loglevel::note, "Decimal separator %c\n", decimalseparator);
    else
        cwritef(loglevel::warning, "Unable to guess decimal separator assuming '.'\n");
    return true;
}

// A text in double quotes, its quotes doubled.
void ImportParser::QuotedText(BHString* out, const char* s, const char* e) const
{
    std::string cell;
    appendquotedcell(cell, std::string_view(s, size_t(e - s)));
    out->append(cell.data(), cell.size());
}

void ImportParser::CellQuoted(BHString* out, int line, const char* s, const char* e) const
{
    std::string text;
    CellText(line, s, e, text);
    QuotedText(out, text.data(), text.data() + text.size());
}

void ImportParser::AppendValue(std::string& out, const char* start, const char* end, char d)
{
    out.push_back(d);
    if (!start || start >= end)
        return;
    // Most values need no rewriting: digits, '.', signs and exponents. Any
    // other text without a grouping mark reads as it stands, as it did here.
    bool rewrite = decimalseparator != '.' || *start == '-' || end - start > 1000;
    for (const char* p = start; p < end; ++p)
        rewrite |= rewritten[static_cast<unsigned char>(*p)];
    if (!rewrite) {
        out.append(start, size_t(end - start));
        return;
    }
    float v;
    switch (csvtablevalue(start, end, decimalseparator, v, &simplified, othergroups)) {
    case csvkind::value:
        break;
    case csvkind::missing:
        // "NA", "-": as they were written, without blanks.
        BHOpenFile::Simplify(start, size_t(end - start), decimalseparator, simplified);
        break;
    case csvkind::unreadable:
    case csvkind::pastmark:
        // As it stands, one cell that no reader reads as a value either; one
        // that held a NUL (a Ctrl-Z here) is written missing, not as a
        // control character, and so is one that as it stands would read as a
        // number ("0.75" in a table of decimal commas).
        if (memchr(start, '\x1a', size_t(end - start)) || csvvalue(start, end, v) == csvkind::value)
            out.append("NA");
        else
            appendcsvcell(out, std::string_view(start, size_t(end - start)), d);
        return;
    }
    // A zero is written without its sign, as the filter writes it, so that the
    // imported file does not depend on how the source wrote its zeros.
    const size_t skip = signedzero(simplified) ? 1 : 0;
    out.append(simplified, skip);
}

int ImportParser::GenerateResults(BHString* out, char d, bool pearsonify)
{
    if (!GuessDecimalSeparator())
        return 1;
    // Told as the readers tell it: what will not read as a value.
    if (decimalseparator != countedseparator)
        CountValues();
    if (const std::string warnings = ValueWarnings() + LeftOutExperiments(); !warnings.empty())
        cwritef(loglevel::warning, "%s", warnings.c_str());
    // The characters that send a value cell through the value rule (AppendValue).
    rewritten.fill(false);
    for (const char c : {',', ' ', '\'', '"', '\x1a', d})
        rewritten[static_cast<unsigned char>(c)] = true;
    // About the source's size: the text grows once instead of doubling its way there.
    out->reserve(textlength + size_t(BlockLines()) * 32);
    std::vector<int> cells;
    for (int k = 0; k < nbrexperiments; ++k)
        if (experiments[size_t(k)].enabled)
            cells.push_back(firstcol - 1 + k);
    const auto cellof = [this](int line, int cell, const char** s, const char** e) {
        const LineInfo& l = lineinfo[size_t(line)];
        if (cell < 0 || cell >= l.cellcount) {
            *s = *e = nullptr;
            return false;
        }
        *s = l.starts[2 * cell], *e = l.ends[2 * cell];
        return true;
    };

    // The header line; a header row one cell short of the block's lines
    // names the cell after its own's (nothing names the first).
    const std::vector<int> rows = HeaderRows();
    const std::vector<int> shifts = HeaderShifts(rows);
    BHString attributes;
    if (namecol >= 1)
        attributes.append(HeaderName(namecol - 1, rows, shifts).c_str());
    else
        for (size_t h = 0; h < rows.size(); ++h)
            attributes.appendf(h ? "|Attribute %zu" : "Attribute %zu", h + 1);
    if (std::find(shifts.begin(), shifts.end(), 1) != shifts.end())
        cwritef(loglevel::note, "%s", csvshortheadernote().c_str());
    if (rows.empty())
        attributes.append("Attribute 1");
    const char* a = attributes.getText() ? attributes.getText() : "";
    QuotedText(out, a, a + strlen(a));
    out->appendf("%c\"Description\"", d);
    int rank = 0;
    for (int k = 0; k < nbrexperiments; ++k) {
        const ExperimentInfo& x = experiments[size_t(k)];
        if (!x.enabled)
            continue;
        ++rank;
        out->append(&d, 1);
        if (x.name.empty()) {
            out->appendf("\"Untitled experiment %d\"", rank);
        } else {
            const char* n = x.name.c_str();
            QuotedText(out, n, n + x.name.size());
        }
    }
    out->append("\n");

    std::vector<float> values(cells.size());
    std::vector<char> present(cells.size());
    for (int i = firstline; i <= lastline; ++i) {
        if (lineinfo[size_t(i)].openquote)
            continue;
        const int n = i - firstline + 1;
        const char *s, *e;
        if (namecol < 1)
            out->appendf("\"Gene %d\"", n);
        else if (cellof(i, namecol - 1, &s, &e))
            CellQuoted(out, i, s, e);
        else
            out->append("\"\"");
        if (desccol < 1)
            out->appendf("%c\"Description %d\"", d, n);
        else {
            out->append(&d, 1);
            if (cellof(i, desccol - 1, &s, &e))
                CellQuoted(out, i, s, e);
            else
                out->append("\"\"");
        }
        if (!pearsonify) {
            // A gene's values gathered first, appended at once.
            linebuf.clear();
            // The cell's own text: a quoted number without its quotes.
            for (int cell : cells) {
                const bool has = cellof(i, cell, &s, &e);
                AppendValue(linebuf, has ? s : nullptr, has ? e : nullptr, d);
            }
            out->append(linebuf.data(), linebuf.size());
        } else {
            int count = 0;
            float sum = 0;
            for (size_t k = 0; k < cells.size(); ++k) {
                present[k] = cellof(i, cells[k], &s, &e) && cellvalue(s, e, decimalseparator, othergroups, values[k]);
                if (present[k])
                    sum += values[k], ++count;
            }
            float mean = 0, norm = 0;
            if (count > 0) {
                mean = sum / float(count);
                for (size_t k = 0; k < cells.size(); ++k)
                    if (present[k])
                        norm += (values[k] - mean) * (values[k] - mean);
                norm = std::sqrt(norm);
            }
            for (size_t k = 0; k < cells.size(); ++k)
                values[k] = present[k] && norm != 0 ? (values[k] - mean) / norm : 1e30f;
            linebuf.clear();
            appenddatarow(linebuf, values.data(), nullptr, values.size(), 3, d, true, "");
            out->append(linebuf.data(), linebuf.size());
        }
        out->append("\n");
    }
    return 0;
}
