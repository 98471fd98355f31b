/*
 * Paints a sheet of small widget parts in code, or fills it from a supplied image, and composes
 * whole widgets from those parts at the size asked for. kRects ties both halves together: the
 * painters draw part n inside rectangle n and PictureSheet::Draw copies from the same rectangle,
 * so a part number must mean the same on both sides. Draw turns a picture number into tiles,
 * fillers and end caps, and each piece goes through copy to copyscaled, which clips and stretches
 * it. One sheet can be installed for shared use; before that stockpictures returns null.
 */
#include "graphics/picsheet.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

// The index is the part number: 0, 1, 50 and 51 are check boxes, 2 to 13 buttons, 14 to 19 tabs,
// 20 to 31 scroll arrows, 32 to 35, 39 to 42 and 46 to 49 thumbs, 36 to 38 and 43 to 45 tracks, 52
// to 55 radio buttons. Right and bottom edges are excluded. kRects is built at compile time, so an
// index past kSheetRects stops the build.
constexpr std::array<GrRect, kSheetRects> makerects()
{
    std::array<GrRect, kSheetRects> r{};
    r[0] = {0, 0, 14, 16};
    r[1] = {16, 0, 30, 16};
    r[2] = {32, 0, 36, 16};
    r[3] = {48, 0, 52, 16};
    r[4] = {64, 0, 72, 16};
    r[5] = {80, 0, 84, 16};
    r[6] = {96, 0, 100, 16};
    r[7] = {112, 0, 120, 16};
    r[8] = {0, 16, 4, 32};
    r[9] = {16, 16, 20, 32};
    r[10] = {32, 16, 40, 32};
    r[11] = {48, 16, 52, 32};
    r[12] = {64, 16, 68, 32};
    r[13] = {80, 16, 88, 32};
    for (int k = 0; k < 6; ++k)
        r[size_t(14 + k)] = {8 * k, 32, 8 * k + 8, 50};
    for (int k = 0; k < 6; ++k) {
        r[size_t(20 + k)] = {16 * k, 50, 16 * k + 16, 66};
        r[size_t(26 + k)] = {16 * k, 66, 16 * k + 16, 82};
    }
    r[32] = {0, 82, 15, 98};
    r[33] = {16, 82, 31, 98};
    r[34] = {32, 82, 47, 98};
    r[35] = {48, 82, 63, 90};
    r[36] = {112, 82, 128, 98};
    r[37] = {128, 82, 144, 90};
    r[38] = {144, 82, 160, 90};
    r[39] = {0, 98, 16, 113};
    r[40] = {16, 98, 32, 113};
    r[41] = {32, 98, 40, 113};
    r[42] = {48, 98, 56, 113};
    r[43] = {112, 98, 128, 114};
    r[44] = {128, 98, 136, 114};
    r[45] = {144, 98, 152, 114};
    r[46] = {0, 114, 16, 129};
    r[47] = {16, 114, 32, 129};
    r[48] = {32, 114, 40, 129};
    r[49] = {48, 114, 56, 129};
    r[50] = {0, 130, 14, 146};
    r[51] = {16, 130, 30, 146};
    for (int k = 0; k < 4; ++k)
        r[size_t(52 + k)] = {16 * k + 32, 130, 16 * k + 48, 146};
    return r;
}

constexpr std::array<GrRect, kSheetRects> kRects = makerects();

// ---------------------------------------------------------------- artwork

// 0xRRGGBB to an x1-5-5-5 pixel.
constexpr uint16_t rgb(uint32_t c)
{
    // Keeps the top five bits of each channel: 0xFF8000 becomes 31 << 10 | 16 << 5 = 0x7E00.
    return uint16_t((((c >> 19) & 0x1F) << 10) | (((c >> 11) & 0x1F) << 5) | ((c >> 3) & 0x1F));
}

// Goes per channel from a at num = 0 to b at num = den. The difference is signed, so a channel may
// also fall: from 0xA8 to 0x5C at 6 of 13 it is 168 - 76 * 6 / 13 = 133. A den of 0, from a
// gradient one row high, counts as 1 and gives a.
uint32_t mix(uint32_t a, uint32_t b, int num, int den)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        out |= uint32_t(ca + (cb - ca) * num / std::max(den, 1)) << shift;
    }
    return out;
}

