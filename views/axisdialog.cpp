/*
 * Runs a dialog of one to three lists and enables Apply once a pick differs from its starting
 * entry. Mouse events are offered to the lists in order until one takes them; after a click,
 * CheckOk updates the button's style before it is painted. The lists hold no entry text of their
 * own: each reads names, dot colours and initial picks through its owner pointer while drawing.
 * CheckOk and PaintAll are virtual, so the hull variant adds its check box to the same flow. The
 * dialog closes with 1 for Apply and 0 for Cancel.
 */
#include "views/axisdialog.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/shellhost.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <cstdio>

namespace {

const char* const kDefaultCaption = "Choose the graphic axes in the following tables.";
const char* const kHeaders[3] = {"X Axis", "Y Axis", "Z Axis"};

} // namespace

// --- BHAxesTable ---

BHAxesTable::BHAxesTable(ChooseAxis* owner, int index, int x, int y, int w, int h)
    : BHTable(1, x, y, w, h), owner(owner), index(index)
{
    selectionmode = 0;
    SetIsTransparent(0);
}

// With a single list a double click is a complete answer, so it applies and closes. With several
// it does nothing more, as the other lists may still need a pick.
int BHAxesTable::DoubleClick(int, int)
{
    if (owner->nbrtables == 1) {
        owner->ApplyChanges();
        owner->CloseDialog(1);
    }
    return 0;
}

void BHAxesTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    unsigned back, ink = 0;
    // The selected colour wins over the flagged one, and the flagged one over the alternating
    // stripes.
    if (line == selected)
        back = owner->axiscolors[index], ink = 0xFFFFFF;
    else if (line >= 0 && size_t(line) < lineflags.size() && lineflags[size_t(line)])
        back = 0xA08080, ink = 0xFFFFFF;
    else
        back = line % 2 == 0 ? 0xF0F0F0 : 0xE0E0E0;
    // The left edge is kept as a float and truncated only for drawing, so rounding does not build
    // up across columns. Each bar ends at the pixel where the next column begins, leaving no gap
    // between them.
    float left = float(x1);
    for (int c = 0; c < columns; ++c) {
        const float cw = widths[size_t(c)] * float(x2 - x1 - 1);
        const int cx = int(left);
        setcolor(back);
        setfillstyle(0, back);
        bar(cx, y1, int(left + cw), y2);
        setcolor(0xB0B0B0);
        ::line(cx, y1, cx, y2);
        // Only the first column carries text. The bound on line also protects the lookups in names
        // and colors, which both have nbrentries elements when filled.
        if (c == 0 && line >= 0 && line < owner->nbrentries) {
            const bool dots = !owner->colors.empty();
            if (dots) {
                const unsigned dot = owner->colors[size_t(line)];
                setcolor(dot);
                setfillstyle(0, dot);
                circle(cx + 7, y1 + 7, 4);
            }
            setcolor(ink);
            const std::string& name = owner->names[size_t(line)];
            // The dot, centred at cx + 7 with radius 4, reaches cx + 11, so the text moves from cx
            // + 2 to cx + 12 to clear it.
            const int tx = cx + 2 + (dots ? 10 : 0);
            macApp->SecDrawString(name.c_str(), tx, textrowtop(y1, y2 - y1));
            // Drawing the name again one pixel to the right makes it look bold, so the starting
            // entry stays recognisable when the selection moves away.
            if (line == owner->initial[index])
                macApp->SecDrawString(name.c_str(), tx + 1, textrowtop(y1, y2 - y1));
        }
        left += cw;
    }
}

// --- ChooseAxis ---

