/*
 * Draws the explorer's lists: organisms, the files and folders of a listing, and a two-column
 * summary. The first two tables hold no rows of their own; DrawOneLine asks the ChipDB's
 * rootlister or listing for the line and draws nothing when there is none. They share the Cells
 * layout and the paintcells and linenumber helpers, with the background painted before the text.
 * The summary table instead indexes a text it is given, and PrepareInfoDisplay must run again
 * whenever that text changes.
 */
#include "datasets/explorertables.h"

#include "datasets/chipdb.h"
#include "datasets/listdrawing.h"
#include "datasets/projectdb.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Cell colours of a line: frame, column 0 even and odd, other columns even and odd.
struct LineColours {
    unsigned frame, first[2], other[2];
};
constexpr LineColours kPlainLine = {0xB0B0B0, {0xC0C0C0, 0xDFDFDF}, {0xE0E0E0, 0xFFFFFF}};
constexpr LineColours kFolderLine = {0xFF8080, {0xC0A0A0, 0xDFB0B0}, {0xE0C0C0, 0xFFD0D0}};

// The cells of a line laid out from x1, each the column's share of x2 - x1 - 1.
class Cells {
public:
    Cells(const BHTable& t, int x1, int x2) : table(t), left(x1), usable(float(x2 - x1 - 1)) {}
    // Adds up the shares before rounding down, so rounding errors do not pile up and Right(c)
    // equals Left(c + 1). With x1 = 0, x2 = 301 and shares 0.1, 0.205 and 0.7, the edges are 0,
    // 30, 91 and 301. The table needs at least c widths.
    int Left(int c) const
    {
        float sum = 0;
        for (int i = 0; i < c; ++i)
            sum += table.widths[size_t(i)];
        return left + int(usable * sum);
    }
    int Right(int c) const { return Left(c + 1); }

private:
    // Held by reference, so a Cells object must not outlive its table; the drawing methods create
    // one per line.
    const BHTable& table;
    int left;
    float usable;
};

// Paints the cells of a line and returns the text colour.
unsigned paintcells(const BHTable& t, const Cells& cells, const LineColours& colours, int line, bool chosen, int y1,
                    int y2, bool lastwider)
{
    for (int c = 0; c < t.columns; ++c) {
        // Each cell runs one pixel into its right neighbour, which is painted next and covers the
        // overlap. The last column has no neighbour and gets the extra pixel only with lastwider.
        const int right = cells.Right(c) + (lastwider || c + 1 < t.columns ? 1 : 0);
        // The line's parity picks the shade, so line must not be negative. A chosen line replaces
        // the fill but keeps the frame colour.
        unsigned fill = c == 0 ? colours.first[line % 2] : colours.other[line % 2];
        if (chosen)
            fill = c == 0 ? 0x005F00 : 0x007F00;
        dbcell(cells.Left(c), y1, right, y2 + 1, colours.frame, fill);
    }
    return chosen ? 0xFFFFFF : 0x000000;
}

void linenumber(int line, int x, int y, unsigned ink)
{
    char number[16];
    // Counts from 1 and pads to three characters, which lines up the numbers up to 999.
    snprintf(number, sizeof number, "%3d", line + 1);
    dbtext(number, x + 2, y, ink, 2);
}

} // namespace

BHDBTabControl::BHDBTabControl(int tabs, int x, int y, int w, int h) : BHTabControl(0, tabs, x, y, w, h)
{
    selectdevice = 0;
    repaintafter = 0;
}

// --- organisms ---

OrganismTable::OrganismTable(int columns, int x, int y, int w, int h, ChipDB* db) : BHTable(columns, x, y, w, h), explorer(db)
{
    SetHeaderTitle(0, "#");
    SetHeaderTitle(1, "Organism");
    SetHeaderTitle(2, "Description");
    widths = {0.1f, 0.205f, 0.7f};
    selectionmode = 0;
}

int OrganismTable::DoubleClick(int, int)
{
    // The explorer holds the chosen organism, and a negative value means none; the table's own
    // selection is not consulted here or in DrawOneLine.
    if (explorer->selectedorganism < 0)
        return 0;
    explorer->SetSelectedTab(1);
    return 1;
}

void OrganismTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    const DirRootMember* organism = explorer->rootlister ? explorer->rootlister->GetOrganism(line) : nullptr;
    if (!organism)
        return;
    const Cells cells(*this, x1, x2);
    const unsigned ink = paintcells(*this, cells, kPlainLine, line, line == explorer->selectedorganism, y1, y2, false);
    linenumber(line, cells.Left(0), y1 + 3, ink);
    dbtext(organism->name.c_str(), cells.Left(1) + 2, y1 + 3, ink, 1);
    // The colour dot belongs to the description, so an organism without one shows neither.
    if (!organism->comment.empty()) {
        const int x = cells.Left(2);
        dbdot(x + 9, y1 + 7, organism->colour);
        dbtext(organism->comment.c_str(), x + 18, y1 + 3, ink);
    }
}

// --- files and folders ---

ProjectsTable::ProjectsTable(int columns, int x, int y, int w, int h, ChipDB* db) : BHTable(columns, x, y, w, h), explorer(db)
{
    static const char* const titles[7] = {"#",    "File", "Last modification", "Ext", "Project Type",
                                          "Size", "Project Notes"};
    for (short c = 0; c < 7; ++c)
        SetHeaderTitle(c, titles[c]);
    widths = {0.1f, 0.155f, 0.15f, 0.05f, 0.1f, 0.1f, 0.35f};
    selectionmode = 0;
    SetCanSort(1);
}

// Column widths are shares of the table width, so the pixels a column gets change with each
// resize. Column 4 holds the kind badges and is therefore fitted again to the widest bold label
// plus 6 pixels, after the base class has taken the new size.
void ProjectsTable::Resize(int x_, int y_, int w_, int h_)
{
    BHTable::Resize(x_, y_, w_, h_);
    // The call below names columns 4 and 6, which a table with fewer columns lacks.
    if (columns < 7)
        return;
    int widest = 0;
    for (const ProjectKind& k : kProjectKinds)
        widest = std::max(widest, boldwidth(k.label));
    WidenColumn(4, widest + 6, 6);
}

int ProjectsTable::DoubleClick(int, int)
{
    explorer->OpenSelectedFile(1, 0);
    return 1;
}

void ProjectsTable::HandleClickOnHeader(int column, char)
{
    // One comparison per column: the number column sorts by name like the File column, and the
    // type column by extension like Ext.
    static int (*const keys[7])(const void*, const void*) = {projectnameup, projectnameup, projectdateup, projectextup,
                                                             projectextup,  projectsizeup, projectnoteup};
    FolderListing& l = explorer->listing;
    // Also keeps column within the bounds of keys.
    if (!l.Listed() || column < 0 || column > 6)
        return;
    const int was = selected;
    const int now = l.Sort(keys[column], was);
    if (was >= 0 && l.File(now)) {
        SetSimpleSelection((unsigned long)now);
        CenterSelection();
    }
}

void ProjectsTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    const FolderListing& l = explorer->listing;
    const Cells cells(*this, x1, x2);
    const bool chosen = line == selected;
    // Files and folders are looked up with the same line number; a line that is no file is tried
    // as a folder below.
    if (const DirProjectMember* file = l.File(line)) {
        const unsigned ink = paintcells(*this, cells, kPlainLine, line, chosen, y1, y2, true);
        linenumber(line, cells.Left(0), y1 + 3, ink);
        dbtext(file->name.c_str(), cells.Left(1) + 2, y1 + 3, ink);
        dbtext(file->GetLastModDateStr(), cells.Left(2) + 4, y1 + 3, ink);
        if (const char* ext = file->GetExtension())
            dbtext(ext, cells.Left(3) + 2, y1 + 3, ink);
        // An entry whose type code has no known kind gets no badge. The badge is inset at top and
        // bottom to leave the cell frame visible.
        if (const ProjectKind* kind = ProjectKindOf(file->typecode))
            dbbadge(cells.Left(4), y1 + 1, cells.Right(4), y2 - 1, kind->colour, kind->label);
        dbtext(file->GetFileSizeStr(), cells.Left(5) + 4, y1 + 3, ink);
        if (file->notes)
            dbtext(file->GetShortNotes(), cells.Left(6) + 4, y1 + 3, ink);
        return;
    }
    const DirMember* folder = l.Folder(line);
    if (!folder)
        return;
    const unsigned ink = paintcells(*this, cells, kFolderLine, line, chosen, y1, y2, true);
    linenumber(line, cells.Left(0), y1 + 3, ink);
    dbtext(folder->name.c_str(), cells.Left(1) + 2, y1 + 3, ink, 1);
    dbbadge(cells.Left(4), y1 + 1, cells.Right(4), y2 - 1, 0xFF0000, "Directory");
}