// A drawing surface in part-local coordinates.
struct Part {
    Image16& img;
    GrRect r;
    // Pixels outside the part are dropped, so a shape cannot spill into a neighbouring part. The
    // image's own size is not checked; the rectangle must lie within it.
    void put(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < r.x2 - r.x1 && y < r.y2 - r.y1)
            img.row(r.y1 + y)[r.x1 + x] = rgb(c);
    }
    void fill(int x1, int y1, int x2, int y2, uint32_t c)
    {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                put(x, y, c);
    }
    // Top to bottom from `top` to `bottom` over rows y1..y2-1.
    void vgrad(int x1, int y1, int x2, int y2, uint32_t top, uint32_t bottom)
    {
        // Dividing by the row count less one makes the last row exactly `bottom`: 14 rows take
        // steps 0 to 13 of 13.
        for (int y = y1; y < y2; ++y)
            fill(x1, y, x2, y + 1, mix(top, bottom, y - y1, y2 - y1 - 1));
    }
    void hgrad(int x1, int y1, int x2, int y2, uint32_t left, uint32_t right)
    {
        for (int x = x1; x < x2; ++x)
            fill(x, y1, x + 1, y2, mix(left, right, x - x1, x2 - x1 - 1));
    }
    int w() const { return r.x2 - r.x1; }
    int h() const { return r.y2 - r.y1; }
};

struct FaceLook {
    uint32_t top, bottom, border, surround;
};

// Button faces: 4-pixel caps rounded at the corners, an 8-pixel middle.
void buttonparts(Image16& img, int left, int right, int middle, const FaceLook& f)
{
    Part m{img, kRects[size_t(middle)]};
    m.vgrad(0, 1, 8, 15, f.top, f.bottom);
    m.fill(0, 0, 8, 1, f.border);
    m.fill(0, 15, 8, 16, f.border);
    for (int side = 0; side < 2; ++side) {
        Part c{img, kRects[size_t(side == 0 ? left : right)]};
        // Mirrors the column for the right cap, so X(0) is the outer edge on both sides.
        auto X = [&](int x) { return side == 0 ? x : 3 - x; };
        c.fill(0, 0, 4, 16, f.surround);
        c.vgrad(0, 1, 4, 15, f.top, f.bottom);
        // The corner is rounded in steps: the outer column has border only in rows 2 to 13, the
        // next one at rows 1 and 14, the inner two at rows 0 and 15. This must follow the
        // gradient, which fills all four columns.
        for (int y = 0; y < 16; ++y) {
            if (y <= 1 || y >= 14)
                c.put(X(0), y, f.surround);
            else
                c.put(X(0), y, f.border);
        }
        c.put(X(1), 0, f.surround);
        c.put(X(1), 15, f.surround);
        c.put(X(1), 1, f.border);
        c.put(X(1), 14, f.border);
        for (int x = 2; x < 4; ++x) {
            c.put(X(x), 0, f.border);
            c.put(X(x), 15, f.border);
        }
    }
}

// Tabs: 8-pixel caps and middle, 18 high; the current tab stays open below.
void tabparts(Image16& img, int first, bool current)
{
    const uint32_t border = 0x00429C;
    const uint32_t top = current ? 0xFFFFFF : 0xE6E6E6, bottom = current ? 0xDCE8F8 : 0xC8C8C8;
    const uint32_t surround = 0xFFFFFF;
    // k = 0 is the left cap, 1 the right cap and 2 the middle, the order in which Draw's tab
    // helper takes them.
    for (int k = 0; k < 3; ++k) {
        Part p{img, kRects[size_t(first + k)]};
        p.fill(0, 0, 8, 18, surround);
        p.vgrad(0, 1, 8, 18, top, bottom);
        if (!current)
            p.fill(0, 17, 8, 18, border);
        if (k == 2) {
            p.fill(0, 0, 8, 1, border);
            continue;
        }
        auto X = [&](int x) { return k == 0 ? x : 7 - x; };
        for (int y = 0; y < 18; ++y) {
            if (y < 2)
                p.put(X(0), y, surround);
            else
                p.put(X(0), y, border);
        }
        p.put(X(1), 0, surround);
        p.put(X(1), 1, border);
        for (int x = 2; x < 8; ++x)
            p.put(X(x), 0, border);
    }
}

