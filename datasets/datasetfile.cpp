#include "datasets/datasetfile.h"

#include "engine/callbacks.h"
#include "engine/clocale.h"
#include "engine/parallel.h"
#include "engine/report.h"
#include "model/data/csvcells.h"
#include "model/data/datafilecheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool lineend(char c) { return c == '\n' || c == '\r' || c == 0; }

// One cell of a line that ends at `end`, by the shared rule: a comma at the
// line's end opens an empty last cell, as the clustering reader has it.
csvcell cellat(const char* p, const char* end) { return csvcellat(p, end); }

// NULs, which would end the text's C strings: a blank in the header, an ID
// or a description (as the clustering reader reads them), and in a value
// cell a Ctrl-Z, which no value reads, so that the cell cannot be read there;
// the merger writes such a cell as missing (ExtractColumns).
void replacenuls(char* begin, char* end)
{
    for (char* p = begin; (p = static_cast<char*>(memchr(p, 0, size_t(end - p)))) != nullptr;) {
        char* ls = p;
        while (ls > begin && ls[-1] != '\n' && ls[-1] != '\r')
            --ls;
        char* le = p;
        while (le < end && *le != '\n' && *le != '\r')
            ++le;
        int k = 0;
        for (char* at = ls; at; ++k) {
            const csvcell c = csvcellat(at, le);
            char* const stop = c.next ? const_cast<char*>(c.next) - 1 : le;
            const char mark = ls == begin || k < 2 ? ' ' : '\x1a';
            for (char* q = at; q < stop; ++q)
                if (!*q)
                    *q = mark;
            at = const_cast<char*>(c.next);
        }
        p = le;
    }
}

// Appends a cell's text as the writers write a cell: a quoted cell stays
// quoted, and a cell holding a quote is quoted with its quotes doubled.
void appendcell(const char* b, const char* e, bool quoted, BHString* out)
{
    const size_t n = size_t(e - b);
    if (!memchr(b, '"', n)) {
        if (quoted)
            out->append("\"", 1);
        out->append(b, n);
        if (quoted)
            out->append("\"", 1);
        return;
    }
    thread_local std::string text, cell;
    text.clear();
    cell.clear();
    if (quoted)
        appendcelltext(text, csvcell{b, e, nullptr, true, true, true});
    else
        text.assign(b, n);
    appendquotedcell(cell, text);
    out->append(cell.data(), cell.size());
}

// The cells of one line, counted.
int countcells(const char* p, const char* end)
{
    int n = 0;
    for (const char* at = p < end ? p : nullptr; at;) {
        const csvcell c = cellat(at, end);
        ++n;
        at = c.next;
    }
    return n;
}

const char* endofline(const char* p)
{
    while (!lineend(*p))
        ++p;
    return p;
}

// The texts of the header's cells.
std::vector<std::string> headertexts(const DatasetInterpreter& r)
{
    std::vector<std::string> cells;
    const char* const le = r.LineEnd(0);
    for (const char* at = r.nbrlines > 0 && r.lines[0].start < le ? r.lines[0].start : nullptr; at;) {
        const csvcell c = cellat(at, le);
        cells.push_back(celltext(c));
        at = c.next;
    }
    return cells;
}

// Which columns the header names, weighed by the one rule over the gene
// lines (as IsGeneLine has them), the second column over all of them.
csvheaderfit weighheader(const DatasetInterpreter& r)
{
    csvheaderfit fit(headertexts(r));
    fit.weighcolumn = true;
    for (int i = 1; i < r.nbrlines; ++i) {
        const char* s = r.lines[size_t(i)].start;
        const char* le = r.LineEnd(i);
        if (csvnamesgene(s, le) && !r.IsOpenQuoteLine(i) && !fit.add(s, le))
            break;
    }
    return fit;
}

// Opens an empty first cell in the header line; the lines move with the
// text. False when the text cannot grow (it is unchanged then).
bool openheadercell(DatasetInterpreter& r)
{
    static constexpr char cell[] = "\"\",";
    constexpr size_t n = sizeof cell - 1;
    const char* const old = r.text.getText();
    std::vector<size_t> offsets(r.lines.size());
    for (size_t i = 0; i < r.lines.size(); ++i)
        offsets[i] = r.lines[i].start ? size_t(r.lines[i].start - old) : 0;
    if (!r.text.reserve(n))
        return false;
    char* const text = r.text.getText();
    const size_t at = offsets[0];
    memmove(text + at + n, text + at, size_t(r.text.length()) - at + 1);
    memcpy(text + at, cell, n);
    r.text.curlen += int32_t(n);
    r.text.intptr += n;
    for (size_t i = 0; i < r.lines.size(); ++i)
        if (r.lines[i].start)
            r.lines[i].start = text + offsets[i] + (i > 0 ? n : 0);
    return true;
}

