/*
 * Draws list pieces by setting the device's colour, fill and font before each shape; a badge
 * paints its cell first, since the fill would cover the label.
 */
#include "datasets/listdrawing.h"

#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/primitives.h"

void dbcell(int x1, int y1, int x2, int y2, unsigned frame, unsigned fill)
{
    setcolor(frame);
    setfillstyle(0, fill);
    bar(x1, y1, x2, y2);
}

void dbtext(const char* text, int x, int y, unsigned colour, int style)
{
    if (!text || !*text)
        return;
    setcolor(colour);
    if (style == 1)
        setfontstyle(1);
    macApp->SecDrawString(text, x, y);
    if (style == 2)
        macApp->SecDrawString(text, x + 1, y);
    // The style outlasts the call, so without this later text would be bold too.
    if (style == 1)
        setfontstyle(0);
}

void dbbadge(int x1, int y1, int x2, int y2, unsigned colour, const char* label)
{
    dbcell(x1, y1, x2, y2, 0x000000, colour);
    dbtext(label, x1 + 2, y1 + 2, 0xFFFFFF, 1);
}

void dbdot(int x, int y, unsigned colour)
{
    setcolor(colour);
    setfillstyle(0, colour);
    circle(x, y, 10);
}
