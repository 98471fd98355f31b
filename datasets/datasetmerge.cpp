#include "datasets/datasetmerge.h"

#include "datasets/datasetfile.h"
#include "engine/appendwatch.h"
#include "engine/kvalloc.h"
#include "engine/report.h"
#include "model/data/csvcells.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace {

constexpr int kRed = 255;
constexpr int kGreen = 0x007F00;

// Where the cell at p ends (its comma, or the line's end) and the next one
// starts (null when none follows). False for a cell that cannot be copied as
// it stands: a quoted one never closed or with text after its closing
// quote, an unquoted one holding a quote; ExtractColumns writes those.
bool skipcell(const char* p, const char* le, const char*& cellend, const char*& next)
{
    const csvcell c = csvcellat(p, le);
    const char* stop = c.next ? c.next - 1 : le;
    if (c.quoted ? !c.closed || c.end + 1 != stop : memchr(c.begin, '"', size_t(c.end - c.begin)) != nullptr)
        return false;
    cellend = stop;
    next = c.next && c.next < le ? c.next : nullptr;
    return true;
}

// The end of the line at p in a text that ends at end: searched within the
// line, never to the text's end.
const char* lineend(const char* p, const char* end)
{
    const char* lf = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
    const char* stop = lf ? lf : end;
    const char* cr = static_cast<const char*>(memchr(p, '\r', size_t(stop - p)));
    return cr ? cr : stop;
}

// A gene line cut at its description and its values.
struct geneline {
    const char* start = nullptr;
    const char* end = nullptr;
    const char* description = nullptr;  // cell 1 as written, quotes kept; null when none
    const char* descriptionend = nullptr;
    const char* values = nullptr;       // cell 2 on; null when none
    bool plain = false;                 // cells 1 on read the reader's way without ExtractColumns
};

geneline cutline(const char* start, const char* textend)
{
    geneline g;
    g.start = start;
    g.end = lineend(start, textend);
    const char *e0, *n0, *e1, *n1;
    if (!skipcell(start, g.end, e0, n0))
        return g;
    g.plain = true;
    if (!n0)
        return g;
    if (!skipcell(n0, g.end, e1, n1)) {
        g.plain = false;
        return g;
    }
    g.description = n0;
    g.descriptionend = e1;
    g.values = n1;
    return g;
}

// Whether a description cell holds anything, its quotes aside.
bool describes(const geneline& g)
{
    const size_t n = g.description ? size_t(g.descriptionend - g.description) : 0;
    return n > 0 && !(n == 2 && g.description[0] == '"' && g.description[1] == '"');
}

// Appends the first `experiments` value cells of the line, each followed by a
// comma; answers how many. Quoted values go through ExtractColumns.
int appendvalues(const geneline& g, int experiments, BHString* out)
{
    if (!g.values || experiments <= 0)
        return 0;
    const size_t length = size_t(g.end - g.values);
    if (memchr(g.values, '"', length) || memchr(g.values, '\x1a', length))
        return ExtractColumns(g.start, 2, experiments + 2, out, nullptr);
    const char* stop = g.end;
    int commas = int(std::count(g.values, g.end, ','));
    if (commas >= experiments) {
        // More cells than experiments: the rest is not the file's.
        commas = 0;
        for (const char* p = g.values;; ++p)
            if (*p == ',' && ++commas == experiments) {
                stop = p + 1;
                break;
            }
        out->append(g.values, size_t(stop - g.values));
        return experiments;
    }
    out->append(g.values, length);
    // A comma at the line's end opens no cell.
    if (g.end[-1] == ',')
        return commas;
    out->append(",", 1);
    return commas + 1;
}

void appendid(const char* id, BHString* out)
{
    // An ID holding a comma or a quote is written quoted, as a writer writes a cell.
    thread_local std::string cell;
    cell.clear();
    appendcsvcell(cell, id);
    cell += ',';
    out->append(cell.data(), cell.size());
}

