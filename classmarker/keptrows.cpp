// A project's result pages against its data. A page keeps its markers' rows
// as its run made them: in the sample order of that run (a reorder of the
// Master since rewrites the data, not the results) and through the run's
// filter, whose thresholds files before this one kept to six decimals only.
#include "classmarker/keptrows.h"

#include "classmarker/ks3instance.h"
#include "model/data/dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

namespace {

// Floats in their order as unsigned numbers, so that a range of them can be halved.
uint32_t rank(float x)
{
    uint32_t u;
    memcpy(&u, &x, sizeof u);
    return u & 0x80000000u ? ~u : u | 0x80000000u;
}

float unrank(uint32_t k)
{
    const uint32_t u = k & 0x80000000u ? k & 0x7FFFFFFFu : ~k;
    float x;
    memcpy(&x, &u, sizeof x);
    return x;
}

// How far from `at`, in the direction `up` and at most `most` steps, a
// property of the floats holds that holds at `at` and, once it stops, holds
// no more.
template <class Holds>
uint32_t reach(uint32_t at, bool up, uint32_t most, const Holds& holds)
{
    const uint32_t room = std::min(most, up ? UINT32_MAX - at : at);
    const auto holdsat = [&](uint32_t n) { return holds(up ? at + n : at - n); };
    uint32_t good = 0, n = 1;
    while (n <= room - good && holdsat(good + n)) {
        good += n;
        if (n > (UINT32_MAX >> 1))
            break;
        n <<= 1;
    }
    for (n >>= 1; n; n >>= 1)
        if (n <= room - good && holdsat(good + n))
            good += n;
    return good;
}

// How far a kept value is from the one the data make, in units of what
// fits: the rounding of a file of five decimals (5e-6) and another build's
// last bits fit, a value of another gene does not.
double misfit(float kept, float made)
{
    if (kept == MISSINGVALUE || made == MISSINGVALUE)
        return kept == made ? 0.0 : std::numeric_limits<double>::infinity();
    return std::fabs(double(kept) - double(made)) / (1e-5 + 1e-5 * std::fabs(double(made)));
}

bool keptas(float kept, float made) { return misfit(kept, made) <= 1.0; }

std::string oneline(const char* text)
{
    std::string s = text ? text : "";
    std::replace(s.begin(), s.end(), '\n', ' ');
    std::replace(s.begin(), s.end(), '\r', ' ');
    return s;
}

// For each of the page's positions, the data's samples it may be: the one of
// its name (as the page names samples, the part after the class, or whole as
// files of old versions did), each sample of that name when several have it,
// its own position when the names are not those of the data.
std::vector<std::vector<uint32_t>> samplesof(const std::vector<std::string>& names, uint32_t M)
{
    std::vector<std::vector<uint32_t>> out(M);
    if (names.size() == M)
        for (const bool part : {true, false}) {
            std::map<std::string, std::vector<uint32_t>> columns;
            for (uint32_t j = 0; j < M; ++j) {
                const char* a = attribname[j] ? attribname[j] : "";
                const char* bar = part ? strchr(a, '|') : nullptr;
                columns[oneline(bar ? bar + 1 : a)].push_back(j);
            }
            std::map<std::string, size_t> taken;
            bool same = true;
            for (uint32_t s = 0; s < M && same; ++s) {
                const auto it = columns.find(names[s]);
                same = it != columns.end() && ++taken[names[s]] <= it->second.size();
            }
            if (!same)
                continue;
            // Among samples of one name, the one of the same rank first.
            taken.clear();
            for (uint32_t s = 0; s < M; ++s) {
                std::vector<uint32_t> c = columns[names[s]];
                std::rotate(c.begin(), c.begin() + long(taken[names[s]]++), c.end());
                out[s] = std::move(c);
            }
            return out;
        }
    for (uint32_t s = 0; s < M; ++s)
        out[s] = {s};
    return out;
}

enum threshold { floorof, ceilingof, mindiffof, minratioof };

float& field(cmfilter& f, int t)
{
    return t == floorof ? f.floor : t == ceilingof ? f.ceiling : t == mindiffof ? f.mindiff : f.minratio;
}

class runcheck {
public:
    runcheck(const ks3instance& inst, const cmkeptrun& run)
        : inst(inst), run(run), M(nbrmeasures), K(run.genes.size()), samples(samplesof(run.names, M))
    {
    }