// How one gene line read: its value cells that could not be read (the
// first one's experiment), and whether it was short or long.
struct linereading {
    uint32_t unreadable = 0;
    int firstunreadable = 0;
    uint32_t pastmark = 0;  // numbers at the missing-value mark or past it
    int firstpastmark = 0;
    int8_t length = 0;  // -1 short, 1 long
};

// The values of a gene line that ends at le into values (exps of them, each
// missing unless its cell gives one), by the one value rule, counting what
// could not be read. The usual cell, a plain number up to its comma, in one pass.
void readvalues(const char* start, const char* le, int exps, float* values, linereading& how, int tailcells)
{
    std::fill(values, values + exps, kMissing);
    const char* at = start < le ? start : nullptr;
    int cell = 0;
    for (; at && cell < exps + 2; ++cell) {
        double d;
        const char* stop;
        if (cell >= 2 && (digit(*at) || *at == '-') && (stop = csvplaindecimal(at, le, d)) != nullptr &&
            (stop == le || *stop == ',')) {
            // At most 15 digits and no exponent: finite, below the missing mark, and -0 becomes 0.
            values[cell - 2] = float(d) + 0.0f;
            at = stop < le ? stop + 1 : nullptr;
            continue;
        }
        // A comma at the line's end opens an empty last cell, as the merger writes a missing last value.
        const csvcell c = csvcellat(at, le);
        if (cell >= 2) {
            const csvkind kind = csvvalue(c.begin, c.end, values[cell - 2]);
            if (kind == csvkind::unreadable && how.unreadable++ == 0)
                how.firstunreadable = cell - 2;
            else if (kind == csvkind::pastmark && how.pastmark++ == 0)
                how.firstpastmark = cell - 2;
        }
        at = c.next;
    }
    // A line of one cell is no gene line to be short; its values are all
    // missing. The columns ending the lines that are no experiment make no row long.
    for (int k = 0; at && k < tailcells; ++k)
        at = csvcellat(at, le).next;
    if (cell >= 2 && cell < exps + 2)
        how.length = -1;
    else if (at)
        how.length = 1;
}

// The experiments' names: the header's cells from the third on.
std::vector<std::string> experimentnames(const DatasetInterpreter& r)
{
    std::vector<std::string> names = headertexts(r);
    if (names.size() <= 2)
        return {};
    names.erase(names.begin(), names.begin() + 2);
    return names;
}

// Adds the readings of the gene lines, in file order, to the counts: how[i]
// is that of line lineof[i], or of line i + 1 without lineof.
void addreadings(const DatasetInterpreter& r, const std::vector<linereading>& how, csvreadcounts& counts,
                 const std::vector<int>* lineof = nullptr)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < how.size(); ++i) {
        const linereading& h = how[i];
        if (!h.unreadable && !h.pastmark && !h.length)
            continue;
        const DatasetLine& line = r.lines[lineof ? size_t((*lineof)[i]) : i + 1];
        const char* id = line.firstcell ? line.firstcell : "";
        if (h.unreadable || h.pastmark) {
            if (names.empty())
                names = experimentnames(r);
            const auto name = [&names](int e) { return size_t(e) < names.size() ? names[size_t(e)] : std::string(); };
            counts.addunreadable(h.unreadable, id, name(h.firstunreadable));
            counts.addpastmark(h.pastmark, id, name(h.firstpastmark));
        }
        if (h.length < 0)
            counts.addshort(id);
        else if (h.length > 0)
            counts.addlong(id);
    }
}

} // namespace

// --- DatasetInterpreter ---

DatasetInterpreter::DatasetInterpreter() { lines.resize(1); }

DatasetInterpreter::~DatasetInterpreter() = default;