// Scroll arrows: direction 0 up, 1 down, 2 right, 3 left; state 0 normal, 1 pressed, 2 disabled.
void arrowpart(Image16& img, int part, int direction, int state)
{
    Part p{img, kRects[size_t(part)]};
    const uint32_t top = state == 1 ? 0xB4B4B4 : (state == 2 ? 0xF2F2F2 : 0xF6F6F6);
    const uint32_t bottom = state == 1 ? 0x9E9E9E : (state == 2 ? 0xE8E8E8 : 0xD6D6D6);
    p.vgrad(0, 0, 16, 16, top, bottom);
    const uint32_t border = state == 2 ? 0xC8C8C8 : 0x9A9A9A;
    p.fill(0, 0, 16, 1, border);
    p.fill(0, 15, 16, 16, border);
    p.fill(0, 0, 1, 16, border);
    p.fill(15, 0, 16, 16, border);
    const uint32_t ink = state == 2 ? 0xB4B4B4 : (state == 1 ? 0x101010 : 0x383838);
    // A triangle 7 wide and 4 deep around the centre.
    for (int d = 0; d < 4; ++d) {
        const int lo = 5 + d, hi = 11 - d;  // spans 7, 5, 3, 1 pixels
        for (int s = lo; s < hi; ++s) {
            // d walks from the base towards the tip. For up, the widest span is on row 9 and the
            // narrower ones follow above it; down starts at row 6, and the sideways cases swap x
            // and y.
            switch (direction) {
            case 0: p.put(s, 9 - d, ink); break;
            case 1: p.put(s, 6 + d, ink); break;
            case 2: p.put(6 + d, s, ink); break;
            default: p.put(9 - d, s, ink); break;
            }
        }
    }
}

struct ThumbLook {
    uint32_t light, dark, border, ridge, groove;
};

// A vertical thumb body across a part 15 wide.
void vthumbbody(Part& p, const ThumbLook& t, int y1, int y2)
{
    p.hgrad(1, y1, 14, y2, t.light, t.dark);
    p.fill(0, y1, 1, y2, t.border);
    p.fill(14, y1, 15, y2, t.border);
}

void hthumbbody(Part& p, const ThumbLook& t, int x1, int x2)
{
    p.vgrad(x1, 1, x2, 14, t.light, t.dark);
    p.fill(x1, 0, x2, 1, t.border);
    p.fill(x1, 14, x2, 15, t.border);
}

// A rounded thumb end drawn at 8 pixels of depth into a scratch image, then
// stretched into `part` (whose depth may be 16: the compose rules halve it).
void thumbend(Image16& img, int part, const ThumbLook& t, bool vertical, bool start)
{
    // Eight deep whatever the part's depth. Stretching to a 16-deep part writes each scratch row
    // twice; Draw places caps 8 deep and so reads rows 0, 2, 4 and so on, which gives back the
    // rows drawn here.
    Image16 scratch(vertical ? 15 : 8, vertical ? 8 : 15);
    Part s{scratch, scratch.bounds()};
    if (vertical)
        vthumbbody(s, t, 0, 8);
    else
        hthumbbody(s, t, 0, 8);
    const uint32_t white = 0xFFFFFF;
    // Corner pixels in the end row (or column): surround, then the rounding.
    for (int i = 0; i < 15; ++i) {
        const bool outer = i < 2 || i > 12;
        const uint32_t edge = outer ? white : t.border;
        const int e = start ? 0 : 7, e2 = start ? 1 : 6;
        if (vertical) {
            s.put(i, e, edge);
            if (i == 0 || i == 14)
                s.put(i, e2, white);
            else if (i == 1 || i == 13)
                s.put(i, e2, t.border);
        } else {
            s.put(e, i, edge);
            if (i == 0 || i == 14)
                s.put(e2, i, white);
            else if (i == 1 || i == 13)
                s.put(e2, i, t.border);
        }
    }
    copyscaled(scratch, scratch.bounds(), img, kRects[size_t(part)], kRects[size_t(part)]);
}

