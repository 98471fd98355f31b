/*
 * Draws solid shapes into a 16-bit pixel buffer, each cut to a clip rectangle. Frames, ovals and
 * polygons are broken into horizontal runs or single pixels per row, and most runs pass through
 * one helper that does the cutting. Row access is not bounds-checked, so memory safety rests on
 * the clip lying inside the image. Shapes are worked out from their full geometry and clipped
 * afterwards, so a partly visible shape keeps its true outline.
 */
#include "graphics/image16.h"
#include "graphics/clipline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Rectangles that do not meet give an inverted result, which empty() reports: x ranges 0..10 and
// 20..30 yield x1 = 20, x2 = 10.
GrRect intersect(const GrRect& a, const GrRect& b)
{
    return GrRect{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// The stride is rounded up to 8 pixels, so a width of 13 takes 16 pixels, or 32 bytes, per row.
// The initialisers use w, h and stride in turn and depend on the members being declared in that
// order.
Image16::Image16(int width, int height)
    : w(std::clamp(width, 1, kMaxImageSide)), h(std::clamp(height, 1, kMaxImageSide)),
      stride((size_t(w) + 7) & ~size_t(7)), px(stride * size_t(h), uint16_t(0x7FFF))
{
}

void Image16::span(int y, int x1, int x2, const GrRect& clip, uint16_t p)
{
    if (y < clip.y1 || y >= clip.y2)
        return;
    x1 = std::max(x1, clip.x1);
    x2 = std::min(x2, clip.x2);
    // A run wholly outside the clip comes out reversed, and std::fill must not be given a reversed
    // range.
    if (x1 < x2)
        std::fill(row(y) + x1, row(y) + x2, p);
}

void Image16::fillRect(GrRect r, const GrRect& clip, uint16_t p)
{
    r = intersect(r, clip);
    if (r.empty())
        return;
    for (int y = r.y1; y < r.y2; ++y)
        std::fill(row(y) + r.x1, row(y) + r.x2, p);
}

// The rectangle is not intersected with the clip first, since that would draw a false edge along
// the clip border. The tests on the last row and column avoid painting the same pixels twice in a
// frame one pixel high or wide.
void Image16::frameRect(GrRect r, const GrRect& clip, uint16_t p)
{
    if (r.empty())
        return;
    span(r.y1, r.x1, r.x2, clip, p);
    if (r.y2 - 1 > r.y1)
        span(r.y2 - 1, r.x1, r.x2, clip, p);
    // The top and bottom rows are done, so only the rows between them remain, limited to the clip
    // to keep tall frames cheap.
    const int ya = std::max(r.y1 + 1, clip.y1), yb = std::min(r.y2 - 1, clip.y2);
    for (int y = ya; y < yb; ++y) {
        span(y, r.x1, r.x1 + 1, clip, p);
        if (r.x2 - 1 > r.x1)
            span(y, r.x2 - 1, r.x2, clip, p);
    }
}

void Image16::drawLine(int x1, int y1, int x2, int y2, const GrRect& clip, uint16_t p)
{
    if (clip.empty())
        return;
    // Skip lines wholly on one side of the clip before stepping through them.
    if ((x1 < clip.x1 && x2 < clip.x1) || (x1 >= clip.x2 && x2 >= clip.x2) || (y1 < clip.y1 && y2 < clip.y1) ||
        (y1 >= clip.y2 && y2 >= clip.y2))
        return;
    // Widened so that differences between far-apart int coordinates cannot overflow.
    long long ax = x1, ay = y1, bx = x2, by = y2;
    const long long span_ = 4LL * ((clip.x2 - clip.x1) + (clip.y2 - clip.y1)) + 64;
    if (std::llabs(bx - ax) > span_ || std::llabs(by - ay) > span_) {
        // A very long line: cut it to the clip (one pixel of margin) first, so
        // the walk below stays proportional to what can be seen.
        const double dx = double(bx - ax), dy = double(by - ay);
        double t0, t1;
        if (!clipfractions(double(ax), double(ay), dx, dy, clip.x1 - 1, clip.y1 - 1, clip.x2, clip.y2, t0, t1))
            return;
        const long long nax = std::llround(double(ax) + t0 * dx), nay = std::llround(double(ay) + t0 * dy);
        const long long nbx = std::llround(double(ax) + t1 * dx), nby = std::llround(double(ay) + t1 * dy);
        ax = nax, ay = nay, bx = nbx, by = nby;
    }
    // A horizontal line is filled as one run; the + 1 includes the right end, as both ends are
    // drawn.
    if (ay == by) {
        if (ay >= clip.y1 && ay < clip.y2) {
            const long long l = std::max<long long>(std::min(ax, bx), clip.x1);
            const long long r = std::min<long long>(std::max(ax, bx) + 1, clip.x2);
            if (l < r)
                std::fill(row(int(ay)) + l, row(int(ay)) + r, p);
        }
        return;
    }
    // Bresenham's walk with dy held negative. From (0,0) to (3,1), dx = 3, dy = -1 and err starts
    // at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
    const long long dx = std::llabs(bx - ax), dy = -std::llabs(by - ay);
    const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        if (ax >= clip.x1 && ax < clip.x2 && ay >= clip.y1 && ay < clip.y2)
            row(int(ay))[ax] = p;
        if (ax == bx && ay == by)
            break;
        const long long e2 = 2 * err;
        if (e2 >= dy)
            err += dy, ax += sx;
        if (e2 <= dx)
            err += dx, ay += sy;
    }
}

// Solves the ellipse at the row's pixel centre. For a 10 by 10 oval, row 0 has t = -0.9 and half
// about 2.18, giving columns 3 up to but not including 7. The row test ensures b is above 0 before
// the division. On rows outside r, left and right are left unset.
bool Image16::ovalSpan(const GrRect& r, int y, int& left, int& right)
{
    if (y < r.y1 || y >= r.y2)
        return false;
    const double cx = (double(r.x1) + r.x2) / 2.0, cy = (double(r.y1) + r.y2) / 2.0;
    const double a = (double(r.x2) - r.x1) / 2.0, b = (double(r.y2) - r.y1) / 2.0;
    const double t = (y + 0.5 - cy) / b;
    const double half = a * std::sqrt(std::max(0.0, 1.0 - t * t));
    double l = std::round(cx - half), rr = std::round(cx + half);
    if (rr <= l) {
        // Keep a pixel on every row so thin ovals stay connected.
        l = std::floor(cx - 0.5);
        rr = l + 1;
    }
    l = std::max(l, double(r.x1));
    rr = std::min(rr, double(r.x2));
    // Clamp far-away spans to a range the callers' int arithmetic can hold.
    left = int(std::clamp(l, -1e9, 1e9));
    right = int(std::clamp(rr, -1e9, 1e9));
    return left < right;
}

void Image16::fillOval(GrRect r, const GrRect& clip, uint16_t p)
{
    const GrRect vis = intersect(r, clip);
    if (r.empty() || vis.empty())
        return;
    // The clip limits the rows visited, but each span comes from the whole of r.
    for (int y = vis.y1; y < vis.y2; ++y) {
        int l, rr;
        if (ovalSpan(r, y, l, rr))
            span(y, l, rr, clip, p);
    }
}

void Image16::frameOval(GrRect r, const GrRect& clip, uint16_t p)
{
    const GrRect vis = intersect(r, clip);
    if (r.empty() || vis.empty())
        return;
    // A pixel of the oval is on its outline when a 4-neighbour lies outside it.
    int pl = 0, pr = 0, cl = 0, cr = 0, nl = 0, nr = 0;
    // Starts one row above the visible part, so a row cut by the clip is not mistaken for the top
    // of the oval.
    bool prev = ovalSpan(r, vis.y1 - 1, pl, pr);
    bool cur = ovalSpan(r, vis.y1, cl, cr);
    for (int y = vis.y1; y < vis.y2; ++y) {
        const bool next = ovalSpan(r, y + 1, nl, nr);
        if (cur) {
            const int x1 = std::max(cl, clip.x1), x2 = std::min(cr, clip.x2);
            uint16_t* line = row(y);
            for (int x = x1; x < x2; ++x) {
                // Compares with the unclipped span ends cl and cr, so the clip border adds no
                // outline. The prev and next flags are tested before their columns, which mean
                // nothing when the flag is false.
                const bool edge = x == cl || x == cr - 1 || !prev || x < pl || x >= pr || !next || x < nl || x >= nr;
                if (edge)
                    line[x] = p;
            }
        }
        // Rolls the three-row window down, so each row's span is computed once.
        prev = cur, pl = cl, pr = cr;
        cur = next, cl = nl, cr = nr;
    }
}

void Image16::fillPolygon(const short* xs, const short* ys, int n, const GrRect& clip, uint16_t p)
{
    if (n < 3 || clip.empty())
        return;
    int ymin = ys[0], ymax = ys[0];
    for (int i = 1; i < n; ++i)
        ymin = std::min<int>(ymin, ys[i]), ymax = std::max<int>(ymax, ys[i]);
    ymin = std::max(ymin, clip.y1);
    ymax = std::min(ymax, clip.y2);
    std::vector<double> cuts;
    cuts.reserve(size_t(n));
    for (int y = ymin; y < ymax; ++y) {
        const double yc = y + 0.5;
        cuts.clear();
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const double ya = ys[i], yb = ys[j];
            // Vertices are whole numbers and yc ends in .5, so none lies on the scan line.
            // Horizontal edges always fall on one side and are skipped, which keeps the division
            // below from meeting zero.
            if ((ya <= yc) == (yb <= yc))
                continue;
            cuts.push_back(xs[i] + (yc - ya) * (xs[j] - xs[i]) / (yb - ya));
        }
        std::sort(cuts.begin(), cuts.end());
        // Sorted crossings pair up as entry and exit. Crossings at 2.5 and 6.2 give xa = 2 and xb
        // = 6, so pixels 2 to 5 are filled.
        for (size_t k = 0; k + 1 < cuts.size(); k += 2) {
            // Pixels whose centre lies between the two crossings.
            const int xa = int(std::ceil(cuts[k] - 0.5)), xb = int(std::ceil(cuts[k + 1] - 0.5));
            span(y, xa, xb, clip, p);
        }
    }
}
