// Keeps the caller's clip rectangle while a drawn widget clips to its own
// rectangle within it, and puts it back when the scope ends. A cell of a
// table's last, half-shown line stays inside the table.
#pragma once

#include "engine/callbacks.h"

#include <algorithm>

class ClipScope {
public:
    ClipScope(int x1, int y1, int x2, int y2)
    {
        getgrclipping(&kept[0], &kept[1], &kept[2], &kept[3]);
        // Four zeros: the caller clips nothing.
        if (kept[0] || kept[1] || kept[2] || kept[3]) {
            x1 = std::max(x1, kept[0]), y1 = std::max(y1, kept[1]);
            x2 = std::min(x2, kept[2]), y2 = std::min(y2, kept[3]);
            // Nothing left: a rectangle of no area (four zeros would clip nothing).
            if (x2 <= x1 || y2 <= y1)
                x1 = y1 = x2 = y2 = 1;
        }
        setgrclipping(x1, y1, x2, y2);
    }
    ~ClipScope() { setgrclipping(kept[0], kept[1], kept[2], kept[3]); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    int kept[4] = {0, 0, 0, 0};
};

// The same for a part of a widget drawn inside the caller's clip rectangle:
// it clips to where both rectangles meet.
class ClipWithin {
public:
    ClipWithin(int x1, int y1, int x2, int y2)
    {
        getgrclipping(&kept[0], &kept[1], &kept[2], &kept[3]);
        setgrclipping(x1 > kept[0] ? x1 : kept[0], y1 > kept[1] ? y1 : kept[1], x2 < kept[2] ? x2 : kept[2],
                      y2 < kept[3] ? y2 : kept[3]);
    }
    ~ClipWithin() { setgrclipping(kept[0], kept[1], kept[2], kept[3]); }
    ClipWithin(const ClipWithin&) = delete;
    ClipWithin& operator=(const ClipWithin&) = delete;

private:
    int kept[4] = {0, 0, 0, 0};
};
