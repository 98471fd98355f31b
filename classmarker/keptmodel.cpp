// The markers' rows under any filter of a box, from the columns' sums: a
// reading that no threshold of the box clips adds the same to its column
// under every filter of it, so only the readings between the lowest and the
// highest floor, and between the lowest and the highest ceiling, are kept in
// order; with sums up to each, a column's sums under any filter are a few
// look-ups. Genes that pass under some filters of the box and not others are
// judged again each time.
#include "classmarker/keptmodel.h"

#include "classmarker/ks3instance.h"
#include "model/data/dataset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

float& thresholdof(cmfilter& f, int t)
{
    return t == keptfloor ? f.floor : t == keptceiling ? f.ceiling : t == keptmindiff ? f.mindiff : f.minratio;
}

float thresholdof(const cmfilter& f, int t) { return thresholdof(const_cast<cmfilter&>(f), t); }

uint32_t floatrank(float x)
{
    uint32_t u;
    memcpy(&u, &x, sizeof u);
    return u & 0x80000000u ? ~u : u | 0x80000000u;
}

float rankfloat(uint32_t k)
{
    const uint32_t u = k & 0x80000000u ? k & 0x7FFFFFFFu : ~k;
    float x;
    memcpy(&x, &u, sizeof x);
    return x;
}

double keptmisfit(float kept, float made)
{
    if (kept == MISSINGVALUE || made == MISSINGVALUE)
        return kept == made ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    return (double(made) - double(kept)) / keptunit(made);
}

keptcolumns::keptcolumns(const ks3instance& inst, const cmkeptrun& run, const keptbox& box, cmkeptwork& work)
    : M(nbrmeasures), log(run.log), allownas(run.allownas), range(box), markers(run.genes), columns(M), work(work)
{
    const cmfilter widest{box.lo[keptfloor], box.hi[keptceiling], box.lo[keptmindiff], box.lo[keptminratio], log,
                          allownas};
    const cmfilter narrowest{box.hi[keptfloor], box.lo[keptceiling], box.hi[keptmindiff], box.hi[keptminratio], log,
                             allownas};
    const float floorlo = widest.lowest(), floorhi = narrowest.lowest();
    const float ceilinglo = box.lo[keptceiling], ceilinghi = box.hi[keptceiling];
    ordered = floorlo <= ceilinghi;
    if (!ordered)
        return;
    // Where some floor may lie above some ceiling the two bands are one.
    if (floorhi < ceilinglo) {
        bandlo[0] = floorlo, bandhi[0] = floorhi, bandlo[1] = ceilinglo, bandhi[1] = ceilinghi;
    } else {
        bandlo[0] = bandlo[1] = floorlo, bandhi[0] = bandhi[1] = ceilinghi;
    }
    // Every test of a gene's readings against the thresholds is monotone in
    // each threshold: a gene that passes the widest and the narrowest filter
    // of the box passes all of them.
    const uint32_t G = inst.objcount();
    state.assign(G, 0);
    judgedat.assign(G, -1);
    for (uint32_t g = 0; g < G; ++g) {
        const float* v = objdata[g]->origdata;
        if (!v)
            continue;
        const bool wide = cmrejection(v, M, widest) == 0;
        const bool narrow = wide && floorhi <= ceilinglo && cmrejection(v, M, narrowest) == 0;
        state[g] = uint8_t(narrow ? 1 : wide ? 2 : 0);
        if (state[g] == 2) {
            borders.push_back(g);
            judgedat[g] = int32_t(judged.size());
            sorted& s = judged.emplace_back();
            for (uint32_t j = 0; j < M; ++j) {
                if (v[j] == MISSINGVALUE)
                    s.missing = true;
                else
                    s.values.push_back(v[j]);
            }
            std::sort(s.values.begin(), s.values.end());
        }
        else if (state[g] == 1)
            ++always, take(v);
    }
    finish();
    ++work.passes;
}

