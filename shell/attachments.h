// The pieces that tie the window system's events to the graph windows: the
// magnifier's placement and the image-size prompt's checks.
#pragma once

#include <string>

// Where the magnifier copies from and where its window goes, for the mouse
// at (mousex, mousey) and a view `width` pixels wide on the screen (left,
// top, right, bottom; right and bottom excluded). The copied square has side
// width / 4 around the mouse, kept on the screen; the window sits up and to
// the left of the mouse, never above 30 nor left of 20.
struct MagnifierPlace {
    int srcx, srcy, side;
    int left, top;
};
MagnifierPlace magnifierplace(int mousex, int mousey, int width, int sl, int st, int sr, int sb);

// One typed dimension of the image-size prompt: writes its integer value
// (0 for an empty text) and returns the message to show, or empty when
// accepted. Equal bounds accept any value.
std::string asksizeerror(const char* what, int minimum, int maximum, const std::string& text, int* value);
