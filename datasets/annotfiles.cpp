/*
 * Reads and writes the tab-separated query and annotation files and pairs annotation lines with
 * loaded genes. The two list readers work alike: the first empty line ends the content, but
 * reading goes on so that the returned count covers the whole file. ReadAnnotUpdate fetches the
 * sections of an update file, and AnnotTableText reduces its table to the four columns that
 * AnnotCells splits again when the annotation file is read.
 */
#include "datasets/annotfiles.h"

#include "engine/bhstring.h"
#include "engine/lineio.h"
#include "engine/safefile.h"
#include "engine/tagtext.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>

namespace {

using fileptr = std::unique_ptr<FILE, int (*)(FILE*)>;

fileptr openread(const std::string& path) { return fileptr(fopen(path.c_str(), "rb"), fclose); }

} // namespace

// Writes q after both marks are found, so a refused template leaves it as it was. "a<b>c<d>e"
// gives prefix "a", field "b" and suffix "c<d>e"; "<>" is accepted with an empty field.
bool SplitQueryTemplate(const std::string& t, QueryEngine& q)
{
    const size_t open = t.find('<');
    if (open == std::string::npos)
        return false;
    const size_t close = t.find('>', open);
    if (close == std::string::npos)
        return false;
    q.prefix = t.substr(0, open);
    q.field = t.substr(open + 1, close - open - 1);
    q.suffix = t.substr(close + 1);
    q.complete = true;
    return true;
}

int ReadQueryList(const std::string& path, std::vector<QueryEngine>& engines)
{
    engines.clear();
    fileptr f = openread(path);
    if (!f)
        return -1;
    macfgets_reset();
    int lines = 0;
    bool ended = false;
    for (std::string line; rvgets(line, f.get());) {
        ++lines;
        if (line.empty())
            ended = true;
        if (ended)
            continue;
        const size_t tab = line.find('\t');
        // Without a tab there is no template, and a tab in first place means there is no name.
        if (tab == std::string::npos || tab == 0)
            continue;
        QueryEngine q;
        q.name = line.substr(0, std::min(tab, kAnnotCellMax));
        // The cell is cut before it is split, so a template whose first '>' lies beyond
        // kAnnotCellMax characters is left out.
        std::string t = line.substr(tab + 1);
        t = t.substr(0, t.find('\t')).substr(0, kAnnotCellMax);
        if (SplitQueryTemplate(t, q))
            engines.push_back(std::move(q));
    }
    return lines;
}

bool WriteQueryList(const std::string& path, const std::vector<QueryEngine>& engines)
{
    // A query without a template must be skipped: it would be written as "<>", which reads back as
    // a complete query with an empty field.
    std::string text;
    for (const QueryEngine& q : engines)
        if (q.complete)
            text += q.name + "\t" + q.prefix + "<" + q.field + ">" + q.suffix + "\n";
    return writefileatomically(path.c_str(), text.data(), text.size());
}

std::vector<std::string> AnnotCells(const std::string& line)
{
    std::vector<std::string> cells;
    // "a", tab, tab, "b" gives three cells, the middle one empty. After "a" and a final tab,
    // `from` equals the line's size and the loop ends with one cell.
    for (size_t from = 0; from < line.size();) {
        const size_t tab = line.find('\t', from);
        const size_t end = tab == std::string::npos ? line.size() : tab;
        cells.push_back(line.substr(from, std::min(end - from, kAnnotCellMax)));
        if (tab == std::string::npos)
            break;
        from = tab + 1;
    }
    return cells;
}

int ReadAnnotationFile(const std::string& path, std::vector<std::vector<std::string>>& lines)
{
    lines.clear();
    fileptr f = openread(path);
    if (!f)
        return -1;
    macfgets_reset();
    int count = 0;
    bool ended = false;
    for (std::string line; rvgets(line, f.get());) {
        ++count;
        if (line.empty())
            ended = true;
        if (!ended)
            lines.push_back(AnnotCells(line));
    }
    return count;
}

// Sorts index lists rather than the texts, then walks both in step. IDs {B, A, B} with names {A,
// B} give {1, 0, -1}: the second B finds no gene left.
std::vector<int> PairAnnotations(const std::vector<std::string>& ids, const std::vector<const char*>& names)
{
    std::vector<size_t> byid(ids.size()), byname(names.size());
    std::iota(byid.begin(), byid.end(), 0);
    std::iota(byname.begin(), byname.end(), 0);
    // Stable: of equal IDs the first line pairs, of equal names the first gene.
    std::stable_sort(byid.begin(), byid.end(), [&](size_t a, size_t b) { return ids[a] < ids[b]; });
    std::stable_sort(byname.begin(), byname.end(), [&](size_t a, size_t b) {
        // A null name sorts as "", and the walk below must read it the same way or the two orders
        // would disagree.
        return std::string_view(names[a] ? names[a] : "") < std::string_view(names[b] ? names[b] : "");
    });
    std::vector<int> gene(ids.size(), -1);
    for (size_t i = 0, g = 0; i < byid.size() && g < byname.size();) {
        const std::string_view id = ids[byid[i]];
        const std::string_view name = names[byname[g]] ? names[byname[g]] : "";
        if (id == name) {
            gene[byid[i]] = int(byname[g]);
            ++i, ++g;
        } else if (name < id) {
            ++g;
        } else {
            ++i;
        }
    }
    return gene;
}

bool ReadAnnotUpdate(const std::string& path, AnnotUpdate& update)
{
    update = AnnotUpdate{};
    fileptr f = openread(path);
    if (!f)
        return false;
    BHString section;
    if (OpenSectionTag(f.get(), "GENEHYPERLINKS", section, 0, 0) == 0) {
        update.hyperlinks = true;
        update.links.assign(section.getText() ? section.getText() : "", size_t(section.length()));
    }
    section.reset();
    if (OpenSectionTag(f.get(), "MAPPED_FILE", section, 0, 0) == 0) {
        update.mapped = true;
        update.table.assign(section.getText() ? section.getText() : "", size_t(section.length()));
    }
    return true;
}

std::string AnnotTableText(const std::string& table, int* lines)
{
    std::string text;
    int count = 0;
    const char* cursor = table.c_str();
    for (std::string line; rvgets(line, &cursor) && !line.empty();) {
        const std::vector<std::string> cells = AnnotCells(line);
        // A missing cell still gets its tab, so the columns keep their places: cells a to e become
        // a, b, e and an empty fourth.
        for (size_t c : {0, 1, 4, 9}) {
            if (c < cells.size())
                text += cells[c];
            text += '\t';
        }
        text += '\n';
        ++count;
    }
    if (lines)
        *lines = count;
    return text;
}
