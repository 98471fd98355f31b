// The filter a page's markers were found with, sought within the values its
// thresholds' texts stand for, on the rows the model makes from the
// columns' sums (keptmodel.cpp):
//
// - Floor and ceiling move the markers' values smoothly while no reading of
//   a marker and no gene's passing changes: there, Gauss-Newton steps on the
//   misfits, with how each value moves with the clipped readings' value
//   (exactly, from the sums), find the floor and the ceiling that make the
//   kept rows (`refine`).
// - Over a box of many powers of ten, the values between the markers'
//   readings (and the genes' points of change) are pieces; the closest
//   pieces, those of the run's count of genes among them, are stepped in
//   (`glide`), the floor and the ceiling in turn.
// - A threshold's values split into stretches of one set of genes; the run's
//   count of genes chooses among them, the rows among the few nearest
//   (`settle`). A threshold that only decides the genes moves only there,
//   once the floor and the ceiling are found.
//
// What fits is taken only after a filter pass with it makes the kept rows
// (keptrows.cpp); a search stops after looking at CMKEPTSEARCHCELLS values.
#include "classmarker/keptmodel.h"

#include "model/data/dataset.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A stretch of a threshold's values (float ranks), with the count of genes
// that pass over it.
struct stretch {
    uint32_t from, to;
    int64_t passing;
};

uint32_t nearest(uint32_t at, uint32_t from, uint32_t to) { return std::clamp(at, from, to); }

class search {
public:
    search(const keptcolumns& model, const keptcells& cells, bool pearson, int32_t validgenes, cmkeptwork& work)
        : model(model), cells(cells), pearson(pearson), validgenes(validgenes), work(work)
    {
    }

    // Floor or ceiling t moved to where the kept rows put it over a wide box
    // (a tenth of its values or more; over a narrow one the rows move with
    // the threshold as along a line, and `refine` steps there). A marker's
    // value moves with a threshold only once the threshold has passed its
    // reading: between the markers' readings the rows move smoothly, and in
    // each such piece the steps of `refine` find the value that comes
    // closest. Every piece is tried (the likeliest, by its middle, when
    // there are many).
    bool wide(int t) const
    {
        const keptbox& box = model.box();
        const double width = double(box.hi[t]) - double(box.lo[t]);
        return cells.K && width > 0.1 * std::max(std::fabs(double(box.lo[t])), std::fabs(double(box.hi[t])));
    }
    bool glide(cmfilter& f, int t)
    {
        const keptbox& box = model.box();
        if (!wide(t))
            return false;
        stretch where{floatrank(box.lo[t]), floatrank(box.hi[t]), 0};
        if (!markerspass(f, t, where))
            return false;
        std::vector<uint32_t> cuts;
        for (const uint32_t g : model.genes())
            for (uint32_t j = 0; j < cells.M; ++j) {
                const float v = objdata[g]->origdata[j];
                // The floor clips v from the next value above it on, the ceiling from v down.
                if (v != MISSINGVALUE)
                    cuts.push_back(floatrank(v) + (t == keptfloor ? 1 : 0));
            }
        const std::vector<stretch> all = split(f, t, where.from, where.to, cuts);
        // The closest few by their middles (a few score when there are
        // many), and as many of the run's count of genes: the other
        // threshold near its place, they hold the run's; off it, not.
        constexpr size_t kSought = 8, kScored = 96;
        std::vector<stretch> pieces;
        for (const bool counted : {false, true}) {
            std::vector<stretch> some;
            for (const stretch& p : all)
                if (!counted || p.passing == validgenes)
                    some.push_back(p);
            if (counted && (validgenes < 0 || some.size() == all.size()))
                break;
            const size_t step = std::max<size_t>(1, some.size() / kScored);
            std::vector<std::pair<double, stretch>> scored;
            for (size_t i = 0; i < some.size(); i += step)
                scored.push_back({some.size() > kSought ? worst(at1(f, t, some[i].from + (some[i].to - some[i].from) / 2)) : 0.0,
                                  some[i]});
            std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            for (size_t i = 0; i < scored.size() && i < kSought; ++i)
                pieces.push_back(scored[i].second);
        }
        // The best piece's, even when f (the other threshold off its place)
        // comes closer: each threshold to where the rows put it in turn.
        const float before = thresholdof(f, t);
        cmfilter chosen = f;
        double best = std::numeric_limits<double>::infinity();
        for (const stretch& p : pieces) {
            if (spent())
                break;
            const cmfilter g = stepped(at1(f, t, p.from + (p.to - p.from) / 2), t, p, {t});
            const double d = note(g, worst(g));
            if (d < best)
                best = d, chosen = g;
            if (best <= 0.25)
                break;
        }
        f = chosen;
        return thresholdof(f, t) != before;
    }
    // From f: floor and ceiling together from where they are, where the rows
    // move smoothly with them (the thresholds that only decide the genes
    // stay as read until then: the run's count of genes would pull them to
    // make up for a floor off its place); far from them (a logarithm's floor
    // over many powers of ten), each where the rows put it under the other
    // as it is, in turn; near them, each to its stretch of genes. Whether
    // the rows fit.
    bool seek(cmfilter& f)
    {
        if (!cells.K) {
            for (int round = 0; round < 2; ++round)
                for (const int t : {keptfloor, keptceiling, keptmindiff, keptminratio})
                    settle(f, t);
            return model.passing(f) == validgenes;
        }
        refine(f);
        for (int round = 0; round < 3 && !fits(f) && !spent(); ++round) {
            const bool floor = glide(f, keptfloor), ceiling = glide(f, keptceiling);
            if (!floor && !ceiling)
                break;
            refine(f);
        }
        for (int round = 0; round < 3 && !fits(f) && !spent(); ++round) {
            const cmfilter before = f;
            for (const int t : {keptfloor, keptceiling, keptmindiff, keptminratio})
                settle(f, t);
            refine(f);
            bool moved = false;
            for (int t = 0; t < keptthresholds; ++t)
                moved |= thresholdof(before, t) != thresholdof(f, t);
            if (!moved)
                break;
        }
        return fits(f);
    }
    // Whether the search has looked at as many values as it may: a damaged
    // project's refusal is bounded.
    bool spent() const { return work.cells >= budget; }