const char* DatasetInterpreter::LineEnd(int line) const
{
    if (line < 0 || line >= nbrlines)
        return nullptr;
    const char* start = lines[size_t(line)].start;
    if (line + 1 == nbrlines)
        return text.getText() + text.length();
    // The character before the next line ends this one; a CR before that LF too.
    const char* e = lines[size_t(line) + 1].start - 1;
    return *e == '\n' && e > start && e[-1] == '\r' ? e - 1 : e;
}

int DatasetInterpreter::FillFromPath(const char* path, int callertag)
{
    tag = callertag;
    text.reset();
    headerwarnings.clear();
    loaded = 0;
    nbrheadercells = 0;
    tailcells = 0;
    char* body = nullptr;
    if (!ReadWhole(path) || !TakeText(path, body))
        return 1;
    SplitLines(body);
    if (!FitHeader(path))
        return 1;
    CopyGeneIds();
    loaded = 1;
    return 0;
}

bool DatasetInterpreter::ReadWhole(const char* path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(path ? fopen(path, "rb") : nullptr, fclose);
    struct stat st;
    if (!f || fstat(fileno(f.get()), &st) != 0 || S_ISDIR(st.st_mode)) {
        message(-1, "Could not open %s for reading", path ? path : "");
        return false;
    }
    // The whole file in one go when its size is known, else in large pieces.
    bool known = S_ISREG(st.st_mode);
    for (;;) {
        const size_t piece = known ? size_t(st.st_size) + 1 : size_t(1) << 20;
        if (!text.reserve(piece)) {
            // Past what a text may hold the file is too large; below it memory ran out.
            if (int64_t(text.length()) + int64_t(piece) >= INT32_MAX)
                message(-1, "%s is too large to be read", path);
            else
                message(-1, "Out of memory: %s could not be read", path);
            text.reset();
            return false;
        }
        const size_t got = fread(text.intptr, 1, piece, f.get());
        text.curlen += int32_t(got);
        text.intptr += got;
        *text.intptr = 0;
        if (got < piece)
            break;
        known = false;
    }
    if (ferror(f.get())) {
        message(-1, "Could not read %s", path);
        text.reset();
        return false;
    }
    return true;
}

bool DatasetInterpreter::TakeText(const char* path, char*& body)
{
    char* const begin = text.getText() ? text.getText() : const_cast<char*>("");
    char* end = begin + text.length();
    // Cut short by a stopped rewrite, or UTF-16: refused as every reader refuses it.
    if (const std::string why = datafilerefusal(path, begin, size_t(end - begin)); !why.empty()) {
        message(-1, "%s", why.c_str());
        text.reset();
        return false;
    }
    if (const std::string told = datafilewarning(path); !told.empty())
        cwritef(loglevel::warning, "%s", told.c_str());
    // A Ctrl-Z at the very end is an old DOS end mark, no text.
    if (end > begin && end[-1] == '\x1a')
        --end;
    // Comment lines before the header are passed over, as the clustering
    // reader passes them over; the text keeps them.
    body = begin + (csvheaderstart(begin, end) - begin);
    // Lines of whole cells, as the clustering reader takes them.
    joins = csvjoins();
    if (text.getText())
        end = joinquotedlines(body, end, ',', '"', &joins);
    if (end != begin + text.length()) {
        text.curlen = int32_t(end - begin);
        text.intptr = end;
        *end = 0;
    }
    // The text is handled as C strings: a byte 0 would end it early.
    if (memchr(begin, 0, size_t(end - begin))) {
        replacenuls(begin, body);
        replacenuls(body, end);
    }
    // A table of another separator is the importers' to read, as the clustering reader says.
    if (const std::string why = csvseparatorrefusal(path, body, end); !why.empty()) {
        message(-1, "%s", why.c_str());
        text.reset();
        return false;
    }
    return true;
}

void DatasetInterpreter::SplitLines(char* body)
{
    char* const end = text.getText() ? text.getText() + text.length() : body;
    // Line ends: an LF, or a CR that is not followed by an LF.
    nbrlf = nbrlonecr = 0;
    lines.clear();
    lines.push_back({body, nullptr});
    if (!memchr(body, '\r', size_t(end - body))) {
        for (char* p = body; (p = static_cast<char*>(memchr(p, '\n', size_t(end - p)))) != nullptr; ++p) {
            ++nbrlf;
            lines.push_back({p + 1, nullptr});
        }
    } else {
        for (char* p = body; p < end; ++p) {
            if (*p == '\n')
                ++nbrlf;
            else if (*p == '\r' && (p + 1 == end || p[1] != '\n'))
                ++nbrlonecr;
            else
                continue;
            lines.push_back({p + 1, nullptr});
        }
    }
    nbrlines = int(lines.size());
    lines.push_back({nullptr, nullptr});
}

