/*
 * Draws the look of widgets from lines, bars, circles and text, and wraps or shortens text to a
 * pixel width. Drawing goes to the current device and shares its pen colour, fill style, font
 * style and clipping, so colours and styles set by one routine can outlast it; the hatching uses
 * whatever pen colour is set. Layers run from back to front. checkonebutton repaints its face
 * through drawonebutton while trackpress follows the mouse, and drawonebutton gets its background
 * picture from buttonfacepicture.
 */
#include "graphics/painting.h"

#include "engine/shellhost.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cstring>

namespace {

// The label of a face that carries an arrow record instead of text: its kind.
int arrowkind(const char* label) { return label && label[0] >= 1 && label[0] <= 4 ? label[0] : 0; }

// The four colour bytes start at offset 1, where a cast pointer could be misaligned, hence memcpy.
// The label must hold at least five bytes; checkonebutton calls this only for kinds 1 and 2.
unsigned arrowcolour(const char* label)
{
    unsigned c = 0;
    memcpy(&c, label + 1, sizeof c);
    return c;
}

// Stripes across rows y1 .. y2 - 1 from x1 to x2, colour by row within each group of four.
void stripes(int x1, int y1, int x2, int y2, const unsigned (&byrow)[4], const bool (&drawn)[4])
{
    for (int y = y1; y < y2; ++y) {
        // Counted from y1, so the pattern moves with the panel: with y1 = 10, row 17 uses entry 3.
        // An entry not drawn leaves the bar beneath visible.
        const int r = (y - y1) & 3;
        if (!drawn[r])
            continue;
        setcolor(byrow[r]);
        line(x1, y, x2, y);
    }
}

void frame(int x1, int y1, int x2, int y2, unsigned colour)
{
    setfillstyle(1, colour);
    setcolor(colour);
    bar(x1, y1, x2, y2);
}

} // namespace

void MyFillButton(int x1, int y, int x2, int, char pressed)
{
    static const unsigned light[6] = {0xE4E4E4, 0xE8E8E8, 0xEBEBEB, 0xEFEFEF, 0xEFEFEF, 0xF4F4F4};
    static const unsigned blue[6] = {0x1F83D1, 0x4AA3E2, 0x2479CC, 0x1F83D1, 0x2994DB, 0x45B7EB};
    for (int i = 0; i < 6; ++i) {
        setcolor(pressed ? light[i] : blue[i]);
        line(x1, y + 2 + i, x2, y + 2 + i);
    }
}

void outtextxyshaded(int x, int y, const char* text, char dark, int style)
{
    if (!text)
        return;
    setfontstyle(style);
    setcolor(dark ? 0xC0C0C0 : 0x404040);
    // Four copies shifted by one pixel make the halo; the text itself must come last or they would
    // cover it.
    macApp->SecDrawString(text, x - 1, y);
    macApp->SecDrawString(text, x + 1, y);
    macApp->SecDrawString(text, x, y + 1);
    macApp->SecDrawString(text, x, y - 1);
    setcolor(dark ? 0x000000 : 0xFFFFFF);
    macApp->SecDrawString(text, x, y);
    setfontstyle(0);
}

void drawoptionsection(int y, const char* title, const char* const* lines, int count)
{
    setcolor(0x000000);
    setfillstyle(0, 0x000000);
    circle(10, y + 4, 5);
    outtextxyshaded(20, y, title, 1);
    setcolor(0x000000);
    // A null line is skipped but keeps its row: with y = 100, entry 2 lands at 148 in either case.
    for (int i = 0; i < count; ++i)
        if (lines[i])
            macApp->SecDrawString(lines[i], 30, y + 16 * (i + 1));
}

void barcyl(int x1, int y1, int x2, int y2)
{
    for (int i = 0; i <= 8; ++i) {
        // The square lets the shade change slowly at the edge and faster inwards, from 0x7F0000 to
        // 0x7F0000 + 64 * 0x020101 = 0xFF4040 at i = 8. The blue byte is then full, so a further
        // step would overflow it.
        setcolor(0x7F0000 + unsigned(i * i) * 0x020101);
        line(x1 + 1, y1 + 1 + i, x2 - 1, y1 + 1 + i);
        line(x1 + 1, y2 - 1 - i, x2 - 1, y2 - 1 - i);
    }
}

namespace {
void bevel(int x1, int y1, int x2, int y2, unsigned leftbottom, unsigned topright)
{
    if (y2 - y1 < 4)
        return;
    setcolor(leftbottom);
    line(x1 + 1, y1 + 1, x1 + 1, y2 - 2);
    line(x1 + 1, y2 - 2, x2 - 2, y2 - 2);
    setcolor(topright);
    line(x1 + 1, y1 + 1, x2 - 2, y1 + 1);
    line(x2 - 2, y1 + 1, x2 - 2, y2 - 2);
}
} // namespace

void bar3d(int x1, int y1, int x2, int y2) { bevel(x1, y1, x2, y2, 0x808080, 0xE0E0E0); }
void bar3dinv(int x1, int y1, int x2, int y2) { bevel(x1, y1, x2, y2, 0xE0E0E0, 0x808080); }

