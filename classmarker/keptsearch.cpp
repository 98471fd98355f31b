// The filter a page's markers were found with, sought within the values its
// thresholds' texts stand for, on the rows the model makes from the
// columns' sums (keptmodel.cpp):
//
// - Floor and ceiling move the markers' values smoothly while no reading of
//   a marker and no gene's passing changes: there, Gauss-Newton steps with
//   the rows' slopes find the floor and the ceiling that make the kept rows
//   (keptrefine, keptscore.cpp).
// - Over a box of many powers of ten, the values between the markers'
//   readings and the genes' points of change are pieces (keptsplit.cpp);
//   the closest pieces, those of the run's count of genes among them, are
//   stepped in (`glide`), the floor and the ceiling in turn.
// - Where both floor and ceiling stand for many values and the genes that
//   pass move the rows more than the markers' readings do, the run's count
//   of genes ties the floor to the ceiling: the pairs along that tie are
//   scanned, and the closest stepped in, each threshold within its stretch
//   of that count (`paired`).
// - A threshold's values split into stretches of one set of genes; the run's
//   count of genes chooses among them, the rows among the few nearest
//   (`settle`). A threshold that only decides the genes moves only there,
//   once the floor and the ceiling are found.
//
// What fits is taken only after a filter pass with it makes the kept rows
// (keptrows.cpp); a search stops after looking at its budget of values.
#include "classmarker/keptsearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

cmfilter inbox(cmfilter f, const keptbox& box)
{
    for (int t = 0; t < keptthresholds; ++t)
        thresholdof(f, t) = std::clamp(thresholdof(f, t), box.lo[t], box.hi[t]);
    return f;
}

// One view of the rows sought within one box.
class search {
public:
    search(const keptcolumns& model, const keptcells& cells, bool pearson, int32_t validgenes, cmkeptwork& work)
        : score(model, cells, pearson, work), model(model), validgenes(validgenes)
    {
    }
    // From f, whether the rows fit (f where the search left it).
    bool seek(cmfilter& f);
    void refine(cmfilter& f) { keptrefine(score, f, {keptfloor, keptceiling}, model.box()); }

    keptscore score;

private:
    void paired(cmfilter& f);
    bool ofcount(const cmfilter& g, int t, keptstretch& out) const;
    bool wide(int t) const;
    bool glide(cmfilter& f, int t);
    void settle(cmfilter& f, int t);
    std::vector<keptstretch> likeliest(const cmfilter& f, int t, const std::vector<keptstretch>& pieces);
    std::vector<keptstretch> stretches(const cmfilter& f, int t) const;
    // g stepped by keptrefine in the thresholds `which`, t kept within s.
    cmfilter stepped(cmfilter g, int t, const keptstretch& s, const std::vector<int>& which)
    {
        keptbox box = model.box();
        box.lo[t] = rankfloat(s.from), box.hi[t] = rankfloat(s.to);
        keptrefine(score, g, which, box);
        return g;
    }
    bool counted() const { return validgenes >= 0; }
    // The filter `from` makes of the stretch whose comes closest (the first
    // whose largest misfit is `enough` or less); f when there is none.
    template <class From>
    cmfilter closest(const cmfilter& f, const std::vector<keptstretch>& tried, double enough, const From& from)
    {
        double best = std::numeric_limits<double>::infinity();
        cmfilter chosen = f;
        for (const keptstretch& s : tried) {
            if (score.spent())
                break;
            const cmfilter g = from(s);
            const double d = score.note(g, score.worst(g));
            if (d < best)
                best = d, chosen = g;
            if (best <= enough)
                break;
        }
        return chosen;
    }

    const keptcolumns& model;
    const int32_t validgenes;
};