    // The first marker that does not fit in either view of the rows (the
    // file does not say whether they were standardised per gene), -1 when
    // every one does in one of them.
    long blame(const cmfilter& f)
    {
        make(f);
        long worst = -1;
        for (int v = 0; v < 2; ++v) {
            const long b = matched(views[v]);
            if (b < 0)
                return -1;
            worst = std::max(worst, b);
        }
        return worst;
    }

    // The filter within the thresholds' texts that fits, from the one read:
    // each threshold whose text stands for several values sought in turn.
    bool within(cmfilter f)
    {
        const cmkeptthreshold* spans[] = {&run.floor, &run.ceiling, &run.mindiff, &run.minratio};
        // A floor and a ceiling read from their texts may together clip all
        // readings: the search starts from the closest of their ends and
        // middles.
        std::vector<float> starts[2];
        for (int t : {floorof, ceilingof}) {
            const cmkeptthreshold& s = *spans[t];
            starts[t] = {s.value};
            if (s.lo != s.hi)
                starts[t].insert(starts[t].end(), {s.lo, s.hi, s.lo / 2 + s.hi / 2});
            if (t == floorof && f.log && s.lo <= 0.0f && s.hi > 0.0f)
                starts[t].push_back(std::numeric_limits<float>::denorm_min());
        }
        double best = std::numeric_limits<double>::infinity();
        cmfilter from = f;
        for (const float a : starts[floorof])
            for (const float b : starts[ceilingof]) {
                f.floor = a, f.ceiling = b;
                if (const double d = distance(f); d < best)
                    best = d, from = f;
            }
        f = from;
        for (int round = 0; round < 3; ++round) {
            const double before = best;
            for (int t = floorof; t <= minratioof; ++t)
                if (spans[t]->lo != spans[t]->hi)
                    best = along(f, t, *spans[t], best);
            if (blame(f) < 0)
                return true;
            if (!(best < before))
                return false;
        }
        return false;
    }

private:
    // The marker rows the views would draw with filter f, in the data's order.
    void make(const cmfilter& f)
    {
        std::vector<uint8_t> usable;
        const std::vector<float> rows = inst.standardisedrows(f, run.genes, usable);
        for (int v = 0; v < 2; ++v) {
            views[v].resize(K * M);
            for (size_t m = 0; m < K; ++m)
                cmviewrow(&rows[m * M], M, usable.data(), (v == 0) == (pearsonview != 0), &views[v][m * M]);
        }
    }
    const float* kept(size_t m) const { return run.rows + m * M; }
    // The first marker whose value at position s is not the one the view has in sample j; -1 when none.
    long firstmisfit(const std::vector<float>& view, uint32_t s, uint32_t j) const
    {
        for (size_t m = 0; m < K; ++m)
            if (!keptas(kept(m)[s], view[m * M + j]))
                return long(m);
        return -1;
    }
    // Each position given a sample of its own whose values it keeps; -1 when
    // all are, else the first marker that does not fit where a position's
    // first choice left it.
    long matched(const std::vector<float>& view) const
    {
        std::vector<int64_t> owner(M, -1);
        std::map<std::pair<uint32_t, uint32_t>, bool> fits;
        const auto fit = [&](uint32_t s, uint32_t j) {
            const auto [it, fresh] = fits.try_emplace({s, j}, false);
            if (fresh)
                it->second = firstmisfit(view, s, j) < 0;
            return it->second;
        };
        // A sample for s, moving another position to another sample when it must.
        std::vector<uint8_t> seen(M);
        const auto place = [&](const auto& self, uint32_t s) -> bool {
            for (const uint32_t j : samples[s]) {
                if (seen[j] || !fit(s, j))
                    continue;
                seen[j] = 1;
                if (owner[j] < 0 || self(self, uint32_t(owner[j]))) {
                    owner[j] = s;
                    return true;
                }
            }
            return false;
        };
        long blame = std::numeric_limits<long>::max();
        for (uint32_t s = 0; s < M; ++s) {
            std::fill(seen.begin(), seen.end(), 0);
            if (!place(place, s))
                blame = std::min(blame, std::max(firstmisfit(view, s, samples[s][0]), 0L));
        }
        return blame == std::numeric_limits<long>::max() ? -1 : blame;
    }
    // How far the rows of filter f are from the kept ones, in units of what
    // fits, in the view and with the samples that bring them closest.
    double distance(const cmfilter& f)
    {
        make(f);
        double best = std::numeric_limits<double>::infinity();
        for (const std::vector<float>& view : views) {
            double worst = 0;
            for (uint32_t s = 0; s < M && worst < best; ++s) {
                double nearest = std::numeric_limits<double>::infinity();
                for (const uint32_t j : samples[s]) {
                    double d = 0;
                    for (size_t m = 0; m < K && d < nearest; ++m)
                        d = std::max(d, misfit(kept(m)[s], view[m * M + j]));
                    nearest = std::min(nearest, d);
                }
                worst = std::max(worst, nearest);
            }
            best = std::min(best, worst);
        }
        return best;
    }
    bool passes(uint32_t g, const cmfilter& f) const
    {
        const float* v = objdata[g]->origdata;
        return v && cmrejection(v, M, f) == 0;
    }
    // Threshold t set within its span to the value that brings the rows
    // closest to the kept ones, `best` the distance with its present value;
    // the distance it leaves.
    double along(cmfilter& f, int t, const cmkeptthreshold& span, double best)
    {
        // A logarithm's floor at or below 0 is one floor; above 0 it is each.
        std::vector<std::pair<float, float>> pieces;
        if (t == floorof && f.log && span.lo <= 0.0f) {
            pieces.emplace_back(0.0f, 0.0f);
            if (span.hi > 0.0f)
                pieces.emplace_back(std::numeric_limits<float>::denorm_min(), span.hi);
        } else {
            pieces.emplace_back(span.lo, span.hi);
        }
        float chosen = field(f, t);
        for (const auto& [a, b] : pieces) {
            for (const segment& s : segments(f, t, rank(a), rank(b))) {
                if (best <= 1.0)
                    break;
                const auto [x, d] = closest(f, t, s);
                if (d < best)
                    best = d, chosen = x;
            }
        }
        field(f, t) = chosen;
        return best;
    }
    // Stretches of a threshold's values over which the same genes pass, the
    // likeliest first: those that pass as many as the run counted, then the
    // nearest to the value read.
    struct segment {
        uint32_t from, to;
        int64_t passing;
    };
    std::vector<segment> segments(cmfilter f, int t, uint32_t a, uint32_t b)
    {
        const uint32_t genes = inst.objcount();
        const auto at = [&](uint32_t k) {
            field(f, t) = unrank(k);
            return f;
        };
        const cmfilter low = at(a), high = at(b);
        int64_t passing = 0;
        std::vector<std::pair<uint32_t, int>> flips;
        for (uint32_t g = 0; g < genes; ++g) {
            const bool first = passes(g, low), last = passes(g, high);
            passing += first;
            if (first == last)
                continue;
            // The first value at which the gene is as it is at the end.
            const uint32_t n = reach(a, true, b - a, [&](uint32_t k) { return passes(g, at(k)) == first; });
            flips.emplace_back(a + n + 1, last ? 1 : -1);
        }
        std::sort(flips.begin(), flips.end());
        std::vector<segment> out;
        for (size_t i = 0;;) {
            const uint32_t from = out.empty() ? a : flips[i].first;
            while (i < flips.size() && flips[i].first <= from)
                passing += flips[i++].second;
            out.push_back({from, i < flips.size() ? flips[i].first - 1 : b, passing});
            if (i == flips.size())
                break;
        }
        const uint32_t read = rank(field(f, t));
        const auto away = [&](const segment& s) {
            return read < s.from ? s.from - read : read > s.to ? read - s.to : 0u;
        };
        const auto off = [&](const segment& s) {
            return run.validgenes < 0 ? 0 : std::llabs(s.passing - run.validgenes);
        };
        std::stable_sort(out.begin(), out.end(), [&](const segment& x, const segment& y) {
            return off(x) != off(y) ? off(x) < off(y) : away(x) < away(y);
        });
        // A data set of many genes has as many stretches: those whose count
        // is nearest the run's, or without it the few nearest the value read.
        size_t keep = std::min<size_t>(out.size(), 4);
        if (run.validgenes >= 0)
            keep = size_t(std::count_if(out.begin(), out.end(), [&](const segment& s) { return off(s) == off(out[0]); }));
        out.resize(keep);
        return out;
    }
    // The value of a segment whose rows come closest, with their distance: a
    // threshold that only decides which genes pass is alike over its
    // segment; a floor or ceiling also moves the readings it clips, closer
    // to its own value the closer they come.
    std::pair<float, double> closest(cmfilter f, int t, const segment& s)
    {
        const auto d = [&](uint32_t k) {
            field(f, t) = unrank(k);
            return distance(f);
        };
        const uint32_t read = rank(field(f, t));
        if (t == mindiffof || t == minratioof || s.from == s.to) {
            const uint32_t k = read >= s.from && read <= s.to ? read : s.from;
            return {unrank(k), d(k)};
        }
        // Sixteen stretches, then golden sections around the closest.
        constexpr uint64_t kParts = 16;
        const uint64_t width = uint64_t(s.to) - s.from;
        uint64_t bestat = 0;
        double bestd = std::numeric_limits<double>::infinity();
        const auto probe = [&](uint64_t at) {
            const double x = d(uint32_t(s.from + at));
            if (x < bestd)
                bestd = x, bestat = at;
            return x;
        };
        for (uint64_t i = 0; i <= kParts; ++i)
            probe(width * i / kParts);
        if (!std::isfinite(bestd))
            return {unrank(s.from), bestd};
        uint64_t lo = bestat >= width / kParts ? bestat - width / kParts : 0;
        uint64_t hi = std::min(width, bestat + width / kParts);
        const auto cut = [](uint64_t a, uint64_t b) { return b - uint64_t(0.6180339887498949 * double(b - a)); };
        uint64_t x1 = cut(lo, hi), x2 = lo + hi - x1;
        double d1 = probe(x1), d2 = probe(x2);
        while (hi - lo > 8 && x1 < x2) {
            if (d1 <= d2) {
                hi = x2, x2 = x1, d2 = d1;
                x1 = cut(lo, hi);
                d1 = x1 < x2 ? probe(x1) : d2;
            } else {
                lo = x1, x1 = x2, d1 = d2;
                x2 = lo + hi - x1;
                d2 = x1 < x2 ? probe(x2) : d1;
            }
        }
        for (uint64_t at = lo; at <= hi && at <= lo + 8; ++at)
            probe(at);
        return {unrank(uint32_t(s.from + bestat)), bestd};
    }