    bool fits(const cmfilter& f) { return note(f, worst(f)) <= 1.0; }
    // The sum of the squares of the misfits under f, those of cells missing
    // on one side only counted as large.
    double squares(const cmfilter& f, const cmfilter* genesof = nullptr) const
    {
        std::vector<double> r;
        if (!misfits(f, r, genesof))
            return std::numeric_limits<double>::infinity();
        double q = 0.0;
        for (const double x : r)
            q += std::isnan(x) ? 1e12 : x * x;
        return q;
    }
    // The closest filter seen, or f.
    cmfilter best(const cmfilter& f) const { return closest < std::numeric_limits<double>::infinity() ? nearest_ : f; }

    // Floor and ceiling together by Gauss-Newton steps on the misfits: how
    // the rows move with the values of the readings each clips, the genes
    // that pass held, gives the step that brings them closest; the genes are
    // judged again after each step.
    void refine(cmfilter& f) { refine(f, {keptfloor, keptceiling}, model.box()); }
    // The same for the thresholds `which`, each within `box`.
    void refine(cmfilter& f, const std::vector<int>& which, const keptbox& box)
    {
        std::vector<int> dims;
        for (const int t : which)
            if (box.lo[t] < box.hi[t])
                dims.push_back(t);
        if (dims.empty() || !cells.K)
            return;
        const size_t n = dims.size(), cellcount = cells.K * cells.M;
        std::vector<double> slopes;
        for (int step = 0; step < 8 && !spent(); ++step) {
            if (!model.rows(f, pearson, made, nullptr, &slopes))
                return;
            double now = 0.0, a[2][2] = {}, b[2] = {}, worstnow = 0.0;
            for (size_t m = 0; m < cells.K; ++m)
                for (uint32_t s = 0; s < cells.M; ++s) {
                    const size_t at = m * cells.M + cells.sample[s];
                    const double r = keptmisfit(cells.kept[m * cells.M + s], made[at]);
                    if (std::isnan(r)) {
                        now += 1e12, worstnow = std::numeric_limits<double>::infinity();
                        continue;
                    }
                    now += r * r, worstnow = std::max(worstnow, std::fabs(r));
                    const double unit = 1e-5 + 1e-5 * std::fabs(double(made[at]));
                    double d[2];
                    for (size_t i = 0; i < n; ++i)
                        d[i] = slopes[size_t(dims[i] == keptceiling) * cellcount + at] / unit;
                    for (size_t i = 0; i < n; ++i) {
                        b[i] -= d[i] * r;
                        for (size_t k = 0; k < n; ++k)
                            a[i][k] += d[i] * d[k];
                    }
                }
            note(f, worstnow);
            if (worstnow <= 0.25)
                return;
            // A threshold the rows do not move with here takes no step.
            double delta[2] = {};
            const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
            if (n == 2 && std::fabs(det) > 1e-9 * a[0][0] * a[1][1]) {
                delta[0] = (b[0] * a[1][1] - b[1] * a[0][1]) / det;
                delta[1] = (a[0][0] * b[1] - a[1][0] * b[0]) / det;
            } else {
                const size_t i = n == 2 && a[1][1] > a[0][0] ? 1 : 0;
                if (!(a[i][i] > 0.0))
                    return;
                delta[i] = b[i] / a[i][i];
            }
            // The step, or half of it, or a quarter, whichever comes closer
            // with the genes of f: those of the filter stepped to are judged
            // at the next step.
            bool better = false;
            for (double part = 1.0; part >= 0.25 && !better; part /= 2) {
                cmfilter next = f;
                for (size_t i = 0; i < n; ++i)
                    thresholdof(next, dims[i]) = moved(thresholdof(f, dims[i]), part * delta[i], box, dims[i]);
                if (squares(next, &f) < now)
                    f = next, better = true;
            }
            if (!better)
                return;
        }
    }
    // Threshold t moved to the stretch of genes that the run's count and the
    // kept rows choose, and within it to where the rows put it, the floor
    // and the ceiling following: the genes that pass move the rows too.
    void settle(cmfilter& f, int t)
    {
        const keptbox& box = model.box();
        const uint32_t a = floatrank(box.lo[t]), b = floatrank(box.hi[t]);
        if (a >= b)
            return;
        const uint32_t now = nearest(floatrank(thresholdof(f, t)), a, b);
        double best = std::numeric_limits<double>::infinity();
        cmfilter chosen = f;
        for (const stretch& s : stretches(f, t, a, b)) {
            if (spent())
                break;
            // The threshold within its stretch, the other of floor and
            // ceiling anywhere in the box.
            const cmfilter g = stepped(at1(f, t, nearest(now, s.from, s.to)), t, s, {keptfloor, keptceiling});
            const double d = note(g, worst(g));
            if (d < best)
                best = d, chosen = g;
            if (best <= 1.0)
                break;
        }
        f = chosen;
    }

private:
    static bool clips(int t) { return t == keptfloor || t == keptceiling; }
    // g stepped by `refine` in the thresholds `which`, t kept within s.
    cmfilter stepped(cmfilter g, int t, const stretch& s, const std::vector<int>& which)
    {
        keptbox box = model.box();
        box.lo[t] = rankfloat(s.from), box.hi[t] = rankfloat(s.to);
        refine(g, which, box);
        return g;
    }
    // Threshold t whose readings' value (its logarithm when asked) moves by
    // `by`, within the box.
    float moved(float value, double by, const keptbox& box, int t) const
    {
        const double x = model.logged() ? std::exp(double(logf(value)) + by) : double(value) + by;
        return std::clamp(float(x), box.lo[t], box.hi[t]);
    }
    static cmfilter at1(cmfilter f, int t, uint32_t k)
    {
        thresholdof(f, t) = rankfloat(k);
        return f;
    }
    // Each cell's misfit under f (not a number where one side is missing);
    // false when f is no filter of the model.
    bool misfits(const cmfilter& f, std::vector<double>& out, const cmfilter* genesof = nullptr) const
    {
        if (!model.rows(f, pearson, made, genesof))
            return false;
        out.resize(cells.K * cells.M);
        for (size_t m = 0; m < cells.K; ++m)
            for (uint32_t s = 0; s < cells.M; ++s)
                out[m * cells.M + s] = keptmisfit(cells.kept[m * cells.M + s], made[m * cells.M + cells.sample[s]]);
        return true;
    }
    // The largest misfit under f; infinite where a cell is missing on one side only.
    double worst(const cmfilter& f) const
    {
        std::vector<double> r;
        if (!cells.K)
            return 0.0;
        if (!misfits(f, r))
            return std::numeric_limits<double>::infinity();
        double w = 0.0;
        for (const double x : r)
            w = std::isnan(x) ? std::numeric_limits<double>::infinity() : std::max(w, std::fabs(x));
        return w;
    }