ChooseAxis::ChooseAxis(const char* title, int w, int h, int tables, int entries, int x, int y, int z)
    : GADialogWindow(title, w, h),
      applybutton(w - 70, h - 24, 50, 16, ButtonStyle::disabled, "Apply Changes (Return)", "Apply"),
      cancelbutton(w - 130, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Cancel"),
      helpbutton(10, h - 24, 40, 16, ButtonStyle::normal, nullptr, "Help"),
      nbrtables(tables < 1 ? 1 : tables > 3 ? 3 : tables),
      nbrentries(entries < 0 ? 0 : entries), initial{x, y, z}
{
    helpbutton.visible = 0;
    names.assign(size_t(nbrentries), std::string());
    named.assign(size_t(nbrentries), 0);
    // The table count was clamped to 1..3 above, which keeps this division valid and the slots
    // index in range.
    const int c = w / nbrtables;
    // The addresses of the three members let one loop fill them. Lists beyond nbrtables stay null,
    // which Table and the destructor both rely on.
    BHAxesTable** slots[3] = {&xtable, &ytable, &ztable};
    for (int i = 0; i < nbrtables; ++i) {
        BHAxesTable* t = new BHAxesTable(this, i, 5 + i * c, 30, c - 10, h - 70);
        t->SetNofLines(nbrentries);
        // A negative initial entry is passed as nbrentries, one past the last row, so that no real
        // entry is named.
        t->SetSimpleSelection((unsigned long)(initial[i] < 0 ? nbrentries : initial[i]));
        t->CenterSelection();
        t->SetHeaderTitle(0, kHeaders[i]);
        *slots[i] = t;
    }
    SetCanResize(1);
    SetMinSize(200, 200);
}

// The dialog owns its lists; deleting the null ones has no effect.
ChooseAxis::~ChooseAxis()
{
    delete xtable;
    delete ytable;
    delete ztable;
}

// An index outside the entries is ignored. A null name stores empty text but still marks the entry
// as named.
void ChooseAxis::SetAxisName(int i, const char* name)
{
    if (i < 0 || i >= nbrentries)
        return;
    names[size_t(i)] = name ? name : "";
    named[size_t(i)] = 1;
}

void ChooseAxis::SetAxisColor(int i, unsigned colour)
{
    if (i < 0 || i >= nbrentries)
        return;
    // The vector is either empty or full length, never partly filled; DrawOneLine tests only for
    // empty before indexing it by line.
    if (colors.empty())
        colors.assign(size_t(nbrentries), 0u);
    colors[size_t(i)] = colour;
}

void ChooseAxis::SetTableHeaderName(int table, const char* title)
{
    if (BHAxesTable* t = Table(table))
        t->SetHeaderTitle(0, title ? title : "");
}

void ChooseAxis::SetCaption(const char* text) { caption = text ? text : ""; }

// Compares every list with its initial entry, so going back to the starting pick disables Apply
// again. With initial entries 2 and 5 and picks 2 and 7, the result is 0 and Apply is enabled.
// Only the style changes here; the caller has to paint the button.
int ChooseAxis::CheckOk()
{
    bool differs = false;
    for (int i = 0; i < nbrtables; ++i)
        differs = differs || int(Table(i)->GetSimpleSelection()) != initial[i];
    applybutton.style = enabledstyle(differs);
    return differs ? 0 : 1;
}

void ChooseAxis::PaintAll()
{
    // The background covers the whole dialog, so it must be drawn before everything else.
    MyDrawPlacard(0, 0, width, height, 0);
    outtextxyshaded(20, 10, caption.empty() ? kDefaultCaption : caption.c_str(), 1);
    applybutton.Paint();
    cancelbutton.Paint();
    for (int i = 0; i < nbrtables; ++i)
        Table(i)->Paint();
}

void ChooseAxis::FormCreate()
{
    // The window may take its size without a resize event: the layout is made here too.
    Resize(width, height, 0);
}

// Splits the width into equal columns: w = 600 with three lists gives c = 200, lists at x = 5, 205
// and 405, each 190 wide. The integer division leaves any remainder unused at the right.
void ChooseAxis::placetables(int w, int h, int extra)
{
    const int c = w / nbrtables;
    for (int i = 0; i < nbrtables; ++i)
        Table(i)->Resize(5 + i * c, 30, c - 10, h - extra);
}

void ChooseAxis::Resize(int w, int h, char)
{
    // With 60 taken off and a top of 30, the lists end at h - 30, six pixels above the buttons at
    // h - 24.
    placetables(w, h, 60);
    applybutton.SetPositionAndSize(w - 70, h - 24, 50, 16);
    cancelbutton.SetPositionAndSize(w - 130, h - 24, 50, 16);
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

void ChooseAxis::KeyDown(char key, int modifiers, int x, int y)
{
    // While Apply is disabled, Return is not consumed here and can still go to a single list
    // below.
    if (key == KEYRETURN && applybutton.style != ButtonStyle::disabled) {
        ApplyChanges();
        CloseDialog(1);
        return;
    }
    // With several lists, nothing tells which one a key is meant for, so keys go to the list only
    // when it is alone.
    if (nbrtables != 1)
        return;
    BeginDraw();
    const char used = xtable->HandleKeyDown(key, char(modifiers), x, y);
    if (used) {
        xtable->Paint();
        // CheckOk must run before the button is painted, or Apply would show its previous state.
        CheckOk();
        applybutton.Paint();
    }
    EndDraw();
    if (used)
        Repaint();
}

const char* ChooseAxis::MouseHint(int x, int y)
{
    if (const char* h = applybutton.ProcessHint(x, y))
        return h;
    return cancelbutton.ProcessHint(x, y);
}

void ChooseAxis::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(applybutton, x, y)) {
        ApplyChanges();
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(cancelbutton, x, y)) {
        ApplyChanges();
        CloseDialog(0);
        return;
    }
    for (int i = 0; i < nbrtables; ++i) {
        BHAxesTable* t = Table(i);
        unsigned long line = 0;
        const int hit = t->CheckClickOnTable(x, y, &line);
        // The first list that reports a hit ends the search, so at most one list handles a click.
        if (!hit)
            continue;
        if (hit == kTableHeader)
            t->Paint();
        CheckOk();
        applybutton.Paint();
        // A double click may have closed the dialog already; the list is drawn either way.
        t->Paint();
        break;
    }
    EndDraw();
    Repaint();
}

