// Small drawing and input steps the experiment tree's pane, dialogs and
// circular view share.
#pragma once

#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

// The current clip narrowed to a rectangle while the scope lives.
class NarrowClip {
public:
    NarrowClip(int x1, int y1, int x2, int y2)
    {
        getgrclipping(&kept[0], &kept[1], &kept[2], &kept[3]);
        setgrclipping(std::max(x1, kept[0]), std::max(y1, kept[1]), std::min(x2, kept[2]), std::min(y2, kept[3]));
    }
    ~NarrowClip() { setgrclipping(kept[0], kept[1], kept[2], kept[3]); }
    NarrowClip(const NarrowClip&) = delete;
    NarrowClip& operator=(const NarrowClip&) = delete;

private:
    int kept[4] = {0, 0, 0, 0};
};

// Bold text in a colour with its top-left corner at (x, y).
inline void treeboldtext(int x, int y, const char* text, uint32_t colour = 0x000000)
{
    setfontstyle(1);
    setcolor(colour);
    macApp->SecDrawString(text, x, y);
    setfontstyle(0);
}

// A whole number typed by the user, read as every number field reads it:
// false for anything else.
inline bool treewholenumber(const char* text, long& value)
{
    long long v = 0;
    if (!readtypedwhole(text, &v) || v < LONG_MIN || v > LONG_MAX)
        return false;
    value = long(v);
    return true;
}