// --- the summary ---

ProjectInfoTable::ProjectInfoTable(int columns, int x, int y, int w, int h, ChipDB* db, BHString* t)
    : BHTable(columns, x, y, w, h), explorer(db), text(t)
{
    SetHeaderTitle(0, "Content");
    SetHeaderTitle(1, "Value");
    widths = {0.6f, 0.405f};
    selectionmode = 0;
    PrepareInfoDisplay();
}

// Records where each row starts, counting only rows closed by a line end: "a\nbc\nd" gives the
// starts 0 and 2, and "d" is not shown. DrawOneLine relies on this when it looks for the end of a
// row.
void ProjectInfoTable::PrepareInfoDisplay()
{
    linestarts.clear();
    const char* s = text ? text->getText() : nullptr;
    const size_t n = s ? size_t(text->length()) : 0;
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
        if (s[i] == '\n') {
            linestarts.push_back(start);
            start = i + 1;
        }
    SetNofLines(int(linestarts.size()));
    // An old selection would point at an unrelated row of the new text.
    SetSimpleSelection((unsigned long)-1);
}

namespace {

// Draws a part of a summary row: "#colour#text" in that colour, else black.
void drawpart(const char* begin, const char* end, int x, int y, bool bold)
{
    unsigned colour = 0x000000;
    // "#255#Genes" draws "Genes" in colour 255, as strtoul stops at the second '#'. Without a
    // second '#' the part is not drawn, while a lone '#' counts as plain text.
    if (end - begin > 1 && *begin == '#') {
        colour = unsigned(strtoul(begin + 1, nullptr, 10));
        const char* second = static_cast<const char*>(memchr(begin + 1, '#', size_t(end - begin - 1)));
        if (!second)
            return;
        begin = second + 1;
    }
    // The part is a slice of a longer text with no terminator of its own, so it is copied;
    // anything beyond kMostDrawn characters is cut off.
    char part[ProjectInfoTable::kMostDrawn + 1];
    const size_t n = std::min(size_t(end - begin), ProjectInfoTable::kMostDrawn);
    memcpy(part, begin, n);
    part[n] = 0;
    dbtext(part, x, y, colour, bold ? 1 : 0);
}

} // namespace

void ProjectInfoTable::DrawOneLine(int n, int x1, int y1, int x2, int y2)
{
    if (n < 0 || size_t(n) >= linestarts.size())
        return;
    // Even rows are 16 darker in each colour channel, for instance 0xD0D0D0 for a background of
    // 0xE0E0E0. This needs channels of at least 0x10, or the subtraction borrows from the next
    // one.
    const unsigned fill = n % 2 ? background : background - 0x101010;
    dbcell(x1, y1, x2, y2 + 1, fill, fill);
    const char* row = text->getText() + linestarts[size_t(n)];
    const char* end = strchr(row, '\n');
    const char* split = nullptr;
    // The first "#!#" parts label from value: "Genes#!##255#120" gives the label "Genes" and the
    // value "120" in colour 255. The bound keeps the three-character test inside the row.
    for (const char* p = row; p + 2 < end; ++p)
        if (p[0] == '#' && p[1] == '!' && p[2] == '#') {
            split = p;
            break;
        }
    // A row without the mark is a heading, drawn in bold across both columns.
    if (!split) {
        drawpart(row, end, x1 + 2, y1 + 3, true);
        return;
    }
    drawpart(row, split, x1 + 2, y1 + 3, false);
    // Repeats the first share set in the constructor, so that values stand under their header;
    // change both together.
    const int vx = x1 + int(0.6f * float(x2 - x1 - 1));
    // Fills the value column again after the label was drawn, which wipes out the end of a label
    // too long for its column. The value must therefore come later.
    dbcell(vx, y1, x2, y2 + 1, fill, fill);
    setcolor(0xB0B0B0);
    line(vx, y1, vx, y2);
    if (split + 3 < end)
        drawpart(split + 3, end, vx + 2, y1 + 3, true);
}
