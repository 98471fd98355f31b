/*
 * Sends each drawing call to one of two targets by device number: 10 and above goes to macApp's
 * dialog methods, a lower number to the window graphwindow returns, and a null window means
 * nothing is drawn. Colours are set before the shapes that use them. setcolor, setfillstyle and
 * polygontrans ask InterfaceGrDevice while the shapes ask GetGrDevice, so a colour set by setcolor
 * reaches the next line or bar only while both give the same device.
 */
#include "graphics/primitives.h"

#include "engine/shellhost.h"
#include "graphics/graphwindows.h"

#include <climits>

namespace {

void setpen(int device, unsigned colour)
{
    // Dialogs take the colour as given; windows take it converted by grcolor.
    if (device >= 10)
        macApp->DialogSetColor(colour);
    else if (SecWin* w = graphwindow(device))
        w->SetPenColor(grcolor(colour));
}

void setfill(int device, unsigned style, unsigned colour)
{
    // The two targets take style and colour in opposite order, so keep the arguments as they are
    // when editing either branch.
    if (device >= 10)
        macApp->DialogSetFillStyle(colour, style);
    else if (SecWin* w = graphwindow(device))
        w->SetFillStyle(style, grcolor(colour));
}

} // namespace

void setcolor(unsigned colour) { setpen(macApp->InterfaceGrDevice(), colour); }
void setfillstyle(unsigned style, unsigned colour) { setfill(macApp->InterfaceGrDevice(), style, colour); }
void SecSetColor(unsigned colour) { setpen(macApp->GetGrDevice(), colour); }
void SecSetFillColor(unsigned style, unsigned colour) { setfill(macApp->GetGrDevice(), style, colour); }

void line(int x1, int y1, int x2, int y2)
{
    const int device = macApp->GetGrDevice();
    if (device >= 10)
        macApp->DialogDrawLine(x1, y1, x2, y2);
    else if (SecWin* w = graphwindow(device))
        w->WDrawLine(x1, y1, x2, y2);
}

void SecDrawLine(int x1, int y1, int x2, int y2) { line(x1, y1, x2, y2); }

void SecAntiDrawLine(int x1, int y1, int x2, int y2, char width)
{
    const int device = macApp->GetGrDevice();
    if (device >= 10)
        macApp->DialogDrawAntiLine(x1, y1, x2, y2, width);
    else if (SecWin* w = graphwindow(device))
        w->WAntiDrawLine(x1, y1, x2, y2, width);
}

void antiline(int x1, int y1, int x2, int y2, char width) { SecAntiDrawLine(x1, y1, x2, y2, width); }

void bar(int x1, int y1, int x2, int y2)
{
    const int device = macApp->GetGrDevice();
    if (device >= 10)
        macApp->DialogPaintRect(x1, y1, x2, y2);
    else if (SecWin* w = graphwindow(device))
        w->WPaintRect(x1, y1, x2, y2);
}

void SecPaintRect(int x1, int y1, int x2, int y2) { bar(x1, y1, x2, y2); }

void circle(int x, int y, int d)
{
    // Halving drops the odd pixel: d = 7 gives r = 3 and a square of side 6. The wide type keeps x
    // - r and x + r from overflowing.
    const long long r = d >> 1;
    // A quarter of the int range on each side leaves room to subtract two corners: the widest oval
    // is about 2^30 across, which still fits an int.
    auto c = [](long long v) { return int(v < INT_MIN / 4 ? INT_MIN / 4 : (v > INT_MAX / 4 ? INT_MAX / 4 : v)); };
    SecPaintOval(c(x - r), c(y - r), c(x + r), c(y + r));
}

void SecPaintOval(int x1, int y1, int x2, int y2)
{
    const int device = macApp->GetGrDevice();
    if (device >= 10)
        macApp->DialogPaintOval(x1, y1, x2, y2);
    else if (SecWin* w = graphwindow(device))
        w->WPaintOval(x1, y1, x2, y2);
}

void polygon(const short* xs, const short* ys, int n)
{
    const int device = macApp->GetGrDevice();
    if (device >= 10)
        macApp->DialogPaintPolygon(xs, ys, n);
    else if (SecWin* w = graphwindow(device))
        w->WDrawPoly(xs, ys, n);
}

void polygontrans(const short* xs, const short* ys, int n, char level)
{
    const int device = macApp->InterfaceGrDevice();
    if (device >= 10)
        macApp->DialogPaintPolygonTrans(xs, ys, n, level);
    else if (SecWin* w = graphwindow(device))
        w->WDrawPolyTrans(xs, ys, n, level);
}
