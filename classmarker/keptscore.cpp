// The kept rows scored against the model's, and the steps that move floor
// and ceiling to where the rows put them.
#include "classmarker/keptsearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

keptscore::keptscore(const keptcolumns& model, const keptcells& cells, bool pearson, cmkeptwork& work)
    : model(model), cells(cells), pearson(pearson), work(work), budget(work.cells + work.budget),
      closest(std::numeric_limits<double>::infinity())
{
}

bool keptscore::misfits(const cmfilter& f, std::vector<double>& out, const cmfilter* genesof) const
{
    if (!model.rows(f, pearson, made, genesof))
        return false;
    out.resize(cells.K * cells.M);
    for (size_t m = 0; m < cells.K; ++m)
        for (uint32_t s = 0; s < cells.M; ++s)
            out[m * cells.M + s] = keptmisfit(cells.kept[m * cells.M + s], made[m * cells.M + cells.sample[s]]);
    return true;
}

double keptscore::worst(const cmfilter& f) const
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

double keptscore::squares(const cmfilter& f, const cmfilter* genesof) const
{
    std::vector<double> r;
    if (!misfits(f, r, genesof))
        return std::numeric_limits<double>::infinity();
    double q = 0.0;
    for (const double x : r)
        q += std::isnan(x) ? 1e12 : x * x;
    return q;
}

double keptscore::note(const cmfilter& f, double d)
{
    if (d < closest)
        closest = d, closestfilter = f;
    return d;
}

cmfilter keptscore::best(const cmfilter& f) const
{
    return closest < std::numeric_limits<double>::infinity() ? closestfilter : f;
}

cmfilter keptat(cmfilter f, int t, uint32_t k)
{
    thresholdof(f, t) = rankfloat(k);
    return f;
}

namespace {

// The normal equations of one Gauss-Newton step in the thresholds `dims`
// at f: a (their products of slopes), b (slopes times misfits), the sum of
// the squares of the misfits and the largest; false when f is no filter of
// the model.
struct normal {
    double a[2][2] = {}, b[2] = {}, squares = 0.0, worst = 0.0;
};
bool equations(const keptscore& score, const cmfilter& f, const std::vector<int>& dims, normal& out)
{
    const keptcells& cells = score.cells;
    std::vector<float> made;
    std::vector<double> slopes;
    if (!score.model.rows(f, score.pearson, made, nullptr, &slopes))
        return false;
    const size_t n = dims.size(), count = cells.K * cells.M;
    for (size_t m = 0; m < cells.K; ++m)
        for (uint32_t s = 0; s < cells.M; ++s) {
            const size_t at = m * cells.M + cells.sample[s];
            const double r = keptmisfit(cells.kept[m * cells.M + s], made[at]);
            if (std::isnan(r)) {
                out.squares += 1e12, out.worst = std::numeric_limits<double>::infinity();
                continue;
            }
            out.squares += r * r, out.worst = std::max(out.worst, std::fabs(r));
            // The misfit's unit moves with the value too, too little to count.
            const double unit = keptunit(made[at]);
            double d[2];
            for (size_t i = 0; i < n; ++i)
                d[i] = slopes[size_t(dims[i] == keptceiling) * count + at] / unit;
            for (size_t i = 0; i < n; ++i) {
                out.b[i] -= d[i] * r;
                for (size_t k = 0; k < n; ++k)
                    out.a[i][k] += d[i] * d[k];
            }
        }
    return true;
}

// The step that solves them; a threshold the rows do not move with here
// takes none. False when no threshold moves the rows.
bool solve(const normal& e, size_t n, double delta[2])
{
    delta[0] = delta[1] = 0.0;
    const double det = e.a[0][0] * e.a[1][1] - e.a[0][1] * e.a[1][0];
    if (n == 2 && std::fabs(det) > 1e-9 * e.a[0][0] * e.a[1][1]) {
        delta[0] = (e.b[0] * e.a[1][1] - e.b[1] * e.a[0][1]) / det;
        delta[1] = (e.a[0][0] * e.b[1] - e.a[1][0] * e.b[0]) / det;
        return true;
    }
    const size_t i = n == 2 && e.a[1][1] > e.a[0][0] ? 1 : 0;
    if (!(e.a[i][i] > 0.0))
        return false;
    delta[i] = e.b[i] / e.a[i][i];
    return true;
}

// Threshold t whose clipped readings' value (its logarithm when asked)
// moves by `by`, within the box.
float moved(const keptcolumns& model, float value, double by, const keptbox& box, int t)
{
    const double x = model.logged() ? std::exp(double(logf(value)) + by) : double(value) + by;
    return std::clamp(float(x), box.lo[t], box.hi[t]);
}

} // namespace

void keptrefine(keptscore& score, cmfilter& f, const std::vector<int>& which, const keptbox& box)
{
    std::vector<int> dims;
    for (const int t : which)
        if (box.lo[t] < box.hi[t])
            dims.push_back(t);
    if (dims.empty() || !score.cells.K)
        return;
    for (int step = 0; step < 8 && !score.spent(); ++step) {
        normal e;
        if (!equations(score, f, dims, e))
            return;
        // Well inside what fits: the ends fit only just.
        if (score.note(f, e.worst) <= 0.25)
            return;
        double delta[2];
        if (!solve(e, dims.size(), delta))
            return;
        bool closer = false;
        for (double part = 1.0; part >= 0.25 && !closer; part /= 2) {
            cmfilter next = f;
            for (size_t i = 0; i < dims.size(); ++i)
                thresholdof(next, dims[i]) =
                    moved(score.model, thresholdof(f, dims[i]), part * delta[i], box, dims[i]);
            if (score.squares(next, &f) < e.squares)
                f = next, closer = true;
        }
        if (!closer)
            return;
    }
}
