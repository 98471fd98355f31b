// The comparator's spreadsheet mode: every gene with its name, its
// description and a bar in the colour of its cell in each classification.
#include "engine/callbacks.h"
#include "graphics/clipscope.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "treecompare/comparator.h"
#include "views/drawhelp.h"

#include <algorithm>
#include <cstring>

// Draws and sorts the comparator's table of genes. lineorder maps a table line to a gene index: a
// header click permutes it, and DrawOneLine looks each line's gene up in it, so the gene data
// never move. The sort predicates are plain functions without a context argument, so the
// classification to sort by reaches them through curclassind, which must be set before the sort
// starts. ResetTable sets the column widths as fractions of the line.
BHKSCompTable* tabptr = nullptr;
classstr* curclassind = nullptr;

namespace {

// Gives an empty string for a missing gene or text, so the strcmp calls in the predicates never
// get null.
const char* genetext(uint32_t gene, bool description)
{
    if (!objdata || gene >= MAXOBJDATA || !objdata[gene])
        return "";
    const char* t = description ? objdata[gene]->description : objdata[gene]->name;
    return t ? t : "";
}

// The cell of a gene in a classification, -1 when it holds none.
int cellof(const classstr& c, uint32_t gene)
{
    // items is not in gene order here: itemindex gives the position of a gene's item in it.
    return c.items && c.itemindex && gene < c.nbritems ? int(c.items[c.itemindex[gene]].cluster) : -1;
}

}  // namespace

// Equal names fall back to the gene index, which keeps the order the same however the lines stood
// before.
bool complineorfascend(uint32_t a, uint32_t b)
{
    const int c = strcmp(genetext(a, false), genetext(b, false));
    return c != 0 ? c < 0 : a < b;
}

bool complinenameascend(uint32_t a, uint32_t b)
{
    const int c = strcmp(genetext(a, true), genetext(b, true));
    return c != 0 ? c < 0 : a < b;
}

// Genes without a cell count as -1 and come first. Genes of one cell compare equal, so the stable
// sort keeps their previous order: sorting by name and then by a classification lists each cell by
// name.
bool complineclassascend(uint32_t a, uint32_t b)
{
    return curclassind && cellof(*curclassind, a) < cellof(*curclassind, b);
}

BHKSCompTable::BHKSCompTable(int columns_, int x_, int y_, int w_, int h_, GraphComperator* owner_,
                             unsigned long genecount)
    : BHTable(columns_, x_, y_, w_, h_), owner(owner_), lineorder(genecount)
{
    for (uint32_t g = 0; g < genecount; ++g)
        lineorder[g] = g;
    SetHeaderTitle(0, "Name");
    SetHeaderTitle(1, "Description");
    SetCanSort(1);
}

void BHKSCompTable::HandleClickOnHeader(int column, char redraw)
{
    // The selection is held by line number, so after a sort it would point at other genes.
    selected = -1;
    selcount = 0;
    ClearFlags();
    tabptr = this;
    const int count = owner ? owner->nbrclass : 0;
    // Only the first `lines` entries are sorted, and a negative count sorts none.
    const size_t n = std::min(lineorder.size(), size_t(lines > 0 ? lines : 0));
    if (column == 0) {
        std::stable_sort(lineorder.begin(), lineorder.begin() + long(n), complineorfascend);
    } else if (column == 1) {
        std::stable_sort(lineorder.begin(), lineorder.begin() + long(n), complinenameascend);
    } else if (column >= 2 && column - 2 < count) {
        curclassind = &owner->Column(column - 2);
        std::stable_sort(lineorder.begin(), lineorder.begin() + long(n), complineclassascend);
    }
    if (redraw) {
        PaintBody();
        repaint();
    }
}

void BHKSCompTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    if (line < 0 || size_t(line) >= lineorder.size() || !owner)
        return;
    const uint32_t gene = lineorder[size_t(line)];
    const bool chosen = line == selected || (size_t(line) < lineflags.size() && lineflags[size_t(line)]);
    const unsigned back = chosen ? 0xA08080 : (line & 1) ? 0xE0E0E0 : 0xF0F0F0;
    const float span = float(x2 - x1 - 1);
    float left = float(x1);
    for (int c = 0; c < columns; ++c) {
        // Widths are fractions of the line: 0.2 of a span of 1000 is 200 pixels. A zero width
        // hides the column.
        const float width = widths[size_t(c)] * span;
        if (width <= 0.0f)
            continue;
        // The running position stays a float and is cut to whole pixels only here, so each column
        // starts where the last one ended and rounding does not add up.
        const int l = int(left), r = int(left + width);
        left += width;
        views::fillbar(l, y1, r, y2, back);
        setcolor(0xB0B0B0);
        ::line(l, y1, l, y2);
        setcolor(chosen ? 0xFFFFFF : 0x000000);
        ClipScope clip(l, y1, r, y2);
        if (c == 0) {
            views::drawbold(l + 3, y1 + 3, genetext(gene, false));
        } else if (c == 1) {
            views::drawtext(l + 3, y1 + 3, genetext(gene, true));
        } else if (c - 2 < owner->nbrclass) {
            const classstr& s = owner->Column(c - 2);
            const int cell = cellof(s, gene);
            // Only the background and the left rule remain for a gene without a cell.
            if (cell < 0)
                continue;
            const bool outlier = s.cells[cell].outlier != 0;
            views::fillbar(l + 5, y1 + 1, r - 3, y2 - 1, outlier ? 0x0000FF : s.cells[cell].colour);
            if (outlier) {
                // An outlier's bar is crossed out: two black diagonals, each edged by a line one
                // pixel above and one below.
                setcolor(0x000000);
                ::line(l + 6, y1 + 2, r - 3, y2 - 3);
                ::line(r - 3, y1 + 2, l + 6, y2 - 3);
                setcolor(0x00007F);
                ::line(l + 6, y1 + 1, r - 3, y2 - 4);
                ::line(l + 6, y1 + 3, r - 3, y2 - 2);
                ::line(r - 3, y1 + 1, l + 6, y2 - 4);
                ::line(r - 3, y1 + 3, l + 6, y2 - 2);
            }
        }
    }
}

void GraphComperator::ResetTable()
{
    // Columns left at zero width are not drawn, so those of removed classifications disappear.
    for (int c = 0; c < 11 && c < table.columns; ++c)
        table.widths[size_t(c)] = 0.0f;
    if (nbrclass == 0) {
        table.widths[0] = 0.2f;
        table.widths[1] = 0.8f;
        return;
    }
    table.widths[0] = table.widths[1] = 0.2f;
    for (int i = 0; i < nbrclass && 2 + i < table.columns; ++i) {
        table.SetHeaderTitle(short(2 + i), Column(i).name);
        // The classifications share the 60% left by name and description: three get 0.2 each.
        table.widths[size_t(2 + i)] = 0.01f * (60.0f / float(nbrclass));
    }
}
