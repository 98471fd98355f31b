/*
 * Writes and reads two groups of project sections, the compared classifications and the colouring
 * schemes, and keeps their data between the preparation of a data set and its release. A writer
 * puts out a head section with the count, then one numbered section per entry; its reader follows
 * that count. The keepers pass save and open on to these functions. They learn the gene count in
 * prepared, which the readers check every entry against, so prepared has to come before open.
 */
#include "model/project/panesections.h"

#include "engine/bhstring.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/tagtext.h"
#include "model/data/dataset.h"
#include "model/project/classsections.h"
#include "model/project/ksgproject.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reports an absent or damaged section and gives 1, which the readers return as their failure; 0
// is success.
int missing()
{
    message(0, "%s", kMissingClassification);
    return 1;
}

// The index of a section's arrays, freed at the end of its scope.
struct arrayindex {
    tagindextype table;
    ~arrayindex() { freetagindex(table); }
};

// A column's place: after every column with as many clusters or fewer.
int columnkey(const comparatorcolumn& c)
{
    // The outlier cell is left out: flags 0, 0, 1 count as 2, like two cells without an outlier.
    return int(c.outlier.size()) - int(std::count(c.outlier.begin(), c.outlier.end(), uint8_t(1)));
}

// The search stops at the first larger count, so it relies on the columns being in ascending order
// and keeps them so: among counts 2, 3, 5 a new 3 goes to index 2, behind its equal.
void placecolumn(comparatordata& data, comparatorcolumn&& column)
{
    const int key = columnkey(column);
    size_t at = 0;
    while (at < data.columns.size() && columnkey(data.columns[at]) <= key)
        ++at;
    // Taken out first, so that the clamping below finds the new column empty and leaves its values
    // alone.
    std::vector<int16_t> heights = std::move(column.heights);
    data.columns.insert(data.columns.begin() + long(at), std::move(column));
    // Laying the columns out again holds every column but the first within
    // the drawing area; the new one then takes its own heights.
    for (size_t c = 1; c < data.columns.size(); ++c)
        for (int16_t& y : data.columns[c].heights)
            y = std::clamp<int16_t>(y, 0, 1000);
    data.columns[at].heights = std::move(heights);
}

} // namespace

// Array names start with their section's name, and readcomparator builds the same ones, so both
// functions have to change together.
void writecomparator(FILE* f, const comparatordata& data)
{
    OpenTag(f, "ClassCompare");
    PutOneValue(f, "curnbrofclass", "%d", int(data.columns.size()));
    CloseTag(f, "ClassCompare");
    for (size_t i = 0; i < data.columns.size(); ++i) {
        const comparatorcolumn& c = data.columns[i];
        const std::string section = "ClassComp" + std::to_string(i);
        const std::string items = section + "table", heights = section + "tabgrpy", names = section + "namegrp",
                          colours = section + "colors";
        const int cells = int(c.outlier.size());
        OpenTag(f, section.c_str());
        PutOneValue(f, "thename", "%s", c.name.c_str());
        PutOneValue(f, "diskbased", "%d", int(c.diskbased));
        PutOneValue(f, "quality", "%.5f", c.quality);
        BHOpenArray(f, items.c_str(), int(c.items.size()));
        // An item goes out as gene, cell and 0; the reader wants three numbers but uses two. With
        // 5 genes, one in the outlier cell gets 5 as its cell.
        for (size_t k = 0; k < c.items.size(); ++k) {
            const auto [gene, cell] = c.items[k];
            // The outlier cell is written as the gene count, which reads back as the outlier group.
            const bool outlier = cell < c.outlier.size() && c.outlier[cell];
            PutOneArrayValue(f, int(k), "%d %d %d", int(gene), int(outlier ? c.items.size() : cell), 0);
        }
        CloseArray(f, items.c_str());
        BHOpenArray(f, heights.c_str(), cells);
        for (int g = 0; g < cells; ++g)
            PutOneArrayValue(f, g, "%d", int(size_t(g) < c.heights.size() ? c.heights[size_t(g)] : 0));
        CloseArray(f, heights.c_str());
        BHOpenArray(f, names.c_str(), cells);
        for (int g = 0; g < cells; ++g)
            PutOneArrayValueString(f, g, size_t(g) < c.names.size() ? c.names[size_t(g)].c_str() : "");
        CloseArray(f, names.c_str());
        // The colours tell which cell is which cluster: they come back as shown.
        if (c.colours.size() == size_t(cells)) {
            BHOpenArray(f, colours.c_str(), cells);
            for (int g = 0; g < cells; ++g)
                PutOneArrayValue(f, g, "%u", unsigned(c.colours[size_t(g)]));
            CloseArray(f, colours.c_str());
        }
        CloseTag(f, section.c_str());
    }
}