    // The part of `where` over which every marker's gene passes (a marker
    // was chosen among the genes that did); false when there is none.
    bool markerspass(const cmfilter& f, int t, stretch& where) const
    {
        for (size_t m = 0; m < cells.K && where.from <= where.to; ++m) {
            const uint32_t g = model.genes()[m];
            const bool first = model.passes(g, at1(f, t, where.from)), last = model.passes(g, at1(f, t, where.to));
            if (first && last)
                continue;
            if (!first && !last)
                return false;
            const uint32_t flip = flipof(f, t, g, where.from, where.to, last);
            (first ? where.to : where.from) = first ? flip - 1 : flip;
        }
        return where.from <= where.to;
    }
    // The first value of t in [a, b] at which gene g passes or not as it
    // does at b (`last`): there it changes.
    uint32_t flipof(const cmfilter& f, int t, uint32_t g, uint32_t a, uint32_t b, bool last) const
    {
        uint32_t lo = a, hi = b;
        while (hi - lo > 1) {
            const uint32_t mid = lo + (hi - lo) / 2;
            (model.passes(g, at1(f, t, mid)) == last ? hi : lo) = mid;
        }
        return hi;
    }

    // t's values [a, b] (the others as in f) split where a gene starts or
    // stops passing, and at `cuts`: the pieces in order, each with its count
    // of genes that pass.
    std::vector<stretch> split(const cmfilter& f, int t, uint32_t a, uint32_t b, const std::vector<uint32_t>& cuts = {}) const
    {
        const cmfilter low = at1(f, t, a), high = at1(f, t, b);
        std::vector<std::pair<uint32_t, int>> flips;
        int64_t passing = model.passing(low);
        for (const uint32_t g : model.border()) {
            const bool first = model.passes(g, low), last = model.passes(g, high);
            if (first != last)
                flips.emplace_back(flipof(f, t, g, a, b, last), last ? 1 : -1);
        }
        for (const uint32_t c : cuts)
            if (c > a && c <= b)
                flips.emplace_back(c, 0);
        std::sort(flips.begin(), flips.end());
        std::vector<stretch> out;
        uint32_t from = a;
        for (size_t i = 0; i <= flips.size();) {
            const uint32_t to = i < flips.size() ? flips[i].first - 1 : b;
            if (to >= from)
                out.push_back({from, to, passing});
            if (i == flips.size())
                break;
            from = flips[i].first;
            while (i < flips.size() && flips[i].first == from)
                passing += flips[i++].second;
        }
        return out;
    }

