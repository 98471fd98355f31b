/*
 * Draws the backdrop for curves over the experiments: shaded bands for stretches of equal
 * attribute value, a text in each band and a light vertical grid. Bands and texts are cut into
 * runs by the same helper and coloured by run number, three colours in turn, so they match when
 * given the same positions. The caller supplies these positions, which experimentx can compute.
 */
#include "views/profilegrid.h"

#include "graphics/clipscope.h"
#include "graphics/primitives.h"
#include "views/drawhelp.h"

namespace {

const unsigned kBandColours[3] = {0xF0F0F0, 0xFFE0E0, 0xE0FFE0};
const unsigned kLabelColours[3] = {0x404040, 0x800000, 0x008000};

struct run {
    int first, last;
    float left, right;
};

std::vector<run> runs(const chosenattribute& a, const float* xs, int n)
{
    std::vector<run> out;
    if (!a.chosen() || n <= 0)
        return out;
    int first = 0;
    // Goes on to n so that the last run is closed too. With n = 5 and starts at 0 and 3, the runs
    // are 0 to 2 and 3 to 4.
    for (int i = 1; i <= n; ++i) {
        if (i < n && !(size_t(i) < a.starts.size() && a.starts[size_t(i)]))
            continue;
        const int last = i - 1;
        const float left = first == 0 ? xs[0] : (xs[first - 1] + xs[first]) / 2;
        const float right = last == n - 1 ? xs[n - 1] : (xs[last] + xs[last + 1]) / 2;
        out.push_back({first, last, left, right});
        first = i;
    }
    return out;
}

} // namespace

chosenattribute rawpaneattribute() { return {}; }

float experimentx(int i, int n, float left, float right)
{
    return n > 1 ? left + float(i) * (right - left) / float(n - 1) : left;
}

void drawattributebands(const chosenattribute& a, const float* xs, int n, int ytop, int ybottom, int linetop,
                        int linebottom)
{
    const std::vector<run> r = runs(a, xs, n);
    for (size_t k = 0; k < r.size(); ++k)
        views::fillbar(int(r[k].left), ytop, int(r[k].right), ybottom, kBandColours[k % 3]);
    setcolor(0x808080);
    for (size_t k = 0; k + 1 < r.size(); ++k)
        line(int(r[k].right) - 1, linetop, int(r[k].right) - 1, linebottom);
    if (!r.empty())
        line(int(xs[n - 1]), linetop, int(xs[n - 1]), linebottom);
}

void drawattributelabels(const chosenattribute& a, const float* xs, int n, int y)
{
    const std::vector<run> r = runs(a, xs, n);
    for (size_t k = 0; k < r.size(); ++k) {
        const int left = int(r[k].left), right = int(r[k].right);
        // The clip takes 2 pixels off each side, so a band this narrow has no room for text.
        if (right - left <= 4)
            continue;
        ClipScope clip(left + 2, y - 2, right - 2, y + 14);
        setcolor(kLabelColours[k % 3]);
        const int tx = left + (k == 0 ? 8 : 2);
        const std::string& t = size_t(r[k].first) < a.texts.size() ? a.texts[size_t(r[k].first)] : std::string();
        views::drawbold(tx, y, t.c_str());
    }
}

void drawexperimentgrid(const float* xs, int n, int top, int bottom)
{
    if (n <= 1)
        return;
    int s = 1;
    // With experiments 4 pixels apart, s stops at 3, which is 12 pixels.
    while (s < n - 1 && xs[s] - xs[0] < 10.0f)
        ++s;
    setcolor(0xB0B0B0);
    for (int i = 0; i < n - 1; i += s)
        line(int(xs[i]), top, int(xs[i]), bottom);
}