void appendempty(int n, BHString* out)
{
    static const char commas[64] = {
        ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',',
        ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',',
        ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',',
        ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ','};
    for (; n > 0; n -= 64)
        out->append(commas, size_t(std::min(n, 64)));
}

// Replaces the last comma by a line feed.
void endline(BHString* out)
{
    if (out->length() > 0 && out->getText()[out->length() - 1] == ',')
        out->truncate(out->length() - 1);
    out->append("\n", 1);
}

// Why a file read is not a data set to merge; empty when it is one.
std::string notadataset(const DatasetInterpreter& r)
{
    if (r.text.length() == 0)
        return "it is empty";
    if (r.nbrheadercells < 3)
        return "its first line is no header (an ID, a description and one cell per experiment)";
    std::vector<DatasetCell> cells;
    int genes = 0;
    for (int i = 1; i < r.nbrlines; ++i) {
        const DatasetLine& line = r.lines[size_t(i)];
        // Empty lines and lines without a gene name are no genes, as the readers have it.
        if (!r.IsGeneLine(i))
            continue;
        // A comma at the line's end is an empty last cell (a missing last
        // value, as the merger itself writes one).
        SplitDatasetLine(line.start, cells);
        size_t n = cells.size();
        // Empty cells past the header's count are only trailing commas.
        while (n > size_t(r.nbrheadercells) && cells[n - 1].begin == cells[n - 1].end)
            --n;
        // So are the columns that are no experiment (a notes column).
        if (n > size_t(r.nbrheadercells) && n <= size_t(r.nbrheadercells + r.tailcells))
            n = size_t(r.nbrheadercells);
        if (n != size_t(r.nbrheadercells))
            return "line " + std::to_string(i + 1) + " has " + std::to_string(n) + (n == 1 ? " cell" : " cells") +
                   " where its header has " + std::to_string(r.nbrheadercells);
        genes += line.firstcell && line.firstcell[0];
    }
    if (genes == 0)
        return "it holds no gene";
    // A file of which no reader reads a value is no data set, to the merger either.
    if (!AnyDatasetValue(r))
        return "none of its value cells reads as a number";
    return {};
}

// A gene line's description, its quotes gone; empty when it has none.
std::string descriptiontext(const geneline& g)
{
    const csvcell id = csvcellat(g.start, g.end);
    return id.next ? celltext(csvcellat(id.next, g.end)) : std::string();
}

// Whether an ID has a blank or a tab at either end, and the ID without them.
bool blankaround(const std::string& id, std::string& bare)
{
    const size_t first = id.find_first_not_of(" \t");
    if (first == std::string::npos || (first == 0 && id.find_last_not_of(" \t") == id.size() - 1))
        return false;
    bare = id.substr(first, id.find_last_not_of(" \t") - first + 1);
    return true;
}

// Whether a reader sorted by ID holds the ID.
bool holdsid(const DatasetInterpreter& r, const std::string& id)
{
    if (r.lines.size() < 2)
        return false;
    const auto at = std::lower_bound(r.lines.begin() + 1, r.lines.end(), id, [](const DatasetLine& l, const std::string& k) {
        return l.firstcell && strcmp(l.firstcell, k.c_str()) < 0;
    });
    return at != r.lines.end() && at->firstcell && id == at->firstcell;
}

constexpr size_t kNamed = 5;

void name(std::vector<std::string>& first, std::string text)
{
    if (first.size() < kNamed)
        first.push_back(std::move(text));
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ", ") + n;
    return text;
}

std::string geneids(int n) { return std::to_string(n) + (n == 1 ? " gene ID" : " gene IDs"); }

// The number of gene IDs a reader sorted by ID holds more than once, and the
// first such ID.
int repeatedids(const DatasetInterpreter& r, std::string& first)
{
    int repeats = 0;
    const char* counted = nullptr;  // the last ID counted, whatever its number of lines
    for (int i = 2; i < r.nbrlines; ++i) {
        const char* a = r.lines[size_t(i - 1)].firstcell;
        const char* b = r.lines[size_t(i)].firstcell;
        if (!a || !b || !*b || strcmp(a, b) != 0 || (counted && !strcmp(counted, b)))
            continue;
        if (!repeats++)
            first = b;
        counted = b;
    }
    return repeats;
}