void keptcolumns::take(const float* v)
{
    for (uint32_t j = 0; j < M; ++j) {
        const float x = v[j];
        if (x == MISSINGVALUE)
            continue;
        column& c = columns[j];
        ++c.present;
        if (x < bandlo[0]) {
            ++c.below;
        } else if (x > bandhi[1]) {
            ++c.above;
        } else if (x <= bandhi[0]) {
            c.bands[0].values.push_back(x);
        } else if (x >= bandlo[1]) {
            c.bands[1].values.push_back(x);
        } else {
            const double y = log ? double(logf(x)) : double(x);
            c.sum += y, c.sumsq += y * y;
        }
    }
}

void keptcolumns::finish()
{
    for (column& c : columns)
        for (column::band& b : c.bands) {
            std::sort(b.values.begin(), b.values.end());
            b.sum.reserve(b.values.size() + 1), b.sumsq.reserve(b.values.size() + 1);
            for (const float x : b.values) {
                const double y = log ? double(logf(x)) : double(x);
                b.sum.push_back(b.sum.back() + y), b.sumsq.push_back(b.sumsq.back() + y * y);
            }
        }
}

bool keptcolumns::passes(uint32_t gene, const cmfilter& f) const
{
    if (state[gene] != 2)
        return state[gene] == 1;
    const float F = f.lowest(), C = f.ceiling;
    if (F > C)
        return cmrejection(objdata[gene]->origdata, M, f) == 0;
    // The filter's tests from the readings in order: the smallest and the
    // largest clipped, and how many are clipped, as the filter pass judges.
    const sorted& s = judged[size_t(judgedat[gene])];
    if (s.missing && !f.allownas)
        return false;
    const std::vector<float>& x = s.values;
    const auto clip = [&](float y) { return y < F ? F : y > C ? C : y; };
    const float lo = x.empty() ? 3.4e38f : clip(x.front()), hi = x.empty() ? -3.4e38f : clip(x.back());
    const size_t replaced = size_t(std::lower_bound(x.begin(), x.end(), F) - x.begin()) +
                            size_t(x.end() - std::upper_bound(x.begin(), x.end(), C));
    return cmrejectionof(lo, hi, uint32_t(replaced), M, f) == 0;
}

int64_t keptcolumns::passing(const cmfilter& f) const
{
    int64_t n = always;
    for (const uint32_t g : borders)
        n += passes(g, f);
    return n;
}

// Each column's mean and standard deviation over the genes that pass f, and
// whether it is used, as the filter pass makes them; with how they move as
// the clipped readings' values do.
bool keptcolumns::scales(const cmfilter& f, const cmfilter& genesof, std::vector<scale>& out) const
{
    const float F = f.lowest(), C = f.ceiling;
    const cmfilter clip = f;  // a copy the loops' stores cannot alias
    if (!ordered || F > C)
        return false;
    const double y[2] = {log ? double(logf(F)) : double(F), log ? double(logf(C)) : double(C)};
    std::vector<double> sum(M), sumsq(M), clipped[2] = {std::vector<double>(M), std::vector<double>(M)};
    std::vector<uint32_t> count(M);
    for (uint32_t j = 0; j < M; ++j) {
        const column& c = columns[j];
        double at[2] = {double(c.below), double(c.above)};
        double s = c.sum, q = c.sumsq;
        for (const column::band& b : c.bands) {
            const size_t n = b.values.size();
            const size_t low = size_t(std::lower_bound(b.values.begin(), b.values.end(), F) - b.values.begin());
            const size_t high = std::max(low, size_t(std::upper_bound(b.values.begin(), b.values.end(), C) -
                                                      b.values.begin()));
            at[0] += double(low), at[1] += double(n - high);
            s += b.sum[high] - b.sum[low], q += b.sumsq[high] - b.sumsq[low];
        }
        for (int e = 0; e < 2; ++e)
            s += at[e] * y[e], q += at[e] * y[e] * y[e], clipped[e][j] = at[e];
        sum[j] = s, sumsq[j] = q, count[j] = c.present;
    }
    for (const uint32_t g : borders) {
        if (!passes(g, genesof))
            continue;
        const float* v = objdata[g]->origdata;
        for (uint32_t j = 0; j < M; ++j)
            if (v[j] != MISSINGVALUE) {
                const double x = cmclipped(v[j], clip);
                sum[j] += x, sumsq[j] += x * x, ++count[j];
                clipped[0][j] += v[j] < F, clipped[1][j] += v[j] > C;
            }
    }
    out.assign(M, scale{});
    for (uint32_t j = 0; j < M; ++j) {
        scale& k = out[j];
        const double n = count[j];
        k.mean = n ? sum[j] / n : 0.0;
        const double var = n ? sumsq[j] / n - k.mean * k.mean : 0.0;
        k.used = std::fabs(var) >= CMLEASTVARIANCE;
        if (!k.used)
            continue;
        k.sd = std::sqrt(var);
        for (int e = 0; e < 2; ++e) {
            k.dmean[e] = clipped[e][j] / n;
            k.dsd[e] = clipped[e][j] * (y[e] - k.mean) / (n * k.sd);
        }
    }
    return true;
}