char ChooseAxis::MouseOk4Drag(int x, int y, int)
{
    for (int i = 0; i < nbrtables; ++i)
        if (Table(i)->OkDrag(x, y))
            return 1;
    return 0;
}

// The list is found from the values ProcessDrag returns, not from a remembered index; the first to
// accept the movement is repainted and the rest are not asked.
void ChooseAxis::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    for (int i = 0; i < nbrtables; ++i)
        if (Table(i)->ProcessDrag(x0, y0, x, y)) {
            Table(i)->Paint();
            break;
        }
    EndDraw();
    Repaint();
}

void ChooseAxis::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    for (int i = 0; i < nbrtables; ++i)
        if (Table(i)->ProcessDrop(x0, y0, x, y)) {
            Table(i)->Paint();
            break;
        }
    EndDraw();
    Repaint();
}

void ChooseAxis::MouseWheel(int x, int y, int delta)
{
    // The wheel acts on the list under the pointer; elsewhere nothing is drawn or repainted.
    for (int i = 0; i < nbrtables; ++i)
        if (Table(i)->HasFocus(x, y)) {
            BeginDraw();
            Table(i)->HandWheelDelta(delta);
            EndDraw();
            Repaint();
            return;
        }
}

// --- ChooseHullMode ---

ChooseHullMode::ChooseHullMode(const char* title, int w, int h, int tables, int entries, int x, int y, int z,
                               char edges)
    : ChooseAxis(title, w, h, tables, entries, x, y, z), initialedges(edges)
{
    edgesbox = std::make_unique<BHCheckBox>(10, h - 26, 16, 16, edges, nullptr, "Show / hide hull edges");
}

ChooseHullMode::~ChooseHullMode() { edgesbox.reset(); }

void ChooseHullMode::Resize(int w, int h, char live)
{
    // The box moves before the base call because ChooseAxis::Resize paints through the virtual
    // PaintAll, which already draws the box at its new place.
    edgesbox->x = 10, edgesbox->y = h - 26;
    ChooseAxis::Resize(w, h, live);
}

void ChooseHullMode::MouseDown(int x, int y, int secondary, int modifiers)
{
    // The box is asked first, and a click it takes never reaches the lists or buttons. CheckOk
    // comes before PaintAll so that Apply is drawn in its new state.
    if (edgesbox->ProcessClick(x, y)) {
        CheckOk();
        BeginDraw();
        PaintAll();
        EndDraw();
        Repaint();
        return;
    }
    ChooseAxis::MouseDown(x, y, secondary, modifiers);
}

int ChooseHullMode::CheckOk()
{
    // The base call sets the style from the lists alone, so it has to come first; the box can then
    // only enable Apply. Toggling the box twice leaves the decision to the lists again.
    ChooseAxis::CheckOk();
    if (edgesbox->state != initialedges)
        applybutton.style = ButtonStyle::normal;
    return 1;
}

void ChooseHullMode::PaintAll()
{
    // The box is painted last, since the base background would cover it.
    ChooseAxis::PaintAll();
    edgesbox->Paint();
}