bool DatasetInterpreter::FitHeader(const char* path)
{
    const csvheaderfit fit = weighheader(*this);
    // A header one cell short of its lines (R's write.table) names their
    // last columns: it gets an empty first cell, and an empty description
    // after it where the lines hold none, so that every tool reads it so.
    const bool nodescriptions = fit.nodescriptions();
    if ((fit.shortheader() && !nodescriptions && !openheadercell(*this)) ||
        (nodescriptions && !OpenDescriptions(fit.shortheader()))) {
        message(-1, "Out of memory: %s could not be read", path);
        text.reset();
        return false;
    }
    nbrheadercells = countcells(lines[0].start, LineEnd(0));
    const std::string note = fit.note();
    for (size_t at = 0, end; at < note.size(); at = end + 1) {
        end = note.find('\n', at);
        cwritef(loglevel::note, "%s: %.*s\n", path, int(end - at), note.data() + at);
    }
    headerwarnings = fit.warnings();
    if (!headerwarnings.empty())
        cwritef(loglevel::warning, "%s", headerwarnings.c_str());
    // A comma ending every line opens no experiment, nor do the blank cells
    // of a spreadsheet's used range or a notes column; nor does the header's
    // blank cell over lines that end with one more.
    csvtailcolumns tail(headertexts(*this), false);
    for (int i = 1; i < nbrlines; ++i) {
        const char* s = lines[size_t(i)].start;
        const char* le = LineEnd(i);
        if (csvnamesgene(s, le) && !IsOpenQuoteLine(i))
            tail.add(s, le);
    }
    tailcells = int(tail.leftout());
    nbrheadercells -= tailcells;
    tailcells += fit.separatorends();
    if (const std::string told = tail.warning(); !told.empty()) {
        cwritef(loglevel::warning, "%s", told.c_str());
        headerwarnings += told;
    }
    return true;
}

bool DatasetInterpreter::OpenDescriptions(bool shortheader)
{
    // The text again, an empty cell after each gene's ID and, before the
    // header's first, the descriptions' name and the IDs' (which a full
    // header holds).
    std::string with;
    const char* const begin = text.getText();
    const char* const body = lines[0].start;
    with.reserve(size_t(text.length()) + size_t(nbrlines) + 6);
    with.append(begin, body).append(shortheader ? "\"\",\"\"," : "\"\",");
    for (int i = 0; i < nbrlines; ++i) {
        const char* s = lines[size_t(i)].start;
        const char* le = LineEnd(i);
        const char* next = i + 1 < nbrlines ? lines[size_t(i) + 1].start : begin + text.length();
        const char* cut = i > 0 && csvnamesgene(s, le) ? cellat(s, le).next : nullptr;
        if (cut)
            with.append(s, cut).append(1, ',').append(cut, next);
        else
            with.append(s, next);
    }
    text.reset();
    if (!text.reserve(with.size()))
        return false;
    text.append(with.data(), with.size());
    SplitLines(text.getText() + (body - begin));
    return true;
}

void DatasetInterpreter::CopyGeneIds()
{
    // The gene IDs, each copied once into one pool.
    struct range {
        const char* b;
        const char* e;
        bool doubled;
    };
    std::vector<range> ids(size_t(nbrlines), range{nullptr, nullptr, false});
    size_t pool = 0;
    for (int i = 0; i < nbrlines; ++i) {
        const char* s = lines[size_t(i)].start;
        const char* le = LineEnd(i);
        const char* comma = static_cast<const char*>(memchr(s, ',', size_t(le - s)));
        if (!comma)
            continue;
        range r{s, comma, false};
        if (*s == '"') {
            // A quoted ID may hold commas and doubled quotes: it runs to its closing quote.
            const csvcell c = cellat(s, le);
            r = c.closed ? range{c.begin, c.end, c.doubled} : range{s + 1, comma, false};
        }
        ids[size_t(i)] = r;
        pool += size_t(r.e - r.b) + 1;
    }
    cellpool.assign(pool, 0);
    char* at = cellpool.data();
    for (int i = 0; i < nbrlines; ++i) {
        const range& r = ids[size_t(i)];
        if (!r.b)
            continue;
        const size_t n = copycelltext(at, csvcell{r.b, r.e, nullptr, true, r.doubled, true});
        at[n] = 0;
        lines[size_t(i)].firstcell = at;
        at += n + 1;
    }
}

