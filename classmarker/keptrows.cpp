// A project's result pages against its data. A page keeps its markers' rows
// as its run made them: in the sample order of that run (a reorder of the
// Master since rewrites the data, not the results) and through the run's
// filter, whose thresholds files before this one kept to six decimals only.
// Such a page's filter is sought among the values its texts stand for
// (keptsearch.cpp), and taken only when a filter pass with it makes the
// kept rows.
#include "classmarker/keptrows.h"

#include "classmarker/keptmodel.h"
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

// How far from `at`, in the direction `up`, a property of the floats holds
// that holds at `at` and, once it stops, holds no more.
template <class Holds>
uint32_t reach(uint32_t at, bool up, const Holds& holds)
{
    const uint32_t room = up ? UINT32_MAX - at : at;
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

bool keptas(float kept, float made)
{
    const double d = keptmisfit(kept, made);
    return !std::isnan(d) && std::fabs(d) <= 1.0;
}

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

// The kept rows against the rows a filter pass makes of the markers' genes.
class keptcheck {
public:
    keptcheck(const ks3instance& inst, const cmkeptrun& run, cmkeptwork& work)
        : inst(inst), run(run), M(nbrmeasures), K(run.genes.size()), samples(samplesof(run.names, M)), work(work)
    {
    }

    // -1 when each position is given a sample of its own whose values it
    // keeps under filter f in the view asked for; else the first marker that
    // does not fit where a position's first choice left it.
    long misfit(const cmfilter& f, bool pearson)
    {
        make(f, pearson);
        return place();
    }
    // The sample each position is taken to be: its own one where the rows
    // made last fit, else the choice whose values come nearest.
    keptcells cells()
    {
        keptcells c{run.rows, K, M, std::vector<uint32_t>(M)};
        std::vector<int64_t> owner(M, -1);
        place(&owner);
        std::vector<int64_t> of(M, -1);
        for (uint32_t j = 0; j < M; ++j)
            if (owner[j] >= 0)
                of[size_t(owner[j])] = j;
        for (uint32_t s = 0; s < M; ++s) {
            double best = std::numeric_limits<double>::infinity();
            c.sample[s] = samples[s][0];
            for (const uint32_t j : samples[s]) {
                if (of[s] >= 0 && j != uint32_t(of[s]))
                    continue;
                double d = 0;
                for (size_t m = 0; m < K; ++m) {
                    const double x = keptmisfit(kept(m)[s], view[m * M + j]);
                    d += std::isnan(x) ? 1e300 : std::fabs(x);
                }
                if (d < best)
                    best = d, c.sample[s] = j;
            }
        }
        return c;
    }

private:
    // The marker rows the views draw under f, in the data's order.
    void make(const cmfilter& f, bool pearson)
    {
        ++work.passes;
        std::vector<uint8_t> usable;
        const std::vector<float> rows = inst.standardisedrows(f, run.genes, usable);
        view.resize(K * M);
        for (size_t m = 0; m < K; ++m)
            cmviewrow(&rows[m * M], M, usable.data(), pearson, &view[m * M]);
    }
    const float* kept(size_t m) const { return run.rows + m * M; }
    // The first marker whose value at position s is not the one the view has in sample j; -1 when none.
    long firstmisfit(uint32_t s, uint32_t j) const
    {
        for (size_t m = 0; m < K; ++m)
            if (!keptas(kept(m)[s], view[m * M + j]))
                return long(m);
        return -1;
    }
    // Each position given a sample of its own whose values it keeps, moving
    // another position to another sample when it must; -1 when all are,
    // else the first marker that does not fit where a position's first
    // choice left it. `owners`: the position of each sample.
    long place(std::vector<int64_t>* owners = nullptr) const
    {
        std::vector<int64_t> owner(M, -1);
        std::map<std::pair<uint32_t, uint32_t>, bool> fits;
        const auto fit = [&](uint32_t s, uint32_t j) {
            const auto [it, fresh] = fits.try_emplace({s, j}, false);
            if (fresh)
                it->second = firstmisfit(s, j) < 0;
            return it->second;
        };
        std::vector<uint8_t> seen(M);
        const auto take = [&](const auto& self, uint32_t s) -> bool {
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
            if (!take(take, s))
                blame = std::min(blame, std::max(firstmisfit(s, samples[s][0]), 0L));
        }
        if (owners)
            *owners = owner;
        return blame == std::numeric_limits<long>::max() ? -1 : blame;
    }

    const ks3instance& inst;
    const cmkeptrun& run;
    const uint32_t M;
    const size_t K;
    const std::vector<std::vector<uint32_t>> samples;
    cmkeptwork& work;
    std::vector<float> view;
};

bool exact(const cmkeptthreshold& t) { return t.lo == t.hi; }

// The boxes of the values the run's thresholds may have had: one, or two
// for a logarithm's floor whose text stands for values at or below 0 (all
// one floor) and above it.
std::vector<keptbox> boxes(const cmkeptrun& run, const cmfilter& read)
{
    keptbox box;
    const cmkeptthreshold* spans[] = {&run.floor, &run.ceiling, &run.mindiff, &run.minratio};
    for (int t = 0; t < keptthresholds; ++t)
        box.lo[t] = spans[t]->lo, box.hi[t] = spans[t]->hi;
    if (!run.log || run.floor.lo > 0.0f)
        return {box};
    std::vector<keptbox> out;
    keptbox atorbelow = box, above = box;
    atorbelow.lo[keptfloor] = atorbelow.hi[keptfloor] = read.floor <= 0.0f ? read.floor : 0.0f;
    above.lo[keptfloor] = std::numeric_limits<float>::denorm_min();
    if (run.floor.hi > 0.0f)
        out.push_back(above);
    out.insert(read.floor <= 0.0f ? out.begin() : out.end(), atorbelow);
    return out;
}

// Without markers: the filter within the texts under which the run's count
// of genes passes, the one read when it does or the count is not known.
cmfilter bycount(const ks3instance& inst, const cmkeptrun& run, const cmfilter& read, cmkeptwork& work)
{
    if (run.validgenes < 0)
        return read;
    int64_t passing = 0;
    for (uint32_t g = 0; g < inst.objcount(); ++g)
        passing += objdata[g]->origdata && cmrejection(objdata[g]->origdata, nbrmeasures, read) == 0;
    ++work.passes;
    if (passing == run.validgenes)
        return read;
    for (const keptbox& box : boxes(run, read)) {
        const keptcolumns model(inst, run, box, work);
        if (!model.usable())
            continue;
        const cmfilter f = keptsearch(model, keptcells{}, read, false, run.validgenes, work);
        if (model.passing(f) == run.validgenes)
            return f;
    }
    return read;
}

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
        snprintf(cell, sizeof cell, "%f", double(rankfloat(k)));
        return written == cell;
    };
    const uint32_t at = floatrank(value);
    if (!same(at))
        return t;
    t.lo = rankfloat(at - reach(at, false, same));
    t.hi = rankfloat(at + reach(at, true, same));
    return t;
}