// The tile carries the grip, the filler only the plain body. The order is tile, then filler, while
// Draw's vthumb and hthumb take the filler first, so part numbers cannot be carried over between
// the calls as they stand.
void thumbparts(Image16& img, const ThumbLook& t, bool vertical, int tile, int filler, int startcap, int endcap)
{
    Part g{img, kRects[size_t(tile)]};
    Part f{img, kRects[size_t(filler)]};
    if (vertical) {
        vthumbbody(g, t, 0, 16);
        vthumbbody(f, t, 0, f.h());
        // Ridge and groove repeat every 4 rows, which divides the tile's 16, so the grip runs on
        // unbroken from tile to tile.
        for (int y = 2; y < 16; y += 4) {
            g.fill(4, y, 11, y + 1, t.ridge);
            g.fill(4, y + 1, 11, y + 2, t.groove);
        }
    } else {
        hthumbbody(g, t, 0, 16);
        hthumbbody(f, t, 0, f.w());
        for (int x = 2; x < 16; x += 4) {
            g.fill(x, 4, x + 1, 11, t.ridge);
            g.fill(x + 1, 4, x + 2, 11, t.groove);
        }
    }
    thumbend(img, startcap, t, vertical, true);
    thumbend(img, endcap, t, vertical, false);
}

void trackparts(Image16& img)
{
    const uint32_t fillc = 0xE4E4E4, shade = 0xD2D2D2, border = 0xBEBEBE;
    // Vertical: tile, top end, bottom end.
    for (int part : {36, 37, 38}) {
        Part p{img, kRects[size_t(part)]};
        p.fill(0, 0, 16, p.h(), fillc);
        p.fill(1, 0, 2, p.h(), shade);
        p.fill(0, 0, 1, p.h(), border);
        p.fill(15, 0, 16, p.h(), border);
        if (part == 37)
            p.fill(0, 0, 16, 1, border);
        if (part == 38)
            p.fill(0, 7, 16, 8, border);
    }
    // Horizontal: tile, right end, left end.
    for (int part : {43, 44, 45}) {
        Part p{img, kRects[size_t(part)]};
        p.fill(0, 0, p.w(), 16, fillc);
        p.fill(0, 1, p.w(), 2, shade);
        p.fill(0, 0, p.w(), 1, border);
        p.fill(0, 15, p.w(), 16, border);
        if (part == 44)
            p.fill(7, 0, 8, 16, border);
        if (part == 45)
            p.fill(0, 0, 1, 16, border);
    }
}

void checkpart(Image16& img, int part, bool marked, bool enabled)
{
    Part p{img, kRects[size_t(part)]};
    p.fill(0, 0, 14, 16, 0xFFFFFF);
    p.vgrad(2, 3, 12, 13, enabled ? 0xFFFFFF : 0xF6F6F6, enabled ? 0xE4E4E4 : 0xF0F0F0);
    const uint32_t border = enabled ? 0x7A7A7A : 0xC4C4C4;
    // The border lines stop short of each other, so corner pixels such as (1, 2) stay white and
    // the box looks slightly rounded.
    p.fill(2, 2, 12, 3, border);
    p.fill(2, 13, 12, 14, border);
    p.fill(1, 3, 2, 13, border);
    p.fill(12, 3, 13, 13, border);
    if (!marked)
        return;
    const uint32_t ink = enabled ? 0x1E1E1E : 0xA8A8A8;
    // A tick two pixels thick: down from (3, 7) to (5, 10), up to (10, 4).
    const int down[][2] = {{3, 7}, {4, 8}, {5, 9}, {5, 10}};
    const int up[][2] = {{6, 9}, {7, 8}, {8, 7}, {9, 6}, {10, 5}, {10, 4}};
    for (const auto& d : down)
        p.put(d[0], d[1], ink), p.put(d[0] + 1, d[1], ink);
    for (const auto& u : up)
        p.put(u[0], u[1], ink), p.put(u[0], u[1] + 1, ink);
}