void drawvertarrow(int x, int y, int x2, int y2, int width, unsigned colour)
{
    setcolor(colour);
    for (int k = -(width / 2); k <= width / 2; ++k)
        line(x, y, x2 + k, y2);
}

void drawhorzarrow(int x, int y, int x2, int y2, int width, unsigned colour)
{
    setcolor(colour);
    for (int k = -(width / 2); k <= width / 2; ++k)
        line(x, y, x2, y2 + k);
}

void MyDrawPlacard(int x1, int y1, int x2, int y2, char dark)
{
    if (dark == 1) {
        setfillstyle(0, 0xCFCFCF);
        setcolor(0xDFDFDF);
        bar(x1 + 1, y1, x2 - 1, y2);
        stripes(x1 + 1, y1, x2 - 1, y2, {0, 0xD3D3D3, 0xC1C1C1, 0xD3D3D3}, {false, true, true, true});
    } else {
        setfillstyle(0, 0xF3F3F3);
        setcolor(0xFFFFFF);
        bar(x1 + 1, y1, x2 - 1, y2);
        stripes(x1 + 1, y1, x2 - 1, y2, {0xFFFFFF, 0, 0xE1E1E1, 0}, {true, false, true, false});
    }
    frame(x1, y1, x2, y2, 0xB0B0B0);
}

void MyDrawPlacard2(int x1, int y1, int x2, int y2)
{
    setfillstyle(0, 0xFFFFFF);
    setcolor(0xE0E0E0);
    bar(x1, y1, x2, y2);
    stripes(x1, y1, x2, y2, {0, 0xF3F3F3, 0xE1E1E1, 0xF3F3F3}, {false, true, true, true});
}

namespace {

// The segments of the lines x - y = c (c = base modulo 8) inside columns
// x1 .. x2 - 1 and rows top .. bottom.
void hatch(int base, int x1, int top, int x2, int bottom, bool smooth)
{
    if (x2 - 1 < x1 || bottom < top)
        return;
    const int cmin = x1 - bottom, cmax = x2 - 1 - top;
    // The first c of the pattern at or above cmin (base may lie on either side).
    int c = cmin + (((base - cmin) % 8) + 8) % 8;
    for (; c <= cmax; c += 8) {
        // Since x = c + y, x stays within x1 .. x2 - 1 for rows x1 - c .. x2 - 1 - c. With x1 =
        // 10, x2 = 20, rows 0 to 5 and c = 8, rows 2 to 5 remain: the line from (10, 2) to (13,
        // 5).
        const int ys = std::max(top, x1 - c), ye = std::min(bottom, x2 - 1 - c);
        if (ys > ye)
            continue;
        if (smooth)
            antiline(c + ys, ys, c + ye, ye, 1);
        else
            line(c + ys, ys, c + ye, ye);
    }
}

} // namespace

void drawPatternRect(char mode, int x1, int y1, int x2, int y2, char smooth)
{
    const int w = x2 - x1 - 1, h = y2 - y1 - 1;
    if (w < 2 || h < 2)
        return;
    // A pattern fixed to the image can miss a small rectangle: columns 3 to 5 with rows 0 to 2
    // hold x - y from 1 to 5, no multiple of 8. The base x1 - y1 puts a line through the corner
    // instead.
    if (mode == 0 || (mode == 1 && !smooth && (w < 8 || h < 8))) {
        hatch(x1 - y1, x1, y1, x2, y2 - 1, smooth);
        return;
    }
    if (mode != 1)
        return;
    if (!smooth) {
        // Fixed to the image; the bottom row stays bare.
        hatch(0, x1, y1, x2, y2 - 2, false);
        return;
    }
    if (h <= w) {
        hatch(0, x1, y1, x2, y2 - 1, true);
        return;
    }
    // Taller than wide: whole bands of w / 2 rows.
    const int band = std::max(w / 2, 1);
    // Rows beyond the last whole band stay bare: 21 columns by 51 rows give w = 20 and five bands
    // of 10, leaving one row. Lines join between bands because base 0 ties them to the image.
    for (int top = y1; top + band <= y2; top += band)
        hatch(0, x1, top, x2, top + band - 1, true);
}

int buttonfacepicture(ButtonStyle state)
{
    switch (state) {
    case ButtonStyle::chosen: return 3;
    case ButtonStyle::normal: return 2;
    case ButtonStyle::disabled: return 4;
    case ButtonStyle::pressed: return 5;
    }
    return -1;
}

void drawonebutton(int right, int y, int w, const char* label, ButtonStyle state, int h, unsigned colour, int offset)
{
    const int left = right - w;
    int c[4] = {0, 0, 0, 0};
    // Saved before the label may narrow the clipping and put back at the end, with or without a
    // label.
    getgrclipping(&c[0], &c[1], &c[2], &c[3]);
    const int picture = buttonfacepicture(state);
    if (picture >= 0)
        macApp->InterDrawPicture(getgrdevice(), picture, left, y - 5, right, y + h - 5);
    if (label) {
        if (offset < 1)
            setgrclipping(left + 3, y - 3, right - 3, y + h - 6);  // the underscore row included
        setcolor(state == ButtonStyle::chosen ? 0x000000 : state == ButtonStyle::disabled ? 0xA0A0A0 : colour);
        // Twice, one pixel apart: the caption looks bold.
        macApp->SecDrawString(label, left + offset + 4, y + h / 2 - 9);
        macApp->SecDrawString(label, left + offset + 5, y + h / 2 - 9);
    }
    setgrclipping(c[0], c[1], c[2], c[3]);
}

