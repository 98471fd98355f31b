// The magnifier window: a small floating window that shows a square of the
// screen enlarged, with a cross-hair. The shell decides which square and
// where the window goes; this side reads the screen and draws. While shown,
// the window polls the mouse and calls onmouse with its global position.
#pragma once

#include <functional>

namespace kvp {

class Magnifier {
public:
    virtual ~Magnifier() = default;
    virtual void setShown(bool shown) = 0;
    virtual bool shown() const = 0;
    // Width of the view in pixels.
    virtual int contentWidth() const = 0;
    // The main screen in global coordinates, right and bottom excluded.
    virtual void screenRect(int* left, int* top, int* right, int* bottom) const = 0;
    // Copies the screen square (x, y, side) over the whole view and draws the cross-hair.
    virtual void showArea(int x, int y, int side) = 0;
    // Moves the window's top-left corner.
    virtual void moveTo(int left, int top) = 0;

    std::function<void(int x, int y)> onmouse;
};

Magnifier& systemMagnifier();
void setMagnifier(Magnifier* magnifier);
Magnifier& magnifier();

} // namespace kvp