void radiopart(Image16& img, int part, bool marked, bool enabled)
{
    // Image16 is addressed in sheet coordinates here, unlike Part, so r's origin is added and r
    // passed as the clip. Ring and dot share the centre (8, 8) of the part.
    const GrRect r = kRects[size_t(part)];
    img.fillRect(r, r, rgb(0xFFFFFF));
    const GrRect ring{r.x1 + 2, r.y1 + 2, r.x1 + 14, r.y1 + 14};
    img.fillOval(ring, r, rgb(enabled ? 0xF4F4F4 : 0xF8F8F8));
    img.frameOval(ring, r, rgb(enabled ? 0x7A7A7A : 0xC4C4C4));
    if (marked)
        img.fillOval(GrRect{r.x1 + 5, r.y1 + 5, r.x1 + 11, r.y1 + 11}, r, rgb(enabled ? 0x1E1E1E : 0xA8A8A8));
}

void drawartwork(Image16& img)
{
    const uint32_t surround = 0xE8E8E8;
    buttonparts(img, 2, 3, 4, FaceLook{0xA8CCF4, 0x5C96DC, 0x2E5C9E, surround});  // default
    // The current choice, an option that is on: pressed in (dark at the top).
    buttonparts(img, 5, 6, 7, FaceLook{0x4F7CBA, 0xA4C6EE, 0x1E3C6E, surround});  // on
    buttonparts(img, 8, 9, 10, FaceLook{0xF6F6F6, 0xEEEEEE, 0xC4C4C4, surround}); // disabled
    buttonparts(img, 11, 12, 13, FaceLook{0xC4C4C4, 0xB0B0B0, 0x6C6C6C, surround}); // pressed
    tabparts(img, 14, true);
    tabparts(img, 17, false);
    // Pictures 8..19: up, down, right, left, each normal, pressed, disabled.
    for (int k = 0; k < 12; ++k)
        arrowpart(img, 20 + k, k / 3, k % 3);
    const ThumbLook active{0xC4D0E8, 0x8C9CC0, 0x56678C, 0xE6ECF6, 0x6E7EA2};
    const ThumbLook dimmed{0xE2E2E2, 0xC6C6C6, 0xA0A0A0, 0xF2F2F2, 0xB0B0B0};
    thumbparts(img, active, true, 32, 35, 33, 34);
    thumbparts(img, active, false, 39, 42, 41, 40);
    thumbparts(img, dimmed, false, 46, 49, 48, 47);
    trackparts(img);
    checkpart(img, 0, false, true);
    checkpart(img, 1, true, true);
    checkpart(img, 50, false, false);
    checkpart(img, 51, true, false);
    radiopart(img, 52, false, true);
    radiopart(img, 53, true, true);
    radiopart(img, 54, false, false);
    radiopart(img, 55, true, false);
}

// ---------------------------------------------------------------- composing

// Widget rectangles are cut to this range first, so that the arithmetic
// below never overflows and the tile walks stay short.
constexpr int kFar = 1 << 24;

// Calls f(k) for the tiles k of [0, n) placed at start + k * step (each
// `step` long) that can reach [lo, hi).
template <class F>
void tiles(long long start, long long step, long long n, long long lo, long long hi, F f)
{
    // Division truncates towards zero, so spare tiles at both ends make up for it, and copyscaled
    // clips away what falls outside. With start 4, step 8 and the range 100 to 120, k runs from 10
    // to 15 where 12 to 14 would do. Without these limits a very wide rectangle would be walked
    // tile by tile.
    const long long kmin = std::max(0LL, (lo - start) / step - 2);
    const long long kmax = std::min(n, (hi - start) / step + 2);
    for (long long k = kmin; k < kmax; ++k)
        f(int(start + k * step));
}

// How many times "while x + step < limit: x += step" runs from start.
long long runs(long long start, long long step, long long limit)
{
    // The comparison is strict, hence the rounding up. From 4 by 8 to 30, room is 18 and the
    // result 3, for x = 4, 12 and 20; at 28 another step would pass 30.
    const long long room = limit - step - start;
    return room > 0 ? (room + step - 1) / step : 0;
}

// Rounds down for negative values too, where plain division would go towards zero: -1 gives -16
// and -17 gives -32. The grip grid thus stays even across the origin.
long long floor16(long long v) { return v >= 0 ? v / 16 * 16 : -((-v + 15) / 16) * 16; }

} // namespace

const std::array<GrRect, kSheetRects>& sheetrects() { return kRects; }