std::string fittedcaption(const std::string& text, int width)
{
    const int device = getgrdevice();
    auto fits = [&](const std::string& s) { return macApp->SecGetStringWidth(device, s.c_str()) <= width; };
    if (fits(text))
        return text;
    std::string cut = text;
    // The dots are part of each measurement. When even they are too wide, the loop ends on an
    // empty text and the result is still "..".
    while (!cut.empty() && !fits(cut + ".."))
        cut.pop_back();
    return cut + "..";
}

char checkonebutton(int right, int y, int w, int mx, int my, const char* label, int h, int offset)
{
    auto onface = [&](int px, int py) { return right - w < px && px < right && y - 5 < py && py < y + h - 5; };
    if (!onface(mx, my))
        return 0;
    const int kind = arrowkind(label);
    auto face = [&](ButtonStyle state) {
        // An arrow record must not be drawn as text, so kinds 1 to 4 pass null for the label.
        drawonebutton(right, y, w, kind ? nullptr : label, state, h, 0, offset);
        if (kind == 1)
            drawhorzarrow(right - 16, y + 2, right - 6, y + 2, 11, arrowcolour(label));
        else if (kind == 2)
            drawhorzarrow(right - 5, y + 2, right - 15, y + 2, 11, arrowcolour(label));
    };
    // trackpress paints only on a change, so the pressed face has to be shown before it starts.
    // After a release over the face it stays painted pressed.
    face(ButtonStyle::pressed);
    repaint();
    return trackpress(mx, my, onface, [&](bool on) { face(on ? ButtonStyle::pressed : ButtonStyle::normal); }) ? 1 : 0;
}

void drawselectionmark(int x, int y, const char* name)
{
    setcolor(0xB0B0B0);
    setfillstyle(1, 0xB0B0B0);
    circle(x + 1, y + 1, 20);
    line(x - 29, y + 1, x + 31, y + 1);
    line(x + 1, y - 29, x + 1, y + 31);
    setcolor(0x0000FF);
    setfillstyle(1, 0x0000FF);
    circle(x, y, 20);
    line(x - 30, y, x + 30, y);
    line(x, y - 30, x, y + 30);
    if (name)
        outtextxyshaded(x + 20, y - 20, name, 0);
}

// Takes one line per pass off the front of rest. Each pass removes at least one byte, so the loop
// ends even when width is smaller than a character.
std::vector<std::string> fittedlines(const char* text, int width, int maxlines)
{
    std::vector<std::string> out;
    if (!text || !*text || maxlines <= 0)
        return out;
    const int device = getgrdevice();
    auto fits = [&](const std::string& s) { return getstringwidth(device, s.c_str()) <= width; };
    // The byte count of the longest start of s that fits (a UTF-8 sequence kept whole), at least one character.
    auto longest = [&](const std::string& s) {
        size_t n = 0;
        for (size_t i = 1; i <= s.size(); ++i) {
            if (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
                continue;
            if (!fits(s.substr(0, i)))
                break;
            n = i;
        }
        if (n == 0)
            while (++n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) {
            }
        return n;
    };
    std::string rest = text;
    while (!rest.empty()) {
        if (int(out.size()) == maxlines - 1 && !fits(rest)) {
            std::string last = rest;
            while (!last.empty() && !fits(last + ".."))
                last.erase(last.size() - 1);
            // The cut above goes byte by byte and may stop inside a UTF-8 sequence. Removing
            // trailing continuation bytes and then the lead byte leaves no partial character
            // before the dots.
            while (!last.empty() && (static_cast<unsigned char>(last.back()) & 0xC0) == 0x80)
                last.erase(last.size() - 1);
            if (!last.empty() && static_cast<unsigned char>(last.back()) >= 0xC0)
                last.erase(last.size() - 1);
            out.push_back(last + "..");
            break;
        }
        if (fits(rest)) {
            out.push_back(rest);
            break;
        }
        size_t n = longest(rest);
        // The search includes position n, as a space there means a word ends exactly at the limit:
        // "open file now" with n = 9 gives "open file". A space at 0 is ignored, since it would
        // produce an empty line.
        const size_t space = rest.rfind(' ', n);
        if (space != std::string::npos && space > 0 && space <= n)
            n = space;
        out.push_back(rest.substr(0, n));
        rest.erase(0, n);
        while (!rest.empty() && rest.front() == ' ')
            rest.erase(0, 1);
    }
    return out;
}

int boldwidth(const char* text)
{
    setfontstyle(1);
    const int w = getstringwidth(getgrdevice(), text);
    setfontstyle(0);
    return w;
}
