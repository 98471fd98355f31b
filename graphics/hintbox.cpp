/*
 * Computes the rectangles and text origins of the two hint boxes from the mouse position and the
 * window size, painting nothing. Both place the box near the mouse first, then shift it when it
 * would run over the right or bottom edge.
 */
#include "graphics/hintbox.h"

#include <algorithm>

HintBoxLayout LayoutHoverHint(int mx, int my, int n, int w, int W, int H)
{
    int left = mx - ((w + 10) >> 1);
    if (left < 0)
        left = 10;
    // This runs after the left-edge correction and wins over it, so a box too wide for the window
    // gets a negative left.
    if (W < left + w + 10)
        left = W - 10 - (w + 10);
    int top = my;
    if (H < 12 * n + top + 6)
        top = H - (12 * n + 36);
    HintBoxLayout l;
    const int bw = w + 10, bh = 12 * n + 6;
    l.shadow = GrRect{left + 4, top + 14, left + 4 + bw, top + 14 + bh};
    l.box = GrRect{left, top + 10, left + bw, top + 10 + bh};
    for (int i = 0; i < n; ++i)
        l.text.push_back(GrPoint{left + 5, top + 23 + 12 * i});
    return l;
}

HintBoxLayout LayoutClickBox(int mx, int my, const std::vector<int>& widths, int W, int H)
{
    const int n = int(widths.size());
    std::vector<int> colw;
    for (int i = 0; i < n; ++i) {
        // Later columns start at 2 and add 2 to each width, which leaves a gap between columns.
        if (i % 10 == 0)
            colw.push_back(i == 0 ? 0 : 2);
        colw.back() = std::max(colw.back(), widths[size_t(i)] + (i >= 10 ? 2 : 0));
    }
    int total = 0;
    for (int c : colw)
        total += c;
    const int h = n < 10 ? 12 * n : 120;
    int x = mx + 10, y = my + 10;
    // The shifted box ends ten pixels above the window's bottom: y + h + 4 = H - 10.
    if (H < y + h + 14)
        y = H - (h + 14);
    if (W < x + total + 12)
        x = W - (total + 12);
    HintBoxLayout l;
    l.box = GrRect{x, y, x + total + 2, y + h + 4};
    int colx = x;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && i % 10 == 0)
            colx += colw[size_t(i / 10 - 1)];
        l.text.push_back(GrPoint{colx + 1, y + 12 * (i % 10) + 12});
    }
    return l;
}
