// Painting helpers of the drawn widgets: bevelled and shaded bars, striped
// panels behind button rows, haloed text, arrow heads, hatching and the
// button face with its own press tracking. Everything draws with the drawing
// primitives on the calling task's current device (a graph window or the
// topmost dialog); button faces are stock pictures (InterDrawPicture).
// Colours are 0x00BBGGRR; rectangles x1, y1, x2, y2 with the right and
// bottom edges excluded.
#pragma once

#include "engine/callbacks.h"
#include "graphics/buttonstyle.h"
#include "graphics/grservices.h"

#include <string>
#include <vector>

// Six one-pixel gradient lines across a face, rows y + 2 to y + 7 from x1 to
// x2, light when pressed, blue otherwise. The fourth argument is not used.
void MyFillButton(int x1, int y, int x2, int unused, char pressed);
// Text (bold unless another style is given) with a one-pixel halo: a light
// halo and black text when dark is set, a dark halo and white text otherwise.
// Plain style afterwards.
void outtextxyshaded(int x, int y, const char* text, char dark, int style = 1);
// A text broken into at most maxlines lines no wider than width in the
// current font: at the last space that fits, else between two characters;
// what the last line cannot hold ends it with "..". Empty for an empty text.
std::vector<std::string> fittedlines(const char* text, int width, int maxlines);
// The width of a text in the bold style (the plain style afterwards).
int boldwidth(const char* text);
// One option of a dialog's page of choices: a black disc of diameter 5
// centred at (10, y + 4), the title in shaded bold at (20, y) and the
// explanation lines from (30, y + 16) down, 16 pixels apart.
void drawoptionsection(int y, const char* title, const char* const* lines, int count);
// Cylinder shading: nine rows from each of the top and bottom edges inwards.
void barcyl(int x1, int y1, int x2, int y2);
// A one-pixel bevel one pixel inside the rectangle: left and bottom dark,
// top and right light; nothing when it is less than 4 pixels high.
void bar3d(int x1, int y1, int x2, int y2);
// The same bevel with the two colours exchanged (sunken).
void bar3dinv(int x1, int y1, int x2, int y2);
// A filled arrow head: lines from the tip (x, y) to the base points (x2 + k, y2),
// k from -(width / 2) to width / 2.
void drawvertarrow(int x, int y, int x2, int y2, int width, unsigned colour);
// The same with a vertical base: lines from (x, y) to (x2, y2 + k).
void drawhorzarrow(int x, int y, int x2, int y2, int width, unsigned colour);
// A striped panel (dark = 1: grey, otherwise light) framed in 0xB0B0B0.
void MyDrawPlacard(int x1, int y1, int x2, int y2, char dark);
// A white striped panel framed in 0xE0E0E0.
void MyDrawPlacard2(int x1, int y1, int x2, int y2);
// Diagonal hatching (down to the right, 8 pixels apart) in the pen colour:
// mode 0 starts at the top-left corner, mode 1 is fixed to the image so that
// neighbouring rectangles join; smooth draws anti-aliased lines.
void drawPatternRect(char mode, int x1, int y1, int x2, int y2, char smooth);

// A button face over (right - w, y - 5, right, y + h - 5). The label (null
// for none) is drawn twice one pixel apart, offset pixels in, in the colour
// on the normal and pressed faces; an offset below 1 clips it to the face's
// inner area.
void drawonebutton(int right, int y, int w, const char* label, ButtonStyle state, int h, unsigned colour, int offset);
// The text as it fits in width pixels on the current device: whole, or cut
// with ".." so that it never reads as a shorter name.
std::string fittedcaption(const std::string& text, int width);
// Tracks a press at (mx, my) on a face drawn by drawonebutton until the
// button is released: 1 when released over the face. A label whose first
// byte is 1 or 2 is a record (kind, then a colour) of an arrow head drawn
// on the face instead of text (1 pointing left, 2 right); 3 and 4 add nothing.
char checkonebutton(int right, int y, int w, int mx, int my, const char* label, int h, int offset);

// The stock picture of a button face; -1 for none.
int buttonfacepicture(ButtonStyle state);
// Follows a press at (mx, my) while the mouse button stays down: pumps
// events, selects the caller's device again, reads the mouse and calls
// paint(on) each time the mouse enters or leaves the area given by
// inside(x, y) (then repaints). Returns whether the mouse was inside at the
// release. The face has been drawn pressed and shown before the call.
template <class Inside, class Paint>
bool trackpress(int mx, int my, Inside inside, Paint paint)
{
    const int device = getgrdevice();
    bool on = inside(mx, my);
    while (grservices().ButtonIsDown()) {
        processwinmsgs();
        selectgrdevice((signed char)device);
        int x = mx, y = my;
        getmousepos(device, &x, &y);
        const bool now = inside(x, y);
        if (now != on) {
            on = now;
            paint(on);
            repaint();
        }
    }
    return on;
}

// The mark of a selected point: a grey shadow, then a red ring and cross,
// and the name (when given) beside it.
void drawselectionmark(int x, int y, const char* name);
