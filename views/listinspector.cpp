/*
 * Shows a list of genes in a resizable dialog and lets the user copy it or open it as curves. The
 * dialog owns the table, and the table calls back through its owner pointer to read genes, fits
 * and colour as it draws each row. Genes are held as indexes into the global objdata, so names and
 * descriptions are looked up at drawing or copying time. Layout is done in Resize, which also
 * paints. The mouse methods hand events to the buttons first and then to the table. The window
 * size passes from one dialog to the next through the cluster preferences.
 */
#include "views/listinspector.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipinfo.h"
#include "model/instance/chipinstance.h"
#include "views/classmarking/display3.h"
#include "views/curvesinspector.h"
#include "views/drawhelp.h"
#include "views/solutionview.h"

#include <cstdio>
#include <cstring>

namespace {

// The remembered size wins over the caller's; the argument counts only when there are no
// preferences.
int keptwidth(int w) { return clusterpreferences() ? clusterpreferences()->listinsizex : w; }
int keptheight(int h) { return clusterpreferences() ? clusterpreferences()->listinsizey : h; }

// Gives null for a row outside the list, or when the data set or the gene array is absent, so
// callers must test the result. The numbers in genes must be valid indexes into objdata.
const genexptype* gene(const ListInspector& d, int line)
{
    return objdata && line >= 0 && line < d.count && d.genes ? objdata[d.genes[line]] : nullptr;
}

} // namespace

// Multiplying by 255 moves one step from red to green for each step of k, since 255 * (k + 1)
// equals 256 * k + (255 - k). A fit of 0.5 gives k = 127 and the colour 0x7F80: green 127, red
// 128.
unsigned fitcolour(float fit)
{
    // Past 1 the green would spill into blue: held at full green.
    long k = long(255.0f * fit);
    if (k > 255)
        k = 255;
    if (k < 0)
        k = 0;
    return unsigned(255 * (k + 1));
}

BHGeneListTable::BHGeneListTable(ListInspector* owner, int columns, int x, int y, int w, int h)
    : BHTable(columns, x, y, w, h), owner(owner)
{
    selectionmode = 0;
    SetIsTransparent(0);
}

// Paints a row cell by cell, background included. Selection outranks a flagged line, and a flagged
// line outranks the alternating greys.
void BHGeneListTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    unsigned back, ink = 0;
    if (line == selected)
        back = 0xA06060, ink = 0xFFFFFF;
    else if (line >= 0 && size_t(line) < lineflags.size() && lineflags[size_t(line)])
        back = 0xA08080, ink = 0xFFFFFF;
    else
        back = line % 2 == 0 ? 0xF0F0F0 : 0xE0E0E0;
    const genexptype* g = gene(*owner, line);
    float left = float(x1);
    char text[300];
    for (int c = 0; c < columns; ++c) {
        // Widths are fractions of the row. The running edge stays in float and is cut to whole
        // pixels per cell, so one cell's right edge is exactly the next one's left edge and no gap
        // opens.
        const float cw = widths[size_t(c)] * float(x2 - x1 - 1);
        const int cx = int(left), cr = int(left + cw);
        left += cw;
        views::fillbar(cx, y1, cr, y2, back);
        setcolor(0xB0B0B0);
        ::line(cx, y1, cx, y2);
        auto centred = [&](const char* s) { return cx + ((int(cw) - 8 - 3 * int(strlen(s))) >> 1); };
        switch (c) {
        case 0:
            views::fillbar(cx, y1, cr - 1, y2 - 1, owner->colour);
            snprintf(text, sizeof text, "%3d", line + 1);
            outtextxyshaded(centred(text), textrowtop(y1, y2 - y1), text, 0);
            break;
        case 1:
        case 2: {
            const char* s = g ? (c == 1 ? g->name : g->description) : nullptr;
            // A missing gene or text becomes an empty string, and the buffer size cuts long
            // descriptions.
            snprintf(text, sizeof text, "%s", s ? s : "");
            setcolor(ink);
            // Drawn twice, one pixel apart, to look bold.
            views::drawtext(cx + 2, textrowtop(y1, y2 - y1), text);
            views::drawtext(cx + 3, textrowtop(y1, y2 - y1), text);
            break;
        }
        case 3: {
            if (!owner->fits || line < 0 || line >= owner->count)
                break;
            // Fits are fractions: 0.5 is shown as "50.00 %". A missing fit leaves the cell with
            // just the row's background.
            const float fit = owner->fits[line];
            if (fit >= MISSINGVALUE)
                break;
            snprintf(text, sizeof text, "%.2f %%", 100.0 * double(fit));
            if (fit >= 0.0f && fit <= 100.0f) {
                views::fillbar(cx + 1, y1 + 1, cr - 1, y2 - 1, fitcolour(fit));
                outtextxyshaded(centred(text), textrowtop(y1, y2 - y1), text, 0);
            } else {
                // Outside the range the cell keeps the row's background and the number is written
                // in black.
                setcolor(0);
                views::drawtext(centred(text), textrowtop(y1, y2 - y1), text);
            }
            break;
        }
        default:
            break;
        }
    }
}

