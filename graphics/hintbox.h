// Where a graph window's view draws the two hint boxes on top of its image:
// the hover hint (asked for when the mouse rests) and the click box (the
// lines a press answered with). Pure geometry; the view paints it.
#pragma once

#include "graphics/image16.h"

#include <vector>

struct GrPoint {
    int x = 0, y = 0;
    bool operator==(const GrPoint&) const = default;
};

struct HintBoxLayout {
    GrRect shadow;              // empty for the click box
    GrRect box;
    std::vector<GrPoint> text;  // baseline origin of each line
};

// n lines whose widest is w pixels, the mouse at (mx, my), in a window of
// W x H pixels.
HintBoxLayout LayoutHoverHint(int mx, int my, int n, int w, int W, int H);
// Lines of the given widths, in columns of ten.
HintBoxLayout LayoutClickBox(int mx, int my, const std::vector<int>& widths, int W, int H);