PictureSheet::PictureSheet() : sheet(kSheetWidth, kSheetHeight) { drawartwork(sheet); }

PictureSheet::PictureSheet(const Image16& artwork) : sheet(kSheetWidth, kSheetHeight)
{
    // Artwork larger than the sheet is shrunk to it, smaller artwork keeps its size at the top
    // left, each direction separately. Parts are cut out by kRects afterwards, so the artwork has
    // to follow that layout.
    copyscaled(artwork, artwork.bounds(), sheet,
               GrRect{0, 0, std::min(artwork.width(), kSheetWidth), std::min(artwork.height(), kSheetHeight)},
               sheet.bounds());
}

void copyscaled(const Image16& src, const GrRect& from, Image16& dest, const GrRect& to, const GrRect& clip)
{
    if (from.empty() || to.empty())
        return;
    // This limits only which pixels are written. Source positions are still computed from the
    // whole of `to`, so a partial repaint gives the same pixels as a full one.
    const GrRect vis = intersect(intersect(to, clip), dest.bounds());
    if (vis.empty())
        return;
    const long long sw = from.x2 - from.x1, sh = from.y2 - from.y1;
    const long long dw = to.x2 - to.x1, dh = to.y2 - to.y1;
    for (int y = vis.y1; y < vis.y2; ++y) {
        // Rows repeat or drop out as needed: row 5 of a 16-row target reads row 2 of an 8-row
        // source. Positions outside src are skipped and leave dest as it was.
        const long long sy = from.y1 + (y - to.y1) * sh / dh;
        if (sy < 0 || sy >= src.height())
            continue;
        const uint16_t* in = src.row(int(sy));
        uint16_t* out = dest.row(y);
        for (int x = vis.x1; x < vis.x2; ++x) {
            const long long sx = from.x1 + (x - to.x1) * sw / dw;
            if (sx >= 0 && sx < src.width())
                out[x] = in[sx];
        }
    }
}

void PictureSheet::copy(Image16& dest, const GrRect& clip, int part, GrRect to) const
{
    copyscaled(sheet, kRects[size_t(part)], dest, to, clip);
}

