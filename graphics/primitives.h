// The drawing primitives: everything drawn into a graph window or a dialog
// goes through these. Each finds its device by the calling task's current
// device number (graph windows 0 to 9, the topmost dialog from 10 on);
// setcolor, setfillstyle and polygontrans act on the interface task's device
// whichever task calls.
#pragma once

#include <cstdint>

// A line of text drawn at y (its top) covers y to y + 10, descenders
// included. The top that keeps it inside a row of that height: a little below
// the row's top when there is room, at most 3 pixels.
constexpr int textrowtop(int top, int height)
{
    return top + (height < 12 ? 0 : height > 15 ? 3 : (height - 10) / 2);
}
// The top that centres such a line in a row of that height (never above the row).
constexpr int textcentretop(int top, int height)
{
    return top + (height > 11 ? (height - 11) / 2 : 0);
}

// Colours are 0x00BBGGRR.
void setcolor(unsigned colour);
// Style 0 filled and framed, 1-14 framed, 15-17 translucent (1/2, 1/4, 1/8), 18+ nothing.
void setfillstyle(unsigned style, unsigned colour);
void line(int x1, int y1, int x2, int y2);
void antiline(int x1, int y1, int x2, int y2, char width);
void bar(int x1, int y1, int x2, int y2);
// The oval in the square of side d (an odd d loses its last pixel) centred on (x, y).
void circle(int x, int y, int d);
// Filled in the pen colour (graph windows) or the fill colour (dialogs).
void polygon(const short* xs, const short* ys, int n);
// A triangle moved 1/2, 1/4 or 1/8 of the way (level 1, 2, 3) to the fill colour.
void polygontrans(const short* xs, const short* ys, int n, char level);

// The same on the calling task's device (the application object's forms).
void SecSetColor(unsigned colour);
void SecSetFillColor(unsigned style, unsigned colour);
void SecPaintRect(int x1, int y1, int x2, int y2);
void SecDrawLine(int x1, int y1, int x2, int y2);
void SecPaintOval(int x1, int y1, int x2, int y2);
void SecAntiDrawLine(int x1, int y1, int x2, int y2, char width);