// The base class is built first, so width and height in the button positions already hold the kept
// size, not the arguments. A negative count is stored as 0.
ListInspector::ListInspector(const char* title, int w, int h, unsigned long* genes, int count, const char* caption,
                             unsigned colour, float* fits)
    : GADialogWindow(title, keptwidth(w), keptheight(h)),
      copybutton(width - 150, height - 24, 140, 16, ButtonStyle::normal, "Copy data into clipboard",
                 "Copy data into clipboard"),
      closebutton(width - 210, height - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Close"),
      curvesbutton(10, height - 24, 80, 16, ButtonStyle::normal, "Show all curves", "Show curves"), list(nullptr),
      count(count < 0 ? 0 : count), genes(genes), colour(colour), caption(caption), fits(fits)
{
    list = new BHGeneListTable(this, fits ? 4 : 3, 10, 30, width - 20, 198);
    const char* titles[4] = {"Num", "Orf", "Description", "Fit"};
    // Both sets add up to 1.005. In a row 400 pixels wide the last cell then ends at int(399 *
    // 1.005) = 400, the row's edge, where a sum of 1 would stop at 399.
    const float withfits[4] = {0.1f, 0.3f, 0.4f, 0.205f};
    const float without[3] = {0.1f, 0.3f, 0.605f};
    for (int c = 0; c < list->columns; ++c) {
        list->SetHeaderTitle(short(c), titles[c]);
        list->widths[size_t(c)] = fits ? withfits[c] : without[c];
    }
    // The member is meant here, not the parameter of the same name, which may still be negative.
    list->SetNofLines(this->count);
    SetCanResize(1);
}

// The base class is still alive at this point, so width and height hold the last size of the
// window.
ListInspector::~ListInspector()
{
    if (clusterprefs* p = clusterpreferences())
        p->listinsizex = width, p->listinsizey = height;
    delete list;
}

// Draws the background first and the controls over it. It does not open a drawing block itself;
// Resize does that around the call.
void ListInspector::PaintAll()
{
    MyDrawPlacard(0, 0, width, height, 0);
    outtextxyshaded(20, 10, caption ? caption : "Gene list inspector.", 1);
    char text[32];
    snprintf(text, sizeof text, "Size %d", count);
    setcolor(0);
    views::drawbold(width - 60, 10, text);
    copybutton.Paint();
    closebutton.Paint();
    curvesbutton.Paint();
    list->Paint();
}

void ListInspector::FormCreate()
{
    // The window may take its size without a resize event: the layout is made here too.
    Resize(width, height, 0);
}

void ListInspector::Resize(int w, int h, char)
{
    // The list ends at h - 34, which leaves ten pixels above the button row at h - 24.
    list->Resize(10, 30, w - 20, h - 64);
    copybutton.SetPositionAndSize(w - 220, h - 24, 140, 16);
    closebutton.SetPositionAndSize(w - 70, h - 24, 50, 16);
    curvesbutton.SetPositionAndSize(10, h - 24, 80, 16);
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

// One line per gene, with tabs between cells and no heading line. A gene that can't be found still
// gives a line with empty cells, so line i stays gene i. A fit of 0.875 is written as 87.50.
std::string ListInspector::ListText() const
{
    std::string s;
    char cell[64];
    for (int i = 0; i < count; ++i) {
        const genexptype* g = gene(*this, i);
        s += cmcleancell(g ? g->name : "");
        s += '\t';
        s += cmcleancell(g ? g->description : "");
        if (fits) {
            // A missing fit leaves its cell empty, as in the list.
            if (fits[i] < MISSINGVALUE) {
                snprintf(cell, sizeof cell, "\t%.2f", 100.0 * double(fits[i]));
                s += cell;
            } else {
                s += '\t';
            }
        }
        s += '\n';
    }
    return s;
}

void ListInspector::ApplyChanges(int action)
{
    if (action != 1)
        return;
    // A copy handler replaces the plain text altogether: ListText is not called and no message is
    // given here.
    if (copyhandler) {
        views::copy2clipboard(*copyhandler);
        return;
    }
    if (txt2clipboard)
        txt2clipboard(ListText().c_str());
    message(0, "Clipboard filled.");
}

void ListInspector::KeyDown(char key, int, int, int)
{
    if (key == KEYRETURN) {
        ApplyChanges(0);
        CloseDialog(0);
    }
}

const char* ListInspector::MouseHint(int x, int y)
{
    return ButtonHint({&copybutton, &closebutton, &curvesbutton}, x, y);
}

void ListInspector::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(copybutton, x, y)) {
        ApplyChanges(1);
        // Copying the plain text also closes the dialog, with result 1; with a copy handler it
        // stays open.
        if (!copyhandler)
            CloseDialog(1);
        return;
    }
    if (ButtonPressed(closebutton, x, y)) {
        ApplyChanges(0);
        CloseDialog(0);
        return;
    }
    if (ButtonPressed(curvesbutton, x, y)) {
        int w, h;
        keptprofilesize(w, h);
        // The curves dialog borrows the same gene array and caption, and is destroyed as soon as
        // ShowDialog returns.
        CurvesInspector c("View cluster profiles", w, h, genes, count, caption);
        c.ShowDialog();
        return;
    }
    unsigned long line = 0;
    const int hit = list->CheckClickOnTable(x, y, &line);
    // A click on the header repaints the whole table, another hit just the rows, and a miss leaves
    // the picture as it is.
    if (hit == kTableHeader)
        list->Paint();
    if (hit)
        list->PaintBody();
    EndDraw();
    if (hit)
        Repaint();
}

char ListInspector::MouseOk4Drag(int x, int y, int) { return list->OkDrag(x, y) ? 1 : 0; }

// The table decides whether the drag concerns it; when it does not, nothing is repainted or shown.
void ListInspector::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    const char used = list->ProcessDrag(x0, y0, x, y);
    if (used)
        list->Paint();
    EndDraw();
    if (used)
        Repaint();
}

void ListInspector::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    const char used = list->ProcessDrop(x0, y0, x, y);
    if (used)
        list->Paint();
    EndDraw();
    if (used)
        Repaint();
}

void ListInspector::MouseWheel(int x, int y, int delta)
{
    // The wheel acts on the list while the table reports focus for the pointer position; elsewhere
    // it is ignored.
    if (!list->HasFocus(x, y))
        return;
    BeginDraw();
    list->HandWheelDelta(delta);
    EndDraw();
    Repaint();
}