// --- ExtDatasetInterpreter ---

bool DatasetInterpreter::IsGeneLine(int i) const
{
    const DatasetLine& l = lines[size_t(i)];
    const char* le = LineEnd(i);
    if (!l.start || l.start == le || csvblankline(l.start, le) || *l.start == ';' || IsOpenQuoteLine(i))
        return false;
    return !l.firstcell || !csvblankline(l.firstcell, l.firstcell + strlen(l.firstcell));
}

bool DatasetInterpreter::IsNamelessLine(int i) const
{
    const DatasetLine& l = lines[size_t(i)];
    const char* le = LineEnd(i);
    return l.start && l.start < le && !csvblankline(l.start, le) && !IsGeneLine(i) && !IsOpenQuoteLine(i);
}

bool DatasetInterpreter::IsOpenQuoteLine(int i) const
{
    // Only a file that has such a line is looked through.
    return joins.unclosed > 0 && lines[size_t(i)].start && csvendsinquotes(lines[size_t(i)].start, LineEnd(i));
}

int ExtDatasetInterpreter::PrepareAndFillValues()
{
    nbremptygenes = 0;
    int n = nbrlines;
    while (n > 0 && (!lines[size_t(n - 1)].firstcell || !lines[size_t(n - 1)].firstcell[0]))
        --n;
    counts = csvreadcounts();
    // Empty lines and lines without a gene name are no genes, as the clustering reader has it.
    std::vector<int> genelines;
    genelines.reserve(size_t(std::max(n - 1, 0)));
    for (int i = 1; i < nbrlines; ++i) {
        if (i < n && IsGeneLine(i))
            genelines.push_back(i);
        else
            counts.nonames += IsNamelessLine(i);
    }
    if (genelines.empty())
        return 1;
    nbrgenes = int(genelines.size());
    const int exps = Experiments();
    const size_t block = size_t(nbrgenes) * size_t(exps);
    values.reset(new float[2 * block + 1]);
    genes.assign(size_t(nbrgenes), DatasetGene{});
    std::vector<linereading> how(static_cast<size_t>(nbrgenes));
    // Each gene writes only its own values: the same on any number of threads.
    parallelparts(size_t(nbrgenes), 256, [&](size_t from, size_t to, size_t) {
        for (size_t g = from; g < to; ++g) {
            DatasetGene& gene = genes[g];
            gene.line = &lines[size_t(genelines[g])];
            gene.readvalues = values.get() + g * size_t(exps);
            gene.workvalues = values.get() + block + g * size_t(exps);
            // A line without a comma has no gene ID and no values.
            if (gene.line->firstcell)
                readvalues(gene.line->start, LineEnd(genelines[g]), exps, gene.readvalues, how[g], tailcells);
            else
                std::fill(gene.readvalues, gene.readvalues + exps, kMissing);
            std::copy(gene.readvalues, gene.readvalues + exps, gene.workvalues);
            gene.valid = gene.stillvalid = ComputeIsValid(gene.readvalues, exps);
        }
    });
    addreadings(*this, how, counts, &genelines);
    for (const DatasetGene& gene : genes)
        nbremptygenes += gene.valid ? 0 : 1;
    return 0;
}

// --- cells ---

float DatasetCellValue(const char* cell, const char* end)
{
    float v = kMissing;
    return csvvalue(cell, end, v) == csvkind::value ? v : kMissing;
}

std::string ExtDatasetInterpreter::ReadWarnings() const
{
    return csvcountwarnings(counts, uint32_t(Experiments()), "the cells they lack were taken as missing values",
                            "the cells it lacks were taken as missing values") +
           csvjoinwarnings(joins) + csvwidewarning(uint32_t(Experiments()));
}