// The merge's header: the first file's attribute names and description
// header, then every file's experiments named after their file. A header with
// fewer attributes than another is padded with empty ones, so that the file's
// name is always under "Experiment"; the names it lacks are the widest's.
void writeheader(const std::vector<DatasetInterpreter*>& readers, const std::vector<std::string>& names, BHString* out)
{
    const size_t n = readers.size();
    std::vector<std::vector<std::string>> attributes(n);
    size_t widest = 0;
    for (size_t f = 0; f < n; ++f) {
        const char* names0 = readers[f]->lines[0].firstcell;
        const std::string cell = names0 ? names0 : "";
        for (size_t from = 0;;) {
            const size_t bar = cell.find('|', from);
            attributes[f].push_back(cell.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos)
                break;
            from = bar + 1;
        }
        if (attributes[f].size() > attributes[widest].size())
            widest = f;
    }
    const size_t most = attributes[widest].size();
    std::string named;
    for (size_t a = attributes[0].size(); a < most; ++a)
        named += "|" + attributes[widest][a];
    ExtractColumns(readers[0]->lines[0].start, 0, 1, out, (named + "|Experiment").c_str());
    ExtractColumns(readers[0]->lines[0].start, 1, 2, out, nullptr);
    for (size_t f = 0; f < n; ++f) {
        const std::string suffix = std::string(most - attributes[f].size(), '|') + "|" + names[f];
        ExtractColumns(readers[f]->lines[0].start, 2, readers[f]->nbrheadercells, out, suffix.c_str());
    }
    endline(out);
}

// The smallest ID under the files' cursors, or null when every file is done.
const char* nextid(const std::vector<DatasetInterpreter*>& readers, const std::vector<size_t>& cursor)
{
    const char* id = nullptr;
    for (size_t f = 0; f < readers.size(); ++f) {
        const char* c = readers[f]->lines[cursor[f]].firstcell;
        if (c && (!id || strcmp(c, id) < 0))
            id = c;
    }
    return id;
}

// A row's description: the first file's that has a non-empty one, else an
// empty cell.
void writedescription(const std::vector<geneline>& current, BHString& description, BHString* out)
{
    for (const geneline& g : current) {
        if (!g.start)
            continue;
        if (!g.plain) {
            description.truncate(0);
            ExtractColumns(g.start, 1, 2, &description, nullptr);
            const char* t = description.getText();
            const int len = description.length();
            if (len > 1 && !(len == 3 && t[0] == '"' && t[1] == '"')) {
                out->append(t, size_t(len));
                return;
            }
        } else if (describes(g)) {
            out->append(g.description, size_t(g.descriptionend - g.description));
            out->append(",", 1);
            return;
        }
    }
    out->append(",", 1);
}

// A row's values: one cell per experiment of every file, empty for a file
// without the ID; the cursors of the files that held it move on.
void writevalues(const std::vector<DatasetInterpreter*>& readers, const std::vector<geneline>& current,
                 std::vector<size_t>& cursor, BHString* out)
{
    for (size_t f = 0; f < readers.size(); ++f) {
        const DatasetInterpreter& r = *readers[f];
        const int experiments = std::max(r.nbrheadercells - 2, 0);
        if (current[f].start) {
            // A short line still gives one cell per experiment.
            const int got = current[f].plain ? appendvalues(current[f], experiments, out)
                                             : ExtractColumns(current[f].start, 2, r.nbrheadercells, out, nullptr);
            appendempty(experiments - got, out);
            ++cursor[f];
        } else {
            appendempty(experiments, out);
        }
    }
}