void PictureSheet::Draw(Image16& dest, const GrRect& cliparg, int picture, int x1, int y1, int x2, int y2) const
{
    if (picture < 0 || picture > kLastPicture)
        return;
    // The tile walks take their range from clip, so it has to be cut to the image before they run.
    const GrRect clip = intersect(cliparg, dest.bounds());
    if (clip.empty())
        return;
    x1 = std::clamp(x1, -kFar, kFar), x2 = std::clamp(x2, -kFar, kFar);
    y1 = std::clamp(y1, -kFar, kFar), y2 = std::clamp(y2, -kFar, kFar);
    auto put = [&](int part, int a, int b, int c, int d) { copy(dest, clip, part, GrRect{a, b, c, d}); };

    // Faces made of two caps around a row of middle tiles.
    auto button = [&](int left, int right, int middle) {
        // Whole tiles run while they end before x2, then a squeezed one fills what is left up to
        // the right cap. With x1 = 0 and x2 = 34, tiles stand at 4, 12 and 20, the rest covers 28
        // and 29, and the cap 30 to 33. At x2 = 30 the third tile reaches under the cap, so the
        // caps must come last.
        const long long n = runs(x1 + 4, 8, x2);
        tiles(x1 + 4, 8, n, clip.x1, clip.x2, [&](int x) { put(middle, x, y1, x + 8, y1 + 16); });
        const int x = int(x1 + 4 + 8 * n);
        if (x2 - 4 > x)
            put(middle, x, y1, x2 - 4, y1 + 16);
        put(left, x1, y1, x1 + 4, y2);
        put(right, x2 - 4, y1, x2, y2);
    };
    auto tab = [&](int left, int right, int middle) {
        put(left, x1, y1, x1 + 8, y2);
        if (x2 - 8 > x1 + 8) {
            // "while x < x2 - 8" is "while x + 8 < x2".
            const long long n = runs(x1 + 8, 8, x2);
            tiles(x1 + 8, 8, n, clip.x1, clip.x2, [&](int x) { put(middle, x, y1, x + 8, y2); });
        }
        put(right, x2 - 8, y1, x2, y2);
    };
    // The grip tiles sit on multiples of 16 of the device, so the texture stays put as the thumb moves.
    auto vthumb = [&](int filler, int tile, int top, int bottom) {
        // a is the first multiple of 16 above y1, and the upper filler closes any gap between the
        // cap and that tile. Tiles overwrite fillers, and caps overwrite both. With y1 = 5 and y2
        // = 60, a is 16: fillers cover 13 to 20 and 44 to 51, tiles start at 16 and 32, and caps
        // cover 5 to 12 and 52 to 59.
        const long long a = floor16(y1 + 16LL);
        if (y1 + 8 < a)
            put(filler, x1, y1 + 8, x1 + 15, y1 + 16);
        put(filler, x1, y2 - 16, x1 + 15, y2 - 8);
        tiles(a, 16, runs(a, 16, y2), clip.y1, clip.y2, [&](int y) { put(tile, x1, y, x1 + 15, y + 16); });
        put(top, x1, y1, x1 + 15, y1 + 8);
        put(bottom, x1, y2 - 8, x1 + 15, y2);
    };
    auto hthumb = [&](int filler, int tile, int left, int right) {
        const long long a = floor16(x1 + 16LL);
        if (x1 + 8 < a)
            put(filler, x1 + 8, y1, x1 + 16, y1 + 15);
        put(filler, x2 - 16, y1, x2 - 8, y1 + 15);
        tiles(a, 16, runs(a, 16, x2), clip.x1, clip.x2, [&](int x) { put(tile, x, y1, x + 16, y1 + 15); });
        put(left, x1, y1, x1 + 8, y1 + 15);
        put(right, x2 - 8, y1, x2, y1 + 15);
    };
    auto vtrack = [&] {
        tiles(y1, 16, runs(y1, 16, y2), clip.y1, clip.y2, [&](int y) { put(36, x1, y, x1 + 16, y + 16); });
        // One more tile, flush with the end, covers what the row of tiles leaves; it may overlap
        // the last of them.
        put(36, x1, y2 - 16, x1 + 16, y2);
    };
    auto htrack = [&] {
        tiles(x1, 16, runs(x1, 16, x2), clip.x1, clip.x2, [&](int x) { put(43, x, y1, x + 16, y1 + 16); });
        put(43, x2 - 16, y1, x2, y1 + 16);
    };

    switch (picture) {
    case 0:
    case 1:
        put(picture, x1, y1, x2, y2);
        break;
    case 2: button(2, 3, 4); break;
    case 3: button(5, 6, 7); break;
    case 4: button(8, 9, 10); break;
    case 5: button(11, 12, 13); break;
    case 6: tab(14, 15, 16); break;
    case 7: tab(17, 18, 19); break;
    case 20: vthumb(35, 32, 33, 34); break;
    case 21:
        vtrack();
        put(37, x1, y1, x1 + 16, y1 + 8);
        put(38, x1, y2 - 8, x1 + 16, y2);
        break;
    case 22: vtrack(); break;
    case 23: hthumb(42, 39, 41, 40); break;
    case 24:
        htrack();
        put(45, x1, y1, x1 + 8, y1 + 16);
        put(44, x2 - 8, y1, x2, y1 + 16);
        break;
    case 25: htrack(); break;
    case 26: hthumb(49, 46, 48, 47); break;
    case 27:
    case 28:
        put(picture + 23, x1, y1, x2, y2);
        break;
    default:
        // Pictures 8 to 19 are parts 20 to 31, each stretched over the rectangle. From 29 the
        // offset is 23, so 29 is part 52; makerects fills parts up to 55, so kLastPicture must not
        // exceed 32.
        if (picture >= 8 && picture <= 19)
            put(picture + 12, x1, y1, x2, y2);
        else if (picture >= 29)
            put(picture + 23, x1, y1, x2, y2);
        break;
    }
}

namespace {
// Not owned: nothing here copies or deletes the sheet, so it must live as long as it may be drawn
// with. After a replacement, a caller may still hold the earlier pointer from stockpictures.
std::atomic<const PictureSheet*> installed{nullptr};
}

const PictureSheet* stockpictures() { return installed.load(); }
void setstockpictures(const PictureSheet* sheet) { installed.store(sheet); }
