// The comparator in a clustering project: the section "ClassCompare" with
// the number of columns, then one section "ClassComp%d" per column, left to
// right, with the classification's name, its items (gene, cell) and its
// cells' heights and names.
#include "engine/report.h"
#include "engine/tagtext.h"
#include "treecompare/classsections.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"

#include <string>
#include <vector>

int GraphComperator::SaveClassCompare(FILE* f)
{
    OpenTag(f, "ClassCompare");
    PutOneValue(f, "curnbrofclass", "%d", int(nbrclass));
    CloseTag(f, "ClassCompare");
    for (int i = 0; i < nbrclass; ++i) {
        const classstr& c = Column(i);
        const std::string section = "ClassComp" + std::to_string(i);
        const std::string items = section + "table", heights = section + "tabgrpy", names = section + "namegrp";
        OpenTag(f, section.c_str());
        PutOneValue(f, "thename", "%s", c.name);
        PutOneValue(f, "diskbased", "%d", int(c.diskbased));
        PutOneValue(f, "quality", "%.5f", c.quality);
        BHOpenArray(f, items.c_str(), int(c.nbritems));
        for (uint32_t k = 0; k < c.nbritems; ++k) {
            const classitem& it = c.items[k];
            // The outlier cell is written as the gene count, which reads back as the outlier group.
            PutOneArrayValue(f, int(k), "%d %d %d", int(it.gene), int(it.outlier ? c.nbritems : it.cluster), 0);
        }
        CloseArray(f, items.c_str());
        BHOpenArray(f, heights.c_str(), int(c.nbrgroups));
        for (uint32_t g = 0; g < c.nbrgroups; ++g)
            PutOneArrayValue(f, int(g), "%d", int(c.cells[g].y));
        CloseArray(f, heights.c_str());
        BHOpenArray(f, names.c_str(), int(c.nbrgroups));
        for (uint32_t g = 0; g < c.nbrgroups; ++g)
            PutOneArrayValueString(f, int(g), c.names[g] ? c.names[g] : "");
        CloseArray(f, names.c_str());
        CloseTag(f, section.c_str());
    }
    return 0;
}

namespace {
// The index of a section's arrays, freed at the end of its scope.
struct arrayindex {
    tagindextype table;
    ~arrayindex() { freetagindex(table); }
};

}  // namespace

int GraphComperator::OpenClassCompare(FILE* f, BHString* buffer)
{
    BHString own;
    BHString& section = buffer ? *buffer : own;
    auto missing = [] {
        message(0, "%s", kMissingClassification);
        return 1;
    };
    long count = 0;
    if (opensection(f, "ClassCompare", section) != 0 || !sectionint(section, "curnbrofclass", count) || count < 0 ||
        count > MAXCLASSIF)
        return missing();
    const uint32_t n = genecount;
    std::vector<uint32_t> groups(n ? n : 1), heights;
    std::vector<uint8_t> seen;
    std::vector<const char*> members;
    for (long i = 0; i < count; ++i) {
        const std::string name = "ClassComp" + std::to_string(i);
        std::string title;
        arrayindex index;
        if (opensection(f, name.c_str(), section) != 0 || !sectionvalue(section, "thename", title))
            return missing();
        GetArrayIndex(index.table, section);
        // The cells' heights first: their number bounds the cells of the items.
        const int cells = GetArraySize((name + "tabgrpy").c_str(), section);
        if (cells < 0 || cells > int(MAXCLASSCELLS) ||
            !arraymembers(section, index.table, (name + "tabgrpy").c_str(), cells, members))
            return missing();
        heights.assign(size_t(cells) + 1, 0);
        for (int g = 0; g < cells; ++g) {
            long y = 0;
            if (!memberint(members[size_t(g)], -32768, 32767, y))
                return missing();
            heights[size_t(g)] = uint32_t(y);
        }
        if (!arraymembers(section, index.table, (name + "table").c_str(), int(n), members))
            return missing();
        std::fill(groups.begin(), groups.end(), 0u);
        seen.assign(size_t(cells) + 1, 0);
        uint32_t distinct = 0;
        for (uint32_t k = 0; k < n; ++k) {
            long item[3] = {0, 0, 0};
            if (!memberints(members[k], item, 3))
                return missing();
            const long gene = item[0], cell = item[1];
            if (gene < 0 || gene >= long(n) || (cell != long(n) && (cell < 0 || cell >= cells)))
                return missing();
            groups[size_t(gene)] = uint32_t(cell);
            uint8_t& mark = seen[cell == long(n) ? size_t(cells) : size_t(cell)];
            distinct += mark ? 0 : 1;
            mark = 1;
        }
        // Every cell needs its height.
        if (distinct > uint32_t(cells))
            return missing();
        title = title.substr(0, 255);
        const int slot = AddOneClassification(groups.data(), n, n, 1, title.c_str(), 0, -1, nullptr,
                                              CLASSNOTEVALUATED, nullptr, heights.data());
        const int names = GetArraySize((name + "namegrp").c_str(), section);
        if (slot >= 0 && names >= 0 && arraymembers(section, index.table, (name + "namegrp").c_str(), names, members))
            for (int g = 0; g < names && g < slots[slot].nbrgroups; ++g)
                if (members[size_t(g)])
                    SetCellName(slot, g, membertext(members[size_t(g)], 255).c_str());
    }
    repaint = 1;
    return 0;
}

void saveclasscomparesections(FILE* stream)
{
    if (thegraphcomperator)
        thegraphcomperator->SaveClassCompare(stream);
}

void openclasscomparesections(FILE* stream, BHString& section)
{
    if (thegraphcomperator)
        thegraphcomperator->OpenClassCompare(stream, &section);
}