// What the merge tells of its rows as it writes them: the IDs whose lines
// are paired by their order where that may join different genes, and the IDs
// with blanks around them, each once.
class rowcheck {
public:
    rowcheck(const std::vector<DatasetInterpreter*>& r, MergeCounts& c) : readers(r), counts(c) {}

    // Counts the row of `key` before the cursors move: `current` holds each
    // file's line of it, `present` how many files hold it.
    void row(const std::string& key, const std::vector<geneline>& current, const std::vector<size_t>& cursor,
             size_t present)
    {
        for (size_t f = 0; f < readers.size(); ++f)
            if (current[f].start) {
                ++counts.genes[f];
                counts.shared[f] += present > 1 ? 1 : 0;
            }
        std::string bare;
        if (blankaround(key, bare) && (blankids.empty() || blankids.back().first != key))
            blankids.emplace_back(key, bare);
        bool mayjoin = false;
        if (!pairedbyorder || key != previous) {
            told = false;
            mayjoin = startid(key, current, cursor, present);
        }
        if (pairedbyorder && !told && present > 1 && !mayjoin)
            mayjoin = describeddifferently(current);
        if (mayjoin && !told) {
            told = true;
            ++counts.paired;
            name(counts.firstpaired, key);
        }
    }

    // IDs that differ from another only by blanks around them: two genes
    // here. Each is paired with the ID without blanks where a file holds it,
    // else with the first form of it met; counted once and named with its twin.
    void blanked()
    {
        std::unordered_map<std::string, std::string> twins;  // a bare form, and the form it is paired with
        for (const auto& [id, without] : blankids) {
            auto [at, fresh] = twins.try_emplace(without, id);
            if (fresh) {
                bool held = false;
                for (size_t f = 0; f < readers.size() && !held; ++f)
                    held = holdsid(*readers[f], without);
                if (!held)
                    continue;
                at->second = without;
            }
            ++counts.blanked;
            name(counts.firstblanked, "\"" + id + "\" and \"" + at->second + "\"");
        }
    }

private:
    // A new ID: whether its lines are paired by their order across files
    // (some file holds it again), and whether the files hold it a different
    // number of times.
    bool startid(const std::string& key, const std::vector<geneline>& current, const std::vector<size_t>& cursor,
                 size_t present)
    {
        bool repeated = false;
        for (size_t f = 0; f < readers.size() && !repeated && present > 1; ++f) {
            const char* next = readers[f]->lines[cursor[f] + 1].firstcell;
            repeated = current[f].start && next && !strcmp(next, key.c_str());
        }
        pairedbyorder = repeated;
        if (repeated)
            previous = key;
        bool mayjoin = false;
        for (size_t f = 0, held = 0; f < readers.size() && repeated; ++f) {
            size_t c = cursor[f];
            while (readers[f]->lines[c].firstcell && key == readers[f]->lines[c].firstcell)
                ++c;
            if (c > cursor[f] && held && held != c - cursor[f])
                mayjoin = true;
            if (c > cursor[f])
                held = c - cursor[f];
        }
        return mayjoin;
    }

    // Whether lines paired by their order describe different genes.
    static bool describeddifferently(const std::vector<geneline>& current)
    {
        std::string first;
        for (const geneline& g : current) {
            if (!g.start)
                continue;
            const std::string d = descriptiontext(g);
            if (first.empty())
                first = d;
            else if (!d.empty() && d != first)
                return true;
        }
        return false;
    }

    const std::vector<DatasetInterpreter*>& readers;
    MergeCounts& counts;
    // The ID of the last row, and whether its lines are paired by their order
    // across files; whether it was told.
    std::string previous;
    bool pairedbyorder = false, told = false;
    std::vector<std::pair<std::string, std::string>> blankids;  // each with its bare form, in row order
};

} // namespace

void SortGeneLines(DatasetInterpreter& r)
{
    if (r.lines.size() < 2)
        return;
    std::stable_sort(r.lines.begin() + 1, r.lines.end(), [](const DatasetLine& a, const DatasetLine& b) {
        return csvlinestrup(&a, &b) < 0;
    });
}