namespace {

// How a row that cmviewrow makes of w moves as w moves by dw.
void viewslopes(const float* w, const double* dw, uint32_t nm, const uint8_t* usable, bool pearson, const float* out,
                double* dout)
{
    double gsd = 1.0, dgm = 0.0, dgsd = 0.0;
    if (pearson) {
        double s = 0.0, s2 = 0.0, ds = 0.0, dws = 0.0;
        uint32_t n = 0;
        for (uint32_t m = 0; m < nm; ++m)
            if (usable[m] && w[m] != MISSINGVALUE)
                s += w[m], s2 += double(w[m]) * w[m], ds += dw[m], dws += w[m] * dw[m], ++n;
        const double gm = n ? s / n : 0.0, var = n ? s2 / n - gm * gm : 0.0;
        if (var > 0.0) {
            gsd = std::sqrt(var);
            dgm = ds / n;
            dgsd = (dws / n - gm * dgm) / gsd;
        }
    }
    for (uint32_t m = 0; m < nm; ++m)
        dout[m] = out[m] == MISSINGVALUE ? 0.0 : (dw[m] - dgm) / gsd - double(out[m]) * dgsd / gsd;
}

} // namespace

bool keptcolumns::rows(const cmfilter& f, bool pearson, std::vector<float>& out, const cmfilter* genesof,
                       std::vector<double>* slopes) const
{
    const cmfilter& judge = genesof ? *genesof : f;
    const size_t K = markers.size();
    ++work.sums;
    work.cells += (borders.size() + K) * M;
    out.assign(K * M, MISSINGVALUE);
    if (slopes)
        slopes->assign(2 * K * M, 0.0);
    std::vector<scale> col;
    if (!scales(f, judge, col))
        return false;
    const float F = f.lowest(), C = f.ceiling;
    const cmfilter clip = f;  // a copy the loops' stores cannot alias
    std::vector<uint8_t> use(M);
    for (uint32_t j = 0; j < M; ++j)
        use[j] = col[j].used;
    std::vector<float> w(M);
    std::vector<double> dw[2] = {std::vector<double>(M), std::vector<double>(M)};
    for (size_t m = 0; m < K; ++m) {
        const uint32_t g = markers[m];
        if (g >= state.size() || !passes(g, judge))
            continue;
        const float* v = objdata[g]->origdata;
        for (uint32_t j = 0; j < M; ++j) {
            const scale& k = col[j];
            const bool present = k.used && v[j] != MISSINGVALUE;
            const double z = present ? (cmclipped(v[j], clip) - k.mean) / k.sd : 0.0;
            w[j] = present ? float(z) : MISSINGVALUE;
            for (int e = 0; e < 2; ++e) {
                const double own = present && (e == 0 ? v[j] < F : v[j] > C) ? 1.0 : 0.0;
                dw[e][j] = present ? (own - k.dmean[e]) / k.sd - z * k.dsd[e] / k.sd : 0.0;
            }
        }
        cmviewrow(w.data(), M, use.data(), pearson, &out[m * M]);
        if (slopes)
            for (int e = 0; e < 2; ++e)
                viewslopes(w.data(), dw[e].data(), M, use.data(), pearson, &out[m * M], &(*slopes)[e * K * M + m * M]);
    }
    return true;
}
