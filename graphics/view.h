// BHView, the base of the scrollable drawing areas: a white, framed
// rectangle with a vertical scroll bar on its right and a horizontal one
// below, and a content of its own size that a subclass paints shifted by the
// scroll offsets and clipped to the rectangle. A plain member of its owner,
// which forwards presses, drags and the wheel inside a drawing block and
// repaints afterwards.
#pragma once

#include "graphics/scrollbar.h"

#include <memory>

class BHView {
public:
    BHView(int x, int y, int w, int h);
    virtual ~BHView();
    BHView(const BHView&) = delete;
    BHView& operator=(const BHView&) = delete;

    // --- the virtual operations, in this order ---
    // A thumb drag starts at (x, y).
    virtual char MouseOkDrag(int x, int y);
    virtual char ProcessDrag(int x0, int y0, int x, int y);
    virtual char ProcessDrop(int x0, int y0, int x, int y);
    // Draws content point (cx, cy) at (x + cx - scrollX, y + cy - scrollY);
    // full: the whole content is to be drawn.
    virtual void PaintComponent(int x, int y, int w, int h, int scrollX, int scrollY, char full);
    // A press on either bar: 1 when it scrolled.
    virtual char ProcessClick(int x, int y);

    void Paint(char full);
    void SetViewSize(int w, int h);
    void SetPositionAndSize(int x, int y, int w, int h);
    void SetHorzScrollBarVisible(char on);
    char MouseWheel(int x, int y, int delta);

    // --- the fields ---
    int x, y, width, height;
    char visible = 1;
    char cornerplacard = 0;
    char bardragging = 0;
    char greyframe = 1;
    std::unique_ptr<BHHScrollBar> vbar;
    std::unique_ptr<BHWScrollBar> hbar;
};
