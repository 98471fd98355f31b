// How well a text reads on its ground, measured on the pixels of an image:
// the contrast ratio (1 to 21, as web accessibility guides count it) between
// a rectangle's most common pixel, its ground, and the pixel that stands out
// most from it. Text is drawn as blocks of its pen colour (BlockText).
#pragma once

#include "graphics/grpixels.h"
#include "graphics/grservices.h"
#include "graphics/image16.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

// Draws every string as a block of its pen colour, 6 x 10 pixels a character.
struct BlockText : GrServices {
    BlockText() { setgrservices(this); }
    ~BlockText() override { setgrservices(nullptr); }
    void DrawString(Image16& image, const GrRect& clip, const char* text, int x, int y, GrColor pen, char) override
    {
        image.fillRect(GrRect{x, y, x + 6 * int(strlen(text)), y + 10}, clip, grpixel(pen));
    }
    int StringWidth(const char* text, char) override { return 6 * int(strlen(text)); }
};

inline double pixelluminance(uint16_t p)
{
    auto channel = [](int five) {
        const double c = double((five << 3) | (five >> 2)) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((p >> 10) & 31) + 0.7152 * channel((p >> 5) & 31) + 0.0722 * channel(p & 31);
}

inline double contrastratio(uint16_t a, uint16_t b)
{
    const double la = pixelluminance(a), lb = pixelluminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Columns x1..x2 and rows y1..y2, edges included.
inline double textcontrast(const Image16& image, int x1, int y1, int x2, int y2, uint16_t* ground = nullptr)
{
    std::map<uint16_t, int> counts;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            ++counts[image.pixel(x, y)];
    uint16_t back = 0;
    int most = -1;
    for (const auto& [p, n] : counts)
        if (n > most)
            back = p, most = n;
    if (ground)
        *ground = back;
    double best = 1.0;
    for (const auto& [p, n] : counts)
        best = std::max(best, contrastratio(p, back));
    return best;
}