void MergeDatasetTexts(const std::vector<DatasetInterpreter*>& readers, const std::vector<std::string>& names,
                       BHString* out, MergeCounts* counts)
{
    const size_t n = readers.size();
    if (n == 0 || names.size() != n)
        return;
    size_t total = 0;
    for (DatasetInterpreter* r : readers)
        total += size_t(r->text.length()) + size_t(r->nbrlines) * 8;
    out->reserve(size_t(out->length()) + total + 1024);
    writeheader(readers, names, out);
    MergeCounts unasked;
    MergeCounts& told = counts ? *counts : unasked;
    told.genes.assign(n, 0);
    told.shared.assign(n, 0);
    rowcheck check(readers, told);
    // One cursor per file, one pass over all of them.
    std::vector<size_t> cursor(n, 1);
    std::vector<geneline> current(n);
    BHString description;
    while (const char* id = nextid(readers, cursor)) {
        appendid(id, out);
        // The ID's text lives in a file's line: compare before moving the cursors.
        const std::string key = id;
        size_t present = 0;
        for (size_t f = 0; f < n; ++f) {
            const DatasetLine& line = readers[f]->lines[cursor[f]];
            const DatasetInterpreter& r = *readers[f];
            current[f] = line.firstcell && key == line.firstcell ? cutline(line.start, r.text.getText() + r.text.length())
                                                                 : geneline{};
            present += current[f].start ? 1 : 0;
        }
        if (counts)
            check.row(key, current, cursor, present);
        writedescription(current, description, out);
        writevalues(readers, current, cursor, out);
        endline(out);
    }
    if (counts)
        check.blanked();
}