    // The stretches of t's values [a, b] (the others as in f), the likeliest first.
    std::vector<stretch> stretches(const cmfilter& f, int t, uint32_t a, uint32_t b) const
    {
        std::vector<stretch> out = split(f, t, a, b);
        const uint32_t now = nearest(floatrank(thresholdof(f, t)), a, b);
        const auto away = [&](const stretch& s) { return now < s.from ? s.from - now : now > s.to ? now - s.to : 0u; };
        const auto off = [&](const stretch& s) { return validgenes < 0 ? 0 : std::llabs(s.passing - validgenes); };
        // The run's count, or the nearest to it: one set of genes (a
        // threshold that only decides the genes takes it as it is); without
        // it, the few nearest the value now, for the rows to choose.
        std::stable_sort(out.begin(), out.end(), [&](const stretch& x, const stretch& y) {
            return off(x) != off(y) ? off(x) < off(y) : away(x) < away(y);
        });
        size_t keep = std::min<size_t>(out.size(), cells.K ? 4 : 1);
        if (validgenes >= 0)
            keep = std::min<size_t>(keep, size_t(std::count_if(out.begin(), out.end(), [&](const stretch& s) {
                                         return off(s) == off(out[0]);
                                     })));
        if (!clips(t))
            keep = std::min<size_t>(keep, validgenes >= 0 ? 1 : keep);
        out.resize(keep);
        return out;
    }

    const keptcolumns& model;
    const keptcells& cells;
    const bool pearson;
    const int32_t validgenes;
    cmkeptwork& work;
    const uint64_t budget = work.cells + CMKEPTSEARCHCELLS;
    mutable std::vector<float> made;
    cmfilter nearest_{};
    double closest = std::numeric_limits<double>::infinity();

    double note(const cmfilter& f, double d)
    {
        if (d < closest)
            closest = d, nearest_ = f;
        return d;
    }
};

} // namespace

namespace {

cmfilter inbox(cmfilter f, const keptbox& box)
{
    for (int t = 0; t < keptthresholds; ++t)
        thresholdof(f, t) = std::clamp(thresholdof(f, t), box.lo[t], box.hi[t]);
    return f;
}

} // namespace

double keptdistance(const keptcolumns& model, const keptcells& cells, const cmfilter& start, bool pearson,
                    cmkeptwork& work)
{
    return search(model, cells, pearson, -1, work).squares(inbox(start, model.box()));
}

cmfilter keptsearch(const keptcolumns& model, const keptcells& cells, const cmfilter& start, bool pearson,
                    int32_t validgenes, cmkeptwork& work)
{
    search s(model, cells, pearson, validgenes, work);
    const keptbox& box = model.box();
    const cmfilter read = inbox(start, box);
    // From the values read, then (texts of far more than the data's scale,
    // or that leave the floor above the ceiling) from the widest filter.
    cmfilter widest = read;
    widest.floor = box.lo[keptfloor], widest.ceiling = box.hi[keptceiling];
    for (const cmfilter& from : {read, widest}) {
        if (from.lowest() > from.ceiling || s.spent())
            continue;
        cmfilter f = from;
        if (s.seek(f))
            break;
    }
    cmfilter f = s.best(read);
    s.refine(f);
    return s.best(f);
}
