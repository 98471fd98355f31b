// Small drawing steps the cluster views share.
#pragma once

#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/clipscope.h"
#include "graphics/primitives.h"
#include "graphics/secwin.h"

namespace views {

// A bar with its outline and fill.
inline void framedbar(int x1, int y1, int x2, int y2, unsigned outline, unsigned fill)
{
    setcolor(outline);
    setfillstyle(0, fill);
    bar(x1, y1, x2, y2);
}

// A bar of one colour.
inline void fillbar(int x1, int y1, int x2, int y2, unsigned colour)
{
    framedbar(x1, y1, x2, y2, colour, colour);
}

// Text in the pen colour with its top-left corner at (x, y).
inline void drawtext(int x, int y, const char* s)
{
    if (s)
        macApp->SecDrawString(s, x, y);
}

// Bold text: drawn twice, the second time one pixel to the right.
inline void drawbold(int x, int y, const char* s)
{
    drawtext(x, y, s);
    drawtext(x + 1, y, s);
}

// Shows one rectangle of the current graph window (the whole window when
// the current device is not a graph window).
inline void repaintrect(int x1, int y1, int x2, int y2)
{
    if (auto* w = dynamic_cast<SecWin*>(macApp->CurrentSecWindow()))
        w->WRepaintRect(x1, y1, x2, y2);
    else
        repaint();
}

}  // namespace views