int MergeDatasetFiles(const std::vector<std::string>& paths, BHString* out, BHString* log, std::string* warnings,
                      std::string* caution)
{
    std::vector<std::unique_ptr<DatasetInterpreter>> owned;
    std::vector<DatasetInterpreter*> readers;
    std::vector<std::string> names;
    // A warning goes to the log, and to the caller that shows them.
    const auto warn = [&](const std::string& text) {
        log->appendf("#%d# %s\n", kRed, text.c_str());
        if (warnings)
            warnings->append(text).append("\n");
    };
    // A file given twice, by any name, would double its experiments.
    for (size_t k = 0; k < paths.size(); ++k) {
        struct stat st;
        if (stat(paths[k].c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        for (size_t j = 0; j < k; ++j) {
            struct stat earlier;
            if (stat(paths[j].c_str(), &earlier) == 0 && earlier.st_dev == st.st_dev && earlier.st_ino == st.st_ino) {
                message(-1, "%s and %s are the same file: a file is merged with others, not with itself.",
                        paths[j].c_str(), paths[k].c_str());
                return 1;
            }
        }
    }
    for (size_t k = 0; k < paths.size(); ++k) {
        const std::string& path = paths[k];
        log->appendf("#%d# %d -> %s\n", kRed, int(k), path.c_str());
        owned.push_back(std::make_unique<DatasetInterpreter>());
        DatasetInterpreter& r = *owned.back();
        const bool shortbefore = kv_memoryranout;
        if (r.FillFromPath(path.c_str(), int(k)) != 0) {
            // A file not read for want of memory was told so: it is no decoding error.
            if (shortbefore || !kv_memoryranout)
                message(-1, "Error while decoding %s", path.c_str());
            return 1;
        }
        const std::string why = notadataset(r);
        if (!why.empty()) {
            message(-1, "Error while decoding %s: %s.", path.c_str(), why.c_str());
            return 1;
        }
        log->appendf("#%d# size  %d\n", kGreen, r.text.length());
        log->appendf("#%d# cols  %d\n", kGreen, r.nbrheadercells);
        log->appendf("#%d# lines %d\n", kGreen, r.nbrlines);
        // Empty lines and lines without a gene name are not merged; the latter are told.
        uint32_t nonames = 0;
        for (int i = 1; i < r.nbrlines; ++i)
            if (!r.IsGeneLine(i)) {
                nonames += r.IsNamelessLine(i);
                r.lines[size_t(i)].firstcell = nullptr;
            }
        // Values are copied as they stand: what no reader reads as a value is told, in every reader's words.
        csvreadcounts counts = CountDatasetCells(r);
        counts.nonames = nonames;
        const std::string told =
            r.headerwarnings +
            csvcountwarnings(counts, uint32_t(r.nbrheadercells - 2), "they were refused", "it was refused") +
            csvjoinwarnings(r.joins);
        for (size_t at = 0; at < told.size();) {
            const size_t end = told.find('\n', at);
            warn(path + ": " + told.substr(at, end - at));
            at = end + 1;
        }
        SortGeneLines(r);
        std::string first;
        if (const int repeats = repeatedids(r, first))
            warn("*** Warning : " + path + " repeats " + geneids(repeats) + " (the first: " + first +
                 "); the lines of an ID are paired with that ID's lines in the other files by their order");
        readers.push_back(&r);
        const size_t slash = path.rfind('/');
        names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    log->appendf("#%d#***** GENERATING OUTPUT *****\n", kRed);
    const AppendWatch watch;
    MergeCounts counts;
    MergeDatasetTexts(readers, names, out, &counts);
    // A text cut short for want of memory is no merged data set.
    if (watch.lost()) {
        out->reset();
        message(-1, "Out of memory: the datasets were not merged.");
        return 1;
    }
    // Files that share few genes are most likely of different chips or ID kinds.
    for (size_t k = 0; k < readers.size(); ++k)
        if (counts.shared[k] * 2 < counts.genes[k])
            warn("*** Warning : " + names[k] + " shares only " + std::to_string(counts.shared[k]) + " of its " +
                 std::to_string(counts.genes[k]) + (counts.genes[k] == 1 ? " gene" : " genes") +
                 " with the other datasets; the others get empty cells");
    // Told on the log and in the merge's status line: the merged rows that may be wrong.
    std::string cautions;
    if (counts.paired) {
        const std::string ids = "the lines of " + geneids(counts.paired);
        warn("*** Warning : " + ids + " (the first: " + joined(counts.firstpaired) +
             ") were paired by their order, where the files hold the ID a different number of times or the paired "
             "lines' descriptions differ: such rows may join different genes. Give every gene an ID of its own to "
             "merge it by its ID");
        cautions = ids + " were paired by their order and may join different genes (the first: " +
                   joined(counts.firstpaired) + ")";
    }
    if (counts.blanked) {
        const std::string ids = geneids(counts.blanked) + (counts.blanked == 1 ? " differs" : " differ") +
                                " from another only by blanks around " + (counts.blanked == 1 ? "it" : "them");
        warn("*** Warning : " + ids + " (the first: " + joined(counts.firstblanked) +
             "): they were merged as different genes. Remove the blanks to merge them as one");
        cautions += (cautions.empty() ? "" : "; ") + ids + " (the first: " + joined(counts.firstblanked) + ")";
    }
    if (caution)
        *caution = cautions;
    uint32_t experiments = 0;
    for (const DatasetInterpreter* r : readers)
        experiments += uint32_t(std::max(r->nbrheadercells - 2, 0));
    if (const std::string wide = csvwidewarning(experiments); !wide.empty())
        warn(wide.substr(0, wide.size() - 1));
    return 0;
}

std::string WithoutColourMarks(const char* log)
{
    std::string plain;
    for (const char* p = log ? log : ""; *p;) {
        // "#digits#" opening a line is a colour mark.
        if (*p == '#') {
            const char* q = p + 1;
            while (*q >= '0' && *q <= '9')
                ++q;
            if (q > p + 1 && *q == '#')
                p = q + 1;
        }
        const char* nl = strchr(p, '\n');
        const char* end = nl ? nl + 1 : p + strlen(p);
        plain.append(p, size_t(end - p));
        p = end;
    }
    return plain;
}
