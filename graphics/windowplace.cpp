#include "graphics/windowplace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kGap = 6;     // between windows side by side
constexpr int kCorner = 8;  // two corners nearer than this read as one stack
constexpr int kStep = 30;   // a cascade's step: the title bar below stays readable

int64_t areaof(const GrRect& r) { return r.empty() ? 0 : int64_t(r.x2 - r.x1) * (r.y2 - r.y1); }
int64_t overlap(const GrRect& a, const GrRect& b) { return areaof(intersect(a, b)); }
GrRect at(const GrRect& r, int x, int y) { return GrRect{x, y, x + r.x2 - r.x1, y + r.y2 - r.y1}; }

int64_t weight(ShownWindow::Kind kind)
{
    // An Opened window outweighs a screen of Layout ones under it, a Keep window any number of Opened ones.
    return kind == ShownWindow::Keep ? 256 : kind == ShownWindow::Opened ? 16 : 1;
}

// At the corner of a window that is to stay in sight (a Layout one may go under).
bool stacked(const GrRect& r, const std::vector<ShownWindow>& shown)
{
    return std::any_of(shown.begin(), shown.end(), [&r](const ShownWindow& o) {
        return o.kind != ShownWindow::Layout && std::abs(o.r.x1 - r.x1) < kCorner && std::abs(o.r.y1 - r.y1) < kCorner;
    });
}

// Covering more than the sliver that frames of slightly different sizes leave.
bool touches(const GrRect& r, const GrRect& o)
{
    const GrRect c = intersect(r, o);
    return c.x2 - c.x1 > 2 * kGap && c.y2 - c.y1 > 2 * kGap;
}

// More than a quarter of the smaller of the two hidden.
bool hidesmuch(const GrRect& r, const ShownWindow& o)
{
    return o.kind != ShownWindow::Layout && 4 * overlap(r, o.r) > std::min(areaof(r), areaof(o.r));
}

} // namespace

GrRect placewindow(const GrRect& area, const GrRect& want, const std::vector<ShownWindow>& shown)
{
    const int w = want.x2 - want.x1, h = want.y2 - want.y1;
    // Inside the area where it fits; one too big for it keeps to its top and left edges.
    auto inside = [&](int x, int y) {
        return at(want, std::max(area.x1, std::min(x, area.x2 - w)), std::max(area.y1, std::min(y, area.y2 - h)));
    };
    const GrRect start = inside(want.x1, want.y1);
    if (std::none_of(shown.begin(), shown.end(), [&start](const ShownWindow& o) { return overlap(start, o.r) > 0; }))
        return start;

    // The places worth trying, the tidy ones: against the area's edges and beside each window.
    std::vector<int> xs{area.x1, area.x2 - w}, ys{area.y1, area.y2 - h};
    for (const ShownWindow& o : shown) {
        xs.push_back(o.r.x2 + kGap), xs.push_back(o.r.x1 - kGap - w);
        ys.push_back(o.r.y2 + kGap), ys.push_back(o.r.y1 - kGap - h);
    }
    for (std::vector<int>* v : {&xs, &ys}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    struct Place {
        GrRect r;
        int64_t cost;
        int touched;
        int64_t distance;
    };
    std::vector<Place> places;
    for (int y : ys)
        for (int x : xs) {
            const GrRect r = at(want, x, y);
            if (r != inside(x, y) || stacked(r, shown))
                continue;
            Place p{r, 0, 0, int64_t(x - start.x1) * (x - start.x1) + int64_t(y - start.y1) * (y - start.y1)};
            for (const ShownWindow& o : shown) {
                p.cost += weight(o.kind) * overlap(r, o.r);
                p.touched += touches(r, o.r);
            }
            places.push_back(p);
        }
    if (!places.empty()) {
        int64_t least = places.front().cost;
        for (const Place& p : places)
            least = std::min(least, p.cost);
        // Costs this close are one: a gap of a few pixels under it does not make a place better.
        const int64_t slack = areaof(start) / 16;
        const Place* best = nullptr;
        for (const Place& p : places)
            if (p.cost <= least + slack &&
                (!best || p.touched < best->touched || (p.touched == best->touched && p.distance < best->distance)))
                best = &p;
        if (std::none_of(shown.begin(), shown.end(), [best](const ShownWindow& o) { return hidesmuch(best->r, o); }))
            return best->r;
    }

    // The screen is full: cascaded, the fewest steps below and right of an
    // Opened window (the latest first) that hide the fewest title bars.
    auto titles = [&shown](const GrRect& r) {
        int n = 0;
        for (const ShownWindow& o : shown)
            n += o.kind != ShownWindow::Layout && overlap(r, GrRect{o.r.x1, o.r.y1, o.r.x2, o.r.y1 + kStep}) > 0;
        return n;
    };
    bool stair = false;
    GrRect found{};
    int foundtitles = 0, foundstep = 0;
    for (auto o = shown.rbegin(); o != shown.rend(); ++o) {
        if (o->kind != ShownWindow::Opened)
            continue;
        for (int k = 1; k <= 12; ++k) {
            const GrRect r = inside(o->r.x1 + k * kStep, o->r.y1 + k * kStep);
            if (r.y1 < o->r.y1 + kStep || stacked(r, shown))
                continue;
            const int t = titles(r);
            if (!stair || t < foundtitles || (t == foundtitles && k < foundstep))
                found = r, foundtitles = t, foundstep = k, stair = true;
        }
    }
    if (stair)
        return found;
    // No step fits below any of them: stairs from the area's top right, further left each time round.
    const int span = std::max(1, area.x2 - area.x1 - w + 1);
    GrRect r = inside(start.x1 + kStep, start.y1 + kStep);
    for (int k = 0, round = 0; k < 400 && stacked(r, shown); ++k) {
        r = at(want, r.x1 + kStep, r.y1 + kStep);
        if (r.x2 > area.x2 || r.y2 > area.y2)
            r = inside(area.x2 - w - (round++ * kStep) % span, area.y1);
    }
    return r;
}
