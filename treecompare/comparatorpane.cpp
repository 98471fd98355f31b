// The comparator's pane in graph window 4. Until its drawing of columns and
// links and its commands are built, it shows the spreadsheet of the
// classifications and says in its header that the rest is to come.
#include "engine/callbacks.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"

#include <cstdio>

void GraphComperator::ResizeFrameTo(int w, int h, char fast)
{
    winsizewclcmp = int16_t(w);
    winsizehclcmp = int16_t(h);
    table.Resize(0, HEADERHEIGHT, w + 1, h - HEADERHEIGHT);
    CaclCELLW();
    repaint = 1;
    Redraw(fast);
}

void GraphComperator::PaintHeader()
{
    MyDrawPlacard(0, 0, winsizewclcmp, HEADERHEIGHT, 0);
    char text[200];
    snprintf(text, sizeof text, "Classification comparison: %d classification%s", int(nbrclass),
             nbrclass == 1 ? "" : "s");
    setcolor(0x000000);
    views::drawbold(10, 14, text);
    setcolor(0x555555);
    views::drawtext(10, 34, "Adding, arranging and removing classifications come with a later version.");
}

void GraphComperator::PaintBody(char)
{
    if (!layoutvalid)
        InitClassif();
    table.Resize(0, HEADERHEIGHT, winsizewclcmp + 1, winsizehclcmp - HEADERHEIGHT);
    table.Paint();
}

void GraphComperator::Redraw(char fast)
{
    const int device = getgrdevice();
    selectgrdevice(4);
    repaint = 1;
    PaintBody(fast);
    PaintHeader();
    ::repaint();
    repaint = 0;
    selectgrdevice(static_cast<signed char>(device));
}

const char* GraphComperator::CheckClickOnClassification(int x, int y, chipindi*)
{
    if (y < HEADERHEIGHT)
        return nullptr;
    switch (table.CheckClickOnTable(x, y, nullptr)) {
    case kTableHeader:
        table.Paint();
        ::repaint();
        break;
    case kTableScrolled:
        ::repaint();
        break;
    default:
        break;
    }
    return nullptr;
}

int GraphComperator::HandleKeyDown(char key, char modifiers, int x, int y)
{
    if (table.HandleKeyDown(key, modifiers, x, y)) {
        table.PaintBody();
        ::repaint();
    }
    return 1;
}

void GraphComperator::HandleHintinComperator(int x, int y, char* hint, size_t size)
{
    if (!hint || size == 0)
        return;
    hint[0] = 0;
    char text[BHTable::kHintSize + 1] = "";
    table.FillHint(x, y, text);
    snprintf(hint, size, "%s", text);
}

int GraphComperator::OkTableDrag(int x, int y) { return table.OkDrag(x, y); }

int GraphComperator::ProcessTableDrag(int x0, int y0, int x, int y)
{
    table.ProcessDrag(x0, y0, x, y);
    ::repaint();
    return 1;
}

int GraphComperator::ProcessTableDrop(int x0, int y0, int x, int y)
{
    table.ProcessDrop(x0, y0, x, y);
    ::repaint();
    return 1;
}

int GraphComperator::HandWheelTableDelta(int delta)
{
    table.HandWheelDelta(delta);
    ::repaint();
    return 1;
}
