#include "datasets/datasetmerge.h"

#include "datasets/datasetfile.h"
#include "engine/report.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kRed = 255;
constexpr int kGreen = 0x007F00;

// Sorts the gene lines (after the header) by ID; lines without one, and
// the closing entry, go last.
void sortgenelines(DatasetInterpreter& r)
{
    if (r.lines.size() < 2)
        return;
    std::stable_sort(r.lines.begin() + 1, r.lines.end(), [](const DatasetLine& a, const DatasetLine& b) {
        return csvlinestrup(&a, &b) < 0;
    });
}

// Whether a description cell, as ExtractColumns wrote it, holds anything.
bool describes(const BHString& cell)
{
    const char* t = cell.getText();
    const int n = cell.length();
    return t && n > 0 && !(n == 1 || (n == 3 && t[0] == '"' && t[1] == '"'));
}

void appendid(const char* id, BHString* out)
{
    // An ID holding a comma would split the line: it is written in quotes.
    if (strchr(id, ',')) {
        out->append("\"", 1);
        out->append(id);
        out->append("\",", 2);
    } else {
        out->append(id);
        out->append(",", 1);
    }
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

} // namespace

void MergeDatasetTexts(const std::vector<DatasetInterpreter*>& readers, const std::vector<std::string>& names,
                       BHString* out)
{
    const size_t n = readers.size();
    if (n == 0 || names.size() != n)
        return;
    size_t total = 0;
    for (DatasetInterpreter* r : readers) {
        sortgenelines(*r);
        total += size_t(r->text.length()) + size_t(r->nbrlines) * 8;
    }
    out->reserve(size_t(out->length()) + total + 1024);

    // Header: the first file's attribute names and description header, then
    // every file's experiments named after their file.
    ExtractColumns(readers[0]->lines[0].start, 0, 1, out, "|Experiment");
    ExtractColumns(readers[0]->lines[0].start, 1, 2, out, nullptr);
    for (size_t f = 0; f < n; ++f) {
        const std::string suffix = "|" + names[f];
        ExtractColumns(readers[f]->lines[0].start, 2, readers[f]->nbrheadercells, out, suffix.c_str());
    }
    endline(out);

    // One cursor per file, one pass over all of them.
    std::vector<size_t> cursor(n, 1);
    BHString description;
    for (;;) {
        const char* id = nullptr;
        for (size_t f = 0; f < n; ++f) {
            const char* c = readers[f]->lines[cursor[f]].firstcell;
            if (c && (!id || strcmp(c, id) < 0))
                id = c;
        }
        if (!id)
            break;
        appendid(id, out);
        bool described = false;
        for (size_t f = 0; f < n && !described; ++f) {
            const DatasetLine& line = readers[f]->lines[cursor[f]];
            if (!line.firstcell || strcmp(line.firstcell, id) != 0)
                continue;
            description.truncate(0);
            ExtractColumns(line.start, 1, 2, &description, nullptr);
            if (describes(description)) {
                out->append(description.getText(), size_t(description.length()));
                described = true;
            }
        }
        if (!described)
            out->append(",", 1);
        // The ID's text lives in a file's line: compare before moving the cursors.
        const std::string key = id;
        for (size_t f = 0; f < n; ++f) {
            DatasetInterpreter& r = *readers[f];
            const int experiments = std::max(r.nbrheadercells - 2, 0);
            const DatasetLine& line = r.lines[cursor[f]];
            if (line.firstcell && key == line.firstcell) {
                // A short line still gives one cell per experiment.
                const int got = ExtractColumns(line.start, 2, r.nbrheadercells, out, nullptr);
                appendempty(experiments - got, out);
                ++cursor[f];
            } else {
                appendempty(experiments, out);
            }
        }
        endline(out);
    }
}

int MergeDatasetFiles(const std::vector<std::string>& paths, BHString* out, BHString* log)
{
    std::vector<std::unique_ptr<DatasetInterpreter>> owned;
    std::vector<DatasetInterpreter*> readers;
    std::vector<std::string> names;
    for (size_t k = 0; k < paths.size(); ++k) {
        const std::string& path = paths[k];
        log->appendf("#%d# %d -> %s\n", kRed, int(k), path.c_str());
        owned.push_back(std::make_unique<DatasetInterpreter>());
        DatasetInterpreter& r = *owned.back();
        if (r.FillFromPath(path.c_str(), int(k)) != 0) {
            message(-1, "Error while decoding %s", path.c_str());
            return 1;
        }
        log->appendf("#%d# size  %d\n", kGreen, r.text.length());
        log->appendf("#%d# cols  %d\n", kGreen, r.nbrheadercells);
        log->appendf("#%d# lines %d\n", kGreen, r.nbrlines);
        readers.push_back(&r);
        const size_t slash = path.rfind('/');
        names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    log->appendf("#%d#***** GENERATING OUTPUT *****\n", kRed);
    MergeDatasetTexts(readers, names, out);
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