// Without markers, each threshold to the stretch of the run's count. With
// them: floor and ceiling together from where they are (the thresholds that
// only decide the genes stay as read until then: the run's count of genes
// would pull them to make up for a floor off its place); over wide boxes
// each where the rows put it under the other as it is, in turn; near them,
// each threshold to its stretch of genes.
bool search::seek(cmfilter& f)
{
    if (!score.cells.K) {
        for (int round = 0; round < 2; ++round)
            for (const int t : {keptfloor, keptceiling, keptmindiff, keptminratio})
                settle(f, t);
        return model.passing(f) == validgenes;
    }
    refine(f);
    if (!score.fits(f))
        paired(f);
    for (int round = 0; round < 3 && !score.fits(f) && !score.spent(); ++round) {
        const bool floor = glide(f, keptfloor), ceiling = glide(f, keptceiling);
        if (!floor && !ceiling)
            break;
        refine(f);
    }
    for (int round = 0; round < 3 && !score.fits(f) && !score.spent(); ++round) {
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
    return score.fits(f);
}

// Floor and ceiling both rounded, where the genes that pass move the rows
// more than either threshold's own readings: the genes that pass fall as
// the floor rises and grow as the ceiling rises, so for each piece of the
// ceiling's values the run's count of genes holds over one stretch of the
// floor's. The closest few pairs are stepped in, each threshold in turn
// within its stretch; f moves to the closest found when it comes closer.
void search::paired(cmfilter& f)
{
    // A ceiling over many powers of ten glides (its pieces are the
    // markers' readings): pairs are for one of a few significant digits.
    const keptbox& box = model.box();
    if (!counted() || box.lo[keptfloor] >= box.hi[keptfloor] || box.lo[keptceiling] >= box.hi[keptceiling] ||
        wide(keptceiling))
        return;
    const std::vector<keptstretch> pieces =
        keptsplit(model, f, keptceiling, floatrank(box.lo[keptceiling]), floatrank(box.hi[keptceiling]),
                  keptmarkercuts(model, keptceiling));
    // Each pair: its largest misfit, and where it lies.
    std::vector<std::pair<double, cmfilter>> pairs;
    std::vector<uint8_t> tried(pieces.size());
    const auto pair = [&](size_t i) {
        if (std::exchange(tried[i], 1))
            return std::numeric_limits<double>::infinity();
        const keptstretch& p = pieces[i];
        cmfilter g = keptat(f, keptceiling, p.from + (p.to - p.from) / 2);
        keptstretch s;
        if (!ofcount(g, keptfloor, s))
            return std::numeric_limits<double>::infinity();
        g = keptat(g, keptfloor, s.from + (s.to - s.from) / 2);
        pairs.push_back({score.note(g, score.worst(g)), g});
        return pairs.back().first;
    };
    // Every so many pieces, then as many about the closest of those, closer
    // together each time, down to each piece.
    constexpr size_t kTried = 32, kStepped = 3;
    constexpr double kNear = 256.0;
    size_t from = 0, to = pieces.size(), nearest = 0;
    double least = std::numeric_limits<double>::infinity();
    for (size_t step = std::max<size_t>(1, pieces.size() / kTried);; step = std::max<size_t>(1, step / kTried)) {
        for (size_t i = from; i < to && !score.spent(); i += step)
            if (const double d = pair(i); d < least)
                least = d, nearest = i;
        if (step == 1 || score.spent())
            break;
        from = nearest > step ? nearest - step + 1 : 0, to = std::min(pieces.size(), nearest + step);
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    pairs.resize(std::min(pairs.size(), kStepped));
    // No pair near the kept rows: what is off is no filter's.
    if (pairs.empty() || !(pairs[0].first < kNear))
        return;
    double best = score.worst(f);
    for (auto [worst, g] : pairs) {
        // Each threshold in turn within its stretch of the run's count, the
        // other held: there the genes hold and the rows move smoothly.
        for (int turn = 0; turn < 3 && !score.spent() && worst > 0.25; ++turn) {
            const double was = worst;
            for (const int t : {keptceiling, keptfloor}) {
                keptstretch s;
                if (!ofcount(g, t, s))
                    continue;
                g = keptat(g, t, std::clamp(floatrank(thresholdof(g, t)), s.from, s.to));
                g = stepped(g, t, s, {t});
                worst = score.note(g, score.worst(g));
                // A marker's reading within the stretch turns the rows: each
                // piece between those readings in turn, once the rows are
                // near (far off, the other threshold is off its place).
                if (worst > 1.0 && worst < kNear && !score.spent()) {
                    const std::vector<keptstretch> cut = keptsplit(model, g, t, s.from, s.to, keptmarkercuts(model, t));
                    g = closest(g, likeliest(g, t, cut), 0.25, [&](const keptstretch& p) {
                        const cmfilter mid = stepped(keptat(g, t, p.from + (p.to - p.from) / 2), t, p, {t});
                        if (score.worst(mid) <= 1.0)
                            return mid;
                        // Past every reading the rows stand still: from the end that clips most.
                        const cmfilter end = stepped(keptat(g, t, t == keptceiling ? p.from : p.to), t, p, {t});
                        return score.worst(end) < score.worst(mid) ? end : mid;
                    });
                    worst = std::min(worst, score.worst(g));
                }
            }
            if (!(worst < was))
                break;
        }
        if (worst < best)
            best = worst, f = g;
        if (best <= 0.25 || score.spent())
            break;
    }
}

// The stretch of t's values (the others as in g) over which the run's count
// of genes passes: the genes that pass fall as the floor, the least
// difference or the least ratio rises, and grow as the ceiling rises.
bool search::ofcount(const cmfilter& g, int t, keptstretch& out) const
{
    const keptbox& box = model.box();
    const uint32_t a = floatrank(box.lo[t]), b = floatrank(box.hi[t]);
    const bool rising = t == keptceiling;
    // The first value of t from which at least (rising) or fewer than n genes pass; b + 1 for none.
    const auto first = [&](int64_t n) {
        uint32_t lo = a, hi = b + 1;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            score.work.cells += model.border().size();
            const int64_t passing = model.passing(keptat(g, t, mid));
            if (rising ? passing >= n : passing < n)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const uint32_t from = rising ? first(validgenes) : first(validgenes + 1);
    const uint32_t to = rising ? first(validgenes + 1) : first(validgenes);
    out = {from, to - 1, validgenes};
    return from < to;
}

// A box of a tenth of its values or more: over a narrower one the rows move
// with the threshold as along a line, and keptrefine steps there.
bool search::wide(int t) const
{
    const keptbox& box = model.box();
    const double width = double(box.hi[t]) - double(box.lo[t]);
    return score.cells.K && width > 0.1 * std::max(std::fabs(double(box.lo[t])), std::fabs(double(box.hi[t])));
}

// Floor or ceiling t moved over a wide box to where the kept rows put it:
// in each of the likeliest pieces between the markers' readings and the
// genes' points of change, the rows move smoothly and keptrefine finds the
// value that comes closest; the best piece's is taken even when f (the
// other threshold off its place) comes closer. Whether t moved.
bool search::glide(cmfilter& f, int t)
{
    const keptbox& box = model.box();
    if (!wide(t))
        return false;
    keptstretch where{floatrank(box.lo[t]), floatrank(box.hi[t]), 0};
    if (!keptmarkerspass(model, f, t, where))
        return false;
    const std::vector<keptstretch> pieces = keptsplit(model, f, t, where.from, where.to, keptmarkercuts(model, t));
    const float before = thresholdof(f, t);
    f = closest(f, likeliest(f, t, pieces), 0.25, [&](const keptstretch& p) {
        return stepped(keptat(f, t, p.from + (p.to - p.from) / 2), t, p, {t});
    });
    return thresholdof(f, t) != before;
}

// The closest few pieces by their middles (some of them scored when there
// are many), and as many of those of the run's count of genes: with the
// other threshold near its place they hold the run's genes; off it, not.
std::vector<keptstretch> search::likeliest(const cmfilter& f, int t, const std::vector<keptstretch>& pieces)
{
    constexpr size_t kSought = 8, kScored = 96;
    std::vector<keptstretch> out;
    for (const bool ofcount : {false, true}) {
        std::vector<keptstretch> some;
        for (const keptstretch& p : pieces)
            if (!ofcount || p.passing == validgenes)
                some.push_back(p);
        if (ofcount && (!counted() || some.size() == pieces.size()))
            break;
        const size_t step = std::max<size_t>(1, some.size() / kScored);
        std::vector<std::pair<double, keptstretch>> scored;
        for (size_t i = 0; i < some.size(); i += step) {
            const keptstretch& p = some[i];
            scored.push_back({some.size() > kSought ? score.worst(keptat(f, t, p.from + (p.to - p.from) / 2)) : 0.0, p});
        }
        std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (size_t i = 0; i < scored.size() && i < kSought; ++i)
            out.push_back(scored[i].second);
    }
    return out;
}

// Threshold t moved to the stretch of genes that the run's count and the
// kept rows choose, and within it to where the rows put it, floor and
// ceiling following: the genes that pass move the rows too.
void search::settle(cmfilter& f, int t)
{
    const keptbox& box = model.box();
    const uint32_t a = floatrank(box.lo[t]), b = floatrank(box.hi[t]);
    if (a >= b)
        return;
    const uint32_t now = std::clamp(floatrank(thresholdof(f, t)), a, b);
    f = closest(f, stretches(f, t), 1.0, [&](const keptstretch& s) {
        return stepped(keptat(f, t, std::clamp(now, s.from, s.to)), t, s, {keptfloor, keptceiling});
    });
}

// The stretches of one set of genes over t's values (the others as in f),
// the likeliest first: for a threshold that only decides the genes, the one
// of the run's count (or the nearest count) nearest the value now; for floor
// and ceiling, a few of the run's count and the few nearest the value now
// (the other threshold off its place moves the count), for the rows to
// choose.
std::vector<keptstretch> search::stretches(const cmfilter& f, int t) const
{
    const keptbox& box = model.box();
    const uint32_t a = floatrank(box.lo[t]), b = floatrank(box.hi[t]);
    const std::vector<keptstretch> all = keptsplit(model, f, t, a, b);
    const uint32_t now = std::clamp(floatrank(thresholdof(f, t)), a, b);
    const auto away = [&](const keptstretch& s) { return now < s.from ? s.from - now : now > s.to ? now - s.to : 0u; };
    const auto off = [&](const keptstretch& s) { return counted() ? std::llabs(s.passing - validgenes) : 0; };
    std::vector<keptstretch> bycount = all, bynearness = all;
    std::stable_sort(bycount.begin(), bycount.end(), [&](const keptstretch& x, const keptstretch& y) {
        return off(x) != off(y) ? off(x) < off(y) : away(x) < away(y);
    });
    std::stable_sort(bynearness.begin(), bynearness.end(),
                     [&](const keptstretch& x, const keptstretch& y) { return away(x) < away(y); });
    const bool clips = t == keptfloor || t == keptceiling;
    if (!score.cells.K || !clips) {
        bycount.resize(std::min<size_t>(bycount.size(), counted() || !score.cells.K ? 1 : 4));
        return bycount;
    }
    std::vector<keptstretch> out;
    for (const std::vector<keptstretch>* from : {&bycount, &bynearness})
        for (size_t i = 0, taken = 0; i < from->size() && taken < 3; ++i) {
            const keptstretch& s = (*from)[i];
            if (std::none_of(out.begin(), out.end(), [&](const keptstretch& o) { return o.from == s.from; }))
                out.push_back(s), ++taken;
        }
    return out;
}

} // namespace

double keptdistance(const keptcolumns& model, const keptcells& cells, const cmfilter& start, bool pearson,
                    cmkeptwork& work)
{
    return keptscore(model, cells, pearson, work).squares(inbox(start, model.box()));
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
        if (from.lowest() > from.ceiling || s.score.spent())
            continue;
        cmfilter f = from;
        if (!s.seek(f))
            continue;
        // Without markers every filter scores alike: the count alone tells,
        // and the filter the search reached passes it.
        if (!cells.K)
            return f;
        break;
    }
    cmfilter f = s.score.best(read);
    s.refine(f);
    return s.score.best(f);
}