    const ks3instance& inst;
    const cmkeptrun& run;
    const uint32_t M;
    const size_t K;
    const std::vector<std::vector<uint32_t>> samples;
    std::vector<float> views[2];  // the standardised-per-gene view first when it is the one shown
};

} // namespace

cmkeptthreshold cmthresholdspan(const char* text, float value)
{
    cmkeptthreshold t{value, value, value};
    if (!text)
        return t;
    // Only a number of six decimals may have been rounded to them.
    const char* p = text + (*text == '-');
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == digits || *p != '.')
        return t;
    const char* decimals = ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p - decimals != 6 || strspn(p, " \t\r") != strcspn(p, "\n"))
        return t;
    const std::string written(text, p);
    const auto same = [&](uint32_t k) {
        char cell[64];
        snprintf(cell, sizeof cell, "%f", double(unrank(k)));
        return written == cell;
    };
    const uint32_t at = rank(value);
    if (!same(at))
        return t;
    t.lo = unrank(at - reach(at, false, UINT32_MAX, same));
    t.hi = unrank(at + reach(at, true, UINT32_MAX, same));
    return t;
}

std::string cmthresholdtext(float value)
{
    char text[64];
    snprintf(text, sizeof text, "%f", double(value));
    // The reader takes a double and rounds it to single precision.
    if (float(strtod(text, nullptr)) != value)
        snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

long cmmisfitmarker(const ks3instance& inst, const cmkeptrun& run)
{
    if (run.genes.empty() || !run.rows)
        return -1;
    const cmfilter read{run.floor.value, run.ceiling.value, run.mindiff.value, run.minratio.value, run.log,
                        run.allownas};
    runcheck check(inst, run);
    const long blame = check.blame(read);
    if (blame < 0 || check.within(read))
        return -1;
    return blame;
}