// Adds the project's classifications to the columns already in data, checking each one before it
// is placed. It stops with 1 at the first damaged one and keeps those before it; one skipped for
// lack of room does not make it fail.
int readcomparator(FILE* f, BHString& section, uint32_t n, comparatordata& data)
{
    long count = 0;
    if (opensection(f, "ClassCompare", section) != 0 || !sectionint(section, "curnbrofclass", count) || count < 0 ||
        count > MAXCOMPAREDCLASSIF)
        return missing();
    std::vector<uint32_t> groups(n);
    std::vector<int32_t> heights;
    std::vector<const char*> members;
    for (long i = 0; i < count; ++i) {
        const std::string name = "ClassComp" + std::to_string(i);
        std::string title;
        // Lives for one pass of the loop, so that every return and continue below frees it.
        arrayindex index;
        if (opensection(f, name.c_str(), section) != 0 || !sectionvalue(section, "thename", title))
            return missing();
        GetArrayIndex(index.table, section);
        // The cells' heights first: their number bounds the cells of the items.
        const int cells = GetArraySize((name + "tabgrpy").c_str(), section);
        if (cells < 0 || cells > int(MAXCLASSCELLS) ||
            !arraymembers(section, index.table, (name + "tabgrpy").c_str(), cells, members))
            return missing();
        // The extra slot stays 0 and keeps the later copy in range: genes the items leave out can
        // add group 0, so up to cells + 1 groups may be present.
        heights.assign(size_t(cells) + 1, 0);
        for (int g = 0; g < cells; ++g) {
            long y = 0;
            if (!memberint(members[size_t(g)], -32768, 32767, y))
                return missing();
            heights[size_t(g)] = int32_t(y);
        }
        if (!arraymembers(section, index.table, (name + "table").c_str(), int(n), members))
            return missing();
        // Group `cells` stands for the outlier cell, written as the gene
        // count; a gene the items leave out is in group 0.
        std::fill(groups.begin(), groups.end(), 0u);
        std::vector<uint8_t> seen(size_t(cells) + 1, 0);
        for (uint32_t k = 0; k < n; ++k) {
            long item[3] = {0, 0, 0};
            if (!memberints(members[k], item, 3))
                return missing();
            const long gene = item[0], cell = item[1];
            // Checked before the numbers are used as indexes. With 5 genes and 3 cells, cell 5
            // becomes group 3, 0 to 2 stay, and 3 or 4 fails.
            if (gene < 0 || gene >= long(n) || (cell != long(n) && (cell < 0 || cell >= cells)))
                return missing();
            groups[size_t(gene)] = cell == long(n) ? uint32_t(cells) : uint32_t(cell);
            seen[groups[size_t(gene)]] = 1;
        }
        // Every cell needs its height.
        if (std::count(seen.begin(), seen.end(), uint8_t(1)) > cells)
            return missing();
        if (data.columns.size() >= size_t(MAXCOMPAREDCLASSIF)) {
            message(0, "Too many classifications. Please remove one first.");
            continue;
        }

        // The cells are the groups present in ascending order of their
        // numbers, the outlier cell's being the gene count.
        std::vector<std::pair<uint32_t, uint32_t>> present;  // number, group
        // Marked again from the final groups: a gene listed twice counts only for its last cell,
        // and a gene not listed counts for group 0.
        std::fill(seen.begin(), seen.end(), uint8_t(0));
        for (uint32_t g : groups)
            seen[g] = 1;
        for (size_t v = 0; v < seen.size(); ++v)
            if (seen[v])
                present.emplace_back(v == size_t(cells) ? n : uint32_t(v), uint32_t(v));
        std::sort(present.begin(), present.end());
        if (present.size() > MAXCLASSCELLS) {
            message(0, "Too many groups in classification (%u, at most %u).", unsigned(present.size()),
                    MAXCLASSCELLS);
            continue;
        }
        comparatorcolumn c;
        // Squeezes the groups into consecutive cells. With 5 genes, 3 cells and groups 0, 1, 3, 0,
        // 1, present holds (0,0), (1,1), (5,3), so group 3, the outlier, gets rank 2 and the flags
        // are 0, 0, 1.
        std::vector<uint32_t> rank(seen.size(), 0);
        for (const auto& [number, group] : present) {
            rank[group] = uint32_t(c.outlier.size());
            c.outlier.push_back(group == uint32_t(cells) ? 1 : 0);
        }
        // A counting sort by cell. In that example the shifted counts 0, 2, 2, 1 add up to the
        // starts 0, 2, 4, 5; each placed gene moves its cell's start on, giving the gene order 0,
        // 3, 1, 4, 2.
        std::vector<uint32_t> start(c.outlier.size() + 1, 0);
        for (uint32_t g = 0; g < n; ++g)
            ++start[rank[groups[g]] + 1];
        for (size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        c.items.resize(n);
        for (uint32_t g = 0; g < n; ++g) {
            const uint32_t cell = rank[groups[g]];
            c.items[start[cell]++] = {g, cell};
        }
        for (size_t k = 0; k < c.outlier.size(); ++k)
            c.heights.push_back(int16_t(heights[k] & 0xFFFF));
        // Cut to length first, then to what follows the last sign: "data/run:old" leaves "old".
        title = title.substr(0, 255);
        const size_t cut = title.find_last_of("/:");
        c.name = cut == std::string::npos ? title : title.substr(cut + 1);
        // The saved diskbased and quality are not read; every column from a project gets these two
        // values.
        c.diskbased = 1;
        c.quality = CLASSNOTEVALUATED;
        c.names.assign(c.outlier.size(), std::string());
        const int names = GetArraySize((name + "namegrp").c_str(), section);
        if (names >= 0 && arraymembers(section, index.table, (name + "namegrp").c_str(), names, members))
            for (size_t g = 0; g < size_t(names) && g < c.names.size(); ++g)
                if (members[g])
                    c.names[g] = membertext(members[g], 255);
        // Colours are kept only whole: a damaged array leaves the matched ones.
        const int colours = GetArraySize((name + "colors").c_str(), section);
        if (colours == int(c.outlier.size()) &&
            arraymembers(section, index.table, (name + "colors").c_str(), colours, members)) {
            for (int g = 0; g < colours; ++g) {
                long v = 0;
                if (!members[size_t(g)] || !memberint(members[size_t(g)], 0, 0xFFFFFF, v)) {
                    c.colours.clear();
                    break;
                }
                c.colours.push_back(uint32_t(v));
            }
        }
        placecolumn(data, std::move(c));
    }
    return 0;
}

// Builds s from one group number per gene, -1 meaning unclassified. Those genes share a new group
// after the highest one: 0, 2, -1 gives lastgroup 3 and the groups 0, 2, 3. A number without
// genes, here 1, still gets a name. With too many groups it reports that and gives false, leaving
// s untouched.
bool makescheme(colourscheme& s, const uint32_t* groupofgene, uint32_t n, const char* name,
                const char* const* groupnames, char marked, int nbrnames)
{
    uint32_t last = 0;
    bool unclassified = false;
    for (uint32_t o = 0; o < n; ++o) {
        const uint32_t g = groupofgene ? groupofgene[o] : uint32_t(-1);
        if (g == uint32_t(-1))
            unclassified = true;
        else
            last = std::max(last, g);
    }
    if (last + (unclassified ? 1 : 0) > MAXSCHEMEGROUPS) {
        message(0, "Too many groups in coloring scheme (%u, at most %u).", last + 1, MAXSCHEMEGROUPS);
        return false;
    }
    s.marked = marked;
    s.groups.assign(groupofgene ? groupofgene : nullptr, groupofgene ? groupofgene + n : nullptr);
    // Adds entries only when groupofgene is null: all genes are then -1 and end in group 1, since
    // last is 0.
    s.groups.resize(n, -1);
    s.lastgroup = int32_t(last) + (unclassified ? 1 : 0);
    for (int32_t& g : s.groups)
        if (g == -1)
            g = s.lastgroup;
    s.name = name ? std::string(name).substr(0, 255) : std::string();
    s.groupnames.clear();
    // With a negative nbrnames the bound is off and groupnames needs lastgroup + 1 entries; a null
    // entry is allowed and becomes Unclassified.
    for (int32_t g = 0; g <= s.lastgroup; ++g) {
        if (!groupnames)
            s.groupnames.push_back(kv_format("Cluster %u", unsigned(g + 1)));
        else if (nbrnames >= 0 && g >= nbrnames)
            s.groupnames.push_back("Unclassified");
        else
            s.groupnames.push_back(groupnames[g] ? groupnames[g] : "Unclassified");
    }
    return true;
}

void writeschemes(FILE* f, const schemedata& data)
{
    OpenTag(f, "ColorScheme");
    PutOneValue(f, "isenabled", "%d", int(data.enabled));
    PutOneValue(f, "stripenabled", "%d", int(data.strip));
    PutOneValue(f, "curnbrofschemes", "%d", int(data.schemes.size()));
    PutOneValue(f, "curselscheme", "%d", int(data.selected));
    CloseTag(f, "ColorScheme");
    for (size_t i = 0; i < data.schemes.size(); ++i) {
        const colourscheme& s = data.schemes[i];
        const std::string section = "ColorScheme" + std::to_string(i);
        const std::string names = section + "tablename", groups = section + "clusterobj";
        OpenTag(f, section.c_str());
        PutOneValue(f, "colschemename", "%s", s.name.c_str());
        // Unclassified genes already have lastgroup as their number, so no -1 reaches the file and
        // the count includes their group.
        PutOneValue(f, "nofcluster", "%d", int(s.lastgroup + 1));
        BHOpenArray(f, names.c_str(), int(s.groupnames.size()));
        for (size_t g = 0; g < s.groupnames.size(); ++g)
            PutOneArrayValueString(f, int(g), s.groupnames[g].c_str());
        CloseArray(f, names.c_str());
        BHOpenArray(f, groups.c_str(), int(s.groups.size()));
        for (size_t o = 0; o < s.groups.size(); ++o)
            PutOneArrayValue(f, int(o), "%d", int(s.groups[o]));
        CloseArray(f, groups.c_str());
        CloseTag(f, section.c_str());
    }
}

// Adds the schemes to those in data, one at a time, so the ones before a damaged section stay when
// it gives 1.
int readschemes(FILE* f, BHString& section, uint32_t n, schemedata& data)
{
    long isenabled = 0, strip = 0, count = 0, selected = -1;
    if (opensection(f, "ColorScheme", section) != 0 || !sectionint(section, "isenabled", isenabled) ||
        !sectionint(section, "stripenabled", strip) || !sectionint(section, "curnbrofschemes", count) ||
        !sectionint(section, "curselscheme", selected))
        return missing();
    // A project never holds more schemes than there is room for.
    if (count < 0 || count > MAXCOLOURSCHEMES - long(data.schemes.size()) || selected < -1 || selected >= count)
        return missing();
    data.enabled = 1;
    data.strip = strip ? 1 : 0;
    tagindextype index;
    std::vector<const char*> members;
    std::vector<uint32_t> groups(n);
    for (long i = 0; i < count; ++i) {
        const std::string name = "ColorScheme" + std::to_string(i);
        std::string schemename;
        long groupcount = 0;
        if (opensection(f, name.c_str(), section) != 0 || !sectionvalue(section, "colschemename", schemename) ||
            !sectionint(section, "nofcluster", groupcount) || groupcount < 1 || groupcount > long(MAXSCHEMEGROUPS) ||
            !GetArrayIndex(index, section) ||
            !arraymembers(section, index, (name + "tablename").c_str(), int(groupcount), members)) {
            // The index is freed by hand here: a return added before the common freetagindex below
            // needs its own call.
            freetagindex(index);
            return missing();
        }
        // Copied now because members is filled again with the genes' groups.
        std::vector<std::string> names;
        for (const char* m : members) {
            if (!m) {
                freetagindex(index);
                return missing();
            }
            names.push_back(membertext(m, 254));
        }
        const bool complete = arraymembers(section, index, (name + "clusterobj").c_str(), int(n), members);
        freetagindex(index);
        if (!complete)
            return missing();
        for (uint32_t o = 0; o < n; ++o) {
            long g = 0;
            if (!memberint(members[o], 0, groupcount - 1, g))
                return missing();
            groups[o] = uint32_t(g);
        }
        // They point into names, which has to stay unchanged until makescheme has copied the
        // texts.
        std::vector<const char*> pointers;
        for (const std::string& s : names)
            pointers.push_back(s.c_str());
        // The file has no field for this; the scheme is known by having two groups and by the
        // exact name of the second.
        const char marked = groupcount == 2 && names[1] == "Marked genes" ? 1 : 0;
        colourscheme s;
        // The group count is worked out again from the genes: with 4 saved names but no gene above
        // group 2, three groups come back.
        if (makescheme(s, groups.data(), n, schemename.substr(0, 255).c_str(), pointers.data(), marked,
                       int(pointers.size()))) {
            data.selected = int16_t(data.schemes.size());
            data.schemes.push_back(std::move(s));
        }
    }
    data.selected = int16_t(selected);
    return 0;
}

namespace {

// The sections kept by a program without the panes, from a preparation to
// the release of the data set.
class ComparatorKeeper : public ComparatorSections {
public:
    bool takes() override { return held; }
    void save(FILE* stream) override { writecomparator(stream, data); }
    // The result can be dropped, as readcomparator has reported the failure itself.
    void open(FILE* stream, BHString& section) override { readcomparator(stream, section, genes, data); }
    void settings(signed char* shownoise, float* filter) override
    {
        *shownoise = data.shownoise;
        *filter = data.filter;
    }
    void setsettings(signed char shownoise, float filter) override
    {
        data.shownoise = shownoise;
        data.filter = filter;
    }
    // Like the comparator, made once and kept through a new preparation.
    void prepared(uint32_t n) override
    {
        if (held)
            return;
        data = comparatordata();
        genes = n;
        held = true;
    }
    // The data stays until the next prepared replaces it, but takes is false from here on.
    void released() override { held = false; }

private:
    comparatordata data;
    uint32_t genes = 0;
    bool held = false;
};

class SchemeKeeper : public PaneSections {
public:
    bool takes() override { return held; }
    void save(FILE* stream) override { writeschemes(stream, data); }
    void open(FILE* stream, BHString& section) override { readschemes(stream, section, genes, data); }
    // Made afresh with every preparation, with the host program's classification as "GeneSpring".
    void prepared(uint32_t n) override
    {
        data = schemedata();
        genes = n;
        held = true;
        if (nbrgsp == 0 || !gspclassif)
            return;
        // Genes without a record keep -1 and so share makescheme's extra group; of two records for
        // one gene the later one counts.
        std::vector<uint32_t> classes(n, uint32_t(-1));
        for (uint32_t r = 0; r < nbrgsp && r < MAXOBJDATA; ++r) {
            const gspclasstype& c = gspclassif[r];
            if (c.geneindex >= 0 && uint32_t(c.geneindex) < n)
                classes[uint32_t(c.geneindex)] = uint32_t(c.classnr);
        }
        colourscheme s;
        if (makescheme(s, classes.data(), n, "GeneSpring", gspgnames, 0, int(gspnofclasses))) {
            data.schemes.push_back(std::move(s));
            data.selected = 0;
        }
    }
    void released() override { held = false; }

private:
    schemedata data;
    uint32_t genes = 0;
    bool held = false;
};

} // namespace

// Both keepers are made on the first call and last until the program ends, so the installed
// pointers stay valid; a further call installs the same objects again.
void installsectionkeepers()
{
    static ComparatorKeeper comparator;
    static SchemeKeeper schemes;
    setcomparatorsections(&comparator);
    setschemesections(&schemes);
}