bool AnyDatasetValue(const DatasetInterpreter& r)
{
    const int exps = r.nbrheadercells > 2 ? r.nbrheadercells - 2 : 0;
    std::vector<float> values(static_cast<size_t>(exps));
    for (int i = 1; i < r.nbrlines; ++i) {
        linereading how;
        if (r.lines[size_t(i)].firstcell && r.IsGeneLine(i)) {
            readvalues(r.lines[size_t(i)].start, r.LineEnd(i), exps, values.data(), how, r.tailcells);
            if (ComputeIsValid(values.data(), exps))
                return true;
        }
    }
    return false;
}

csvreadcounts CountDatasetCells(const DatasetInterpreter& r)
{
    csvreadcounts counts;
    const int exps = r.nbrheadercells > 2 ? r.nbrheadercells - 2 : 0;
    if (r.nbrlines < 2)
        return counts;
    std::vector<linereading> how(static_cast<size_t>(r.nbrlines - 1));
    parallelparts(how.size(), 256, [&](size_t from, size_t to, size_t) {
        std::vector<float> values(static_cast<size_t>(exps));
        for (size_t i = from; i < to; ++i) {
            const DatasetLine& line = r.lines[i + 1];
            if (line.firstcell)
                readvalues(line.start, r.LineEnd(int(i) + 1), exps, values.data(), how[i], r.tailcells);
        }
    });
    addreadings(r, how, counts);
    return counts;
}

int ExtractColumns(const char* line, int first, int end, BHString* out, const char* suffix)
{
    if (!line || !out)
        return 0;
    const char* le = endofline(line);
    const char* at = line < le ? line : nullptr;
    int written = 0;
    for (int cell = 0; at && cell < end; ++cell) {
        const csvcell c = cellat(at, le);
        if (c.quoted && !c.closed)
            return written;
        if (cell >= first) {
            ++written;
            if (cell >= 2 && memchr(c.begin, '\x1a', size_t(c.end - c.begin))) {
                // A value cell that held a NUL reads as no value: written missing, not as a control character.
                out->append("NA", 2);
            } else if (suffix) {
                thread_local std::string text, quoted;
                text.clear();
                quoted.clear();
                appendcelltext(text, c);
                text += suffix;
                appendquotedcell(quoted, text);
                out->append(quoted.data(), quoted.size());
            } else {
                appendcell(c.begin, c.end, c.quoted, out);
            }
            out->append(",", 1);
        }
        at = c.next;
    }
    return written;
}

void SplitDatasetLine(const char* line, std::vector<DatasetCell>& cells)
{
    cells.clear();
    if (!line)
        return;
    const char* le = endofline(line);
    for (const char* at = line < le ? line : nullptr; at;) {
        const csvcell c = cellat(at, le);
        if (c.quoted && !c.closed)
            return;
        cells.push_back({c.begin, c.end, c.quoted});
        at = c.next;
    }
}

void AppendDatasetCell(const DatasetCell& cell, BHString* out)
{
    appendcell(cell.begin, cell.end, cell.quoted, out);
}

char* NextCsvField(char* cell)
{
    if (!cell)
        return nullptr;
    const csvcell c = csvcellat(cell, cell + strlen(cell));
    if (c.quoted && !c.closed)
        return nullptr;
    // The text only shrinks: its doubled quotes become single in place.
    char* const begin = const_cast<char*>(c.begin);
    begin[copycelltext(begin, c)] = 0;
    return const_cast<char*>(c.next);
}

uint8_t ComputeIsValid(const float* values, int n)
{
    for (int i = 0; i < n; ++i)
        if (values[i] != kMissing)
            return 1;
    return 0;
}

// --- comparators ---

int csvlinestrup(const void* a, const void* b)
{
    const char* x = static_cast<const DatasetLine*>(a)->firstcell;
    const char* y = static_cast<const DatasetLine*>(b)->firstcell;
    if (!x || !y)
        return x ? -1 : y ? 1 : 0;
    return strcmp(x, y);
}

namespace {
int firsttextup(const void* a, const void* b)
{
    const char* x = a ? *static_cast<const char* const*>(a) : nullptr;
    const char* y = b ? *static_cast<const char* const*>(b) : nullptr;
    return x && y ? strcmp(x, y) : 0;
}
} // namespace

int findnameascending(const void* a, const void* b) { return firsttextup(a, b); }
int geneclipascending(const void* a, const void* b) { return firsttextup(a, b); }
