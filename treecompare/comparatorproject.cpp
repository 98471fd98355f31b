// The comparator in a clustering project: its columns handed over as the
// project's data (model/project/panesections.h), which reads and writes the
// sections, and the columns read added back.
#include "model/project/panesections.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"

#include <string>
#include <vector>

// Converts the comparator's classifications to and from comparatordata, the plain form that
// writecomparator and readcomparator work on. Saving runs Export and then writes the result;
// opening reads into a fresh comparatordata, and Take adds its columns to those already present
// through AddOneClassification. The two free functions at the end forward to thegraphcomperator
// and do nothing while it is null.
void GraphComperator::Export(comparatordata& data) const
{
    data.columns.clear();
    for (int i = 0; i < nbrclass; ++i) {
        const classstr& c = Column(i);
        comparatorcolumn column;
        column.name = c.name;
        column.diskbased = c.diskbased;
        column.quality = c.quality;
        column.items.reserve(c.nbritems);
        for (uint32_t k = 0; k < c.nbritems; ++k)
            column.items.emplace_back(c.items[k].gene, c.items[k].cluster);
        for (uint32_t g = 0; g < c.nbrgroups; ++g) {
            column.outlier.push_back(c.cells[g].outlier);
            column.heights.push_back(c.cells[g].y);
            column.names.emplace_back(c.names[g] ? c.names[g] : "");
            column.colours.push_back(c.cells[g].colour);
        }
        data.columns.push_back(std::move(column));
    }
    data.shownoise = static_cast<signed char>(showoutliers);
    data.filter = lowfit;
}

void GraphComperator::Take(const comparatordata& data)
{
    const uint32_t n = genecount;
    // With no genes the vector still holds one element, so groups.data() points at real storage.
    std::vector<uint32_t> groups(n ? n : 1), heights;
    for (const comparatorcolumn& column : data.columns) {
        // A column must list exactly one item per loaded gene; one of another size is skipped and
        // the rest are still added.
        if (column.items.size() != n)
            continue;
        // A gene in an outlier cell gets group n instead of its cell number: with 100 genes and
        // cell 3 flagged, its genes get 100.
        for (const auto& [gene, cell] : column.items)
            groups[gene] = cell < column.outlier.size() && column.outlier[cell] ? n : cell;
        heights.assign(column.heights.begin(), column.heights.end());
        // One entry more than there are cells, zero-filled: three cells with three heights give
        // four entries, the last 0.
        heights.resize(column.outlier.size() + 1, 0);
        const int slot = AddOneClassification(groups.data(), n, n, char(column.diskbased), column.name.c_str(), 0, -1,
                                              nullptr, column.quality, nullptr, heights.data());
        if (slot < 0)
            continue;
        for (size_t g = 0; g < column.names.size(); ++g)
            if (!column.names[g].empty())
                SetCellName(slot, int(g), column.names[g].c_str());
        // The heights as the data hold them: placing a column lays the others out again.
        classstr& c = slots[slot];
        for (uint32_t g = 0; g < c.nbrgroups && g < column.heights.size(); ++g)
            c.cells[g].y = column.heights[g];
        // Colours are taken only as a full set; with any other count the cells keep the ones they
        // got when the column was added.
        if (column.colours.size() == c.nbrgroups)
            for (uint32_t g = 0; g < c.nbrgroups; ++g)
                c.cells[g].colour = column.colours[g];
    }
}

int GraphComperator::SaveClassCompare(FILE* f)
{
    comparatordata data;
    Export(data);
    writecomparator(f, data);
    return 0;
}

int GraphComperator::OpenClassCompare(FILE* f, BHString* buffer)
{
    BHString own;
    comparatordata data;
    const int status = readcomparator(f, buffer ? *buffer : own, genecount, data);
    // Take runs whatever the status, so columns already in data are added even when it is
    // non-zero; only the repaint depends on it.
    Take(data);
    if (status == 0)
        repaint = 1;
    return status;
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
