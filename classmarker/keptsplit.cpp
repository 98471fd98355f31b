// A threshold's values cut into pieces: where a gene starts or stops
// passing (each gene does so at one value of a threshold, the others held:
// every test of the filter is monotone in each threshold), and where a
// marker's reading starts to be clipped.
#include "classmarker/keptsearch.h"

#include "model/data/dataset.h"

#include <algorithm>

namespace {

// The first value of t in [a, b] at which gene g passes or not as it does
// at b (`last`): there it changes.
uint32_t flipof(const keptcolumns& model, const cmfilter& f, int t, uint32_t g, uint32_t a, uint32_t b, bool last)
{
    uint32_t lo = a, hi = b;
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        (model.passes(g, keptat(f, t, mid)) == last ? hi : lo) = mid;
    }
    return hi;
}

} // namespace

std::vector<keptstretch> keptsplit(const keptcolumns& model, const cmfilter& f, int t, uint32_t a, uint32_t b,
                                   const std::vector<uint32_t>& cuts)
{
    const cmfilter low = keptat(f, t, a), high = keptat(f, t, b);
    // Each change: where, and how the count of genes that pass changes there.
    std::vector<std::pair<uint32_t, int>> changes;
    for (const uint32_t g : model.border()) {
        const bool first = model.passes(g, low), last = model.passes(g, high);
        if (first != last)
            changes.emplace_back(flipof(model, f, t, g, a, b, last), last ? 1 : -1);
    }
    for (const uint32_t c : cuts)
        if (c > a && c <= b)
            changes.emplace_back(c, 0);
    std::sort(changes.begin(), changes.end());
    std::vector<keptstretch> out;
    int64_t passing = model.passing(low);
    uint32_t from = a;
    for (size_t i = 0; i <= changes.size();) {
        const uint32_t to = i < changes.size() ? changes[i].first - 1 : b;
        if (to >= from)
            out.push_back({from, to, passing});
        if (i == changes.size())
            break;
        from = changes[i].first;
        while (i < changes.size() && changes[i].first == from)
            passing += changes[i++].second;
    }
    return out;
}

std::vector<uint32_t> keptmarkercuts(const keptcolumns& model, int t)
{
    std::vector<uint32_t> cuts;
    for (const uint32_t g : model.genes())
        for (uint32_t j = 0; j < nbrmeasures; ++j) {
            const float v = objdata[g]->origdata[j];
            // The floor clips v from the next value above it on, the ceiling from v down.
            if (v != MISSINGVALUE)
                cuts.push_back(floatrank(v) + (t == keptfloor ? 1 : 0));
        }
    return cuts;
}

bool keptmarkerspass(const keptcolumns& model, const cmfilter& f, int t, keptstretch& where)
{
    for (const uint32_t g : model.genes()) {
        if (where.from > where.to)
            return false;
        const bool first = model.passes(g, keptat(f, t, where.from)), last = model.passes(g, keptat(f, t, where.to));
        if (first && last)
            continue;
        if (!first && !last)
            return false;
        const uint32_t flip = flipof(model, f, t, g, where.from, where.to, last);
        if (first)
            where.to = flip - 1;
        else
            where.from = flip;
    }
    return where.from <= where.to;
}