cmkeptfit cmfitkeptrun(const ks3instance& inst, const cmkeptrun& run)
{
    cmkeptfit out;
    out.work.budget = run.budget;
    out.filter = cmreadfilter(run);
    const bool rounded = !exact(run.floor) || !exact(run.ceiling) || !exact(run.mindiff) || !exact(run.minratio);
    if (run.genes.empty() || !run.rows) {
        if (rounded)
            out.filter = bycount(inst, run, out.filter, out.work);
        return out;
    }
    keptcheck check(inst, run, out.work);
    // The file does not say whether the rows were standardised per gene:
    // the view shown first. A page that fits in neither names the marker
    // that fits furthest.
    const bool views[] = {pearsonview != 0, pearsonview == 0};
    keptcells cells[2];
    for (int v = 0; v < 2; ++v) {
        const long m = check.misfit(out.filter, views[v]);
        if (m < 0) {
            out.misfit = -1;
            return out;
        }
        out.misfit = std::max(out.misfit, m);
        cells[v] = check.cells();
    }
    if (!rounded)
        return out;
    for (const keptbox& box : boxes(run, out.filter)) {
        const keptcolumns model(inst, run, box, out.work);
        if (!model.usable())
            continue;
        // The view whose rows come closer under the filter read first.
        double off[2];
        for (int v = 0; v < 2; ++v)
            off[v] = keptdistance(model, cells[v], out.filter, views[v], out.work);
        const int first = off[1] < off[0] ? 1 : 0;
        for (const int v : {first, 1 - first}) {
            const cmfilter f = keptsearch(model, cells[v], out.filter, views[v], run.validgenes, out.work);
            if (check.misfit(f, views[v]) < 0) {
                out.misfit = -1, out.filter = f;
                return out;
            }
        }
    }
    return out;
}
