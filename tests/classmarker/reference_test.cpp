// The method against a plain, independent implementation written here from
// the same rules (it shares no code with classmarker/): the score with the
// sample under test, the walk of two and three classes, the one-sided
// likelihood vote and the prediction strength, on random data, for the
// whole data set and in a leave-one-out loop; and the cross-validation that
// re-chooses the markers in every fold against that loop.
#include "cmfixture.h"

#include <algorithm>
#include <cmath>

namespace ref {

constexpr double MISSING = 1e30;
constexpr double ROOT2PI = 2.5066282746310002;

struct side {
    uint32_t total = 0, n = 0;
    double sum = 0, sumsq = 0, mean = 0, var = 0;
};

struct marker {
    uint32_t gene = 0;
    int cls = 0;
    double score = 0;
    side in, out;
};

struct dataset {
    std::vector<std::vector<double>> values;  // [gene][sample]
    std::vector<int> cls;                     // per sample
    int nclasses = 0;
};

// The score of a gene for class c against all other classes, over the
// samples of the mask; t the value of the sample under test (MISSING: none).
double score(const dataset& d, uint32_t g, int c, const std::vector<char>& mask, double t, side& in, side& out)
{
    in = side{}, out = side{};
    for (size_t s = 0; s < d.cls.size(); ++s) {
        if (!mask[s] || d.cls[s] < 0)
            continue;
        side& x = d.cls[s] == c ? in : out;
        ++x.total;
        const double v = d.values[g][s];
        if (v != MISSING) {
            ++x.n;
            x.sum += v;
            x.sumsq += v * v;
        }
    }
    if (!in.n || !out.n || 2 * in.n < in.total || 2 * out.n < out.total)
        return -1.0;
    for (side* x : {&in, &out}) {
        x->mean = x->sum / x->n;
        x->var = x->sumsq / x->n - x->mean * x->mean;
        if (x->var < 1e-20)
            return -1.0;
    }
    double s = (in.mean - out.mean) / (std::sqrt(in.var) + std::sqrt(out.var));
    if (t != MISSING) {
        auto joined = [t](const side& x, double& m, double& v) {
            m = (x.sum + t) / (x.n + 1);
            v = (x.sumsq + t * t) / (x.n + 1) - m * m;
        };
        double m, v;
        joined(in, m, v);
        const double a = (m - out.mean) / (std::sqrt(v) + std::sqrt(out.var));
        joined(out, m, v);
        const double b = (in.mean - m) / (std::sqrt(in.var) + std::sqrt(v));
        s = a >= b ? a : b;
    }
    return s;
}

// Up to `quota` genes per class, best scores first, each gene once; then in gene order.
std::vector<marker> choose(const dataset& d, const std::vector<char>& mask, const std::vector<double>* target,
                           uint32_t quota)
{
    struct cand {
        double s;
        uint32_t gene;
        int cls;
    };
    std::vector<bool> present(d.nclasses, false);
    for (int c : d.cls)
        if (c >= 0)
            present[c] = true;
    std::vector<cand> cands;
    for (uint32_t g = 0; g < d.values.size(); ++g)
        for (int c = 0; c < d.nclasses; ++c) {
            side in, out;
            const double s = present[c] ? score(d, g, c, mask, target ? (*target)[g] : MISSING, in, out) : -1.0;
            if (s >= 0.0)
                cands.push_back({s, g, c});
        }
    std::stable_sort(cands.begin(), cands.end(), [](const cand& a, const cand& b) { return a.s > b.s; });
    std::vector<uint32_t> left(d.nclasses, quota);
    std::vector<bool> taken(d.values.size(), false);
    std::vector<marker> out;
    for (const cand& c : cands) {
        if (taken[c.gene] || left[c.cls] == 0)
            continue;
        taken[c.gene] = true;
        --left[c.cls];
        marker m;
        m.gene = c.gene, m.cls = c.cls;
        m.score = score(d, c.gene, c.cls, mask, target ? (*target)[c.gene] : MISSING, m.in, m.out);
        out.push_back(m);
    }
    std::stable_sort(out.begin(), out.end(), [](const marker& a, const marker& b) { return a.gene < b.gene; });
    return out;
}

// ln of the density of x around a side (mean m, variance v), the distance
// counted only on the side of m that faces `other`.
double halfdensity(double x, double m, double v, double other)
{
    double d = x - m;
    if ((m > other && x > m) || (m < other && x < m))
        d = 0.0;
    return -0.5 * d * d / v - std::log(ROOT2PI * std::sqrt(v));
}

// The class sums of a sample whose values at the markers' genes are x;
// each marker's weight shared among its class's markers when shared.
int vote(const std::vector<marker>& ms, const std::vector<double>& x, int nclasses, bool shared,
         std::vector<double>& sums)
{
    sums.assign(nclasses, 0.0);
    std::vector<int> count(nclasses, 0);
    std::vector<bool> marked(nclasses, false);
    for (const marker& m : ms)
        ++count[m.cls], marked[m.cls] = true;
    int voters = 0;
    for (size_t i = 0; i < ms.size(); ++i) {
        const marker& m = ms[i];
        if (x[i] == MISSING || m.score < 0)
            continue;
        ++voters;
        const double v = x[i];
        const double mi = (m.in.sum + v) / (m.in.n + 1), vi = (m.in.sumsq + v * v) / (m.in.n + 1) - mi * mi;
        const double mo = (m.out.sum + v) / (m.out.n + 1), vo = (m.out.sumsq + v * v) / (m.out.n + 1) - mo * mo;
        double inlik, outlik;
        if (halfdensity(v, mi, vi, m.out.mean) >= halfdensity(v, mo, vo, m.in.mean)) {
            inlik = halfdensity(v, mi, vi, m.out.mean);
            outlik = halfdensity(v, m.out.mean, m.out.var, mi);
        } else {
            inlik = halfdensity(v, m.in.mean, m.in.var, mo);
            outlik = halfdensity(v, mo, vo, m.in.mean);
        }
        double win = inlik > outlik ? m.score : 0.0, wout = outlik > inlik ? m.score : 0.0;
        if (shared)
            win /= count[m.cls], wout /= count[m.cls];
        sums[m.cls] += win;
        for (int c = 0; c < nclasses; ++c)
            if (marked[c])
                sums[c] += wout;
        sums[m.cls] -= wout;
    }
    if (!voters)
        return -1;
    return int(std::max_element(sums.begin(), sums.end()) - sums.begin());
}

double strength(const std::vector<double>& votes, int target)
{
    double best = -3.4028234663852886e38;
    for (int c = 0; c < int(votes.size()); ++c)
        if (c != target)
            best = std::max(best, votes[c]);
    const double t = votes[target];
    if (t > 0)
        return best <= 0 ? 1.0 : (t - best) / (t + best);
    return best < 0 ? (best - t) / (t + best) : 0.0;
}

} // namespace ref

namespace {

class Reference : public CMTest {
protected:
    // 200 genes over the classes' samples; a quarter of the genes are
    // shifted in one class; about 2 % of the values are missing.
    void make(const std::vector<uint32_t>& classes, uint32_t seed)
    {
        uint32_t x = seed;
        auto unit = [&x]() { return double((x = x * 22695477u + 1) >> 8) / double(1u << 24); };
        const int nclasses = int(*std::max_element(classes.begin(), classes.end())) + 1;
        std::vector<std::vector<float>> rows(200, std::vector<float>(classes.size()));
        for (uint32_t g = 0; g < 200; ++g) {
            const uint32_t lifted = g % 4 == 0 ? g / 4 % nclasses : NOCLASS;
            const double lift = 0.5 + 1.5 * unit();
            for (uint32_t s = 0; s < classes.size(); ++s) {
                const double v = (unit() + unit() + unit() + unit() - 2.0) + (classes[s] == lifted ? lift : 0.0);
                rows[g][s] = unit() < 0.02 ? NA : float(v);
            }
        }
        load(rows, classes);
        d.nclasses = nclasses;
        d.cls.assign(classes.begin(), classes.end());
        d.values.assign(200, std::vector<double>(classes.size()));
        for (uint32_t g = 0; g < 200; ++g)
            for (uint32_t s = 0; s < classes.size(); ++s)
                d.values[g][s] = rows[g][s] == NA ? ref::MISSING : double(rows[g][s]);
    }

    // The method's markers against the reference's.
    void same(const markertype* m, uint32_t n, const std::vector<ref::marker>& r)
    {
        ASSERT_EQ(n, r.size());
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(m[i].thegene, r[i].gene);
            EXPECT_EQ(m[i].classes[0], r[i].cls);
            EXPECT_EQ(m[i].classes[1], -1);
            EXPECT_NEAR(m[i].signoise, r[i].score, 1e-12);
        }
    }

    // The reference's fold of sample i: its markers, its winner and the class sums.
    std::vector<ref::marker> fold(uint32_t i, int& winner, std::vector<double>& votes) const
    {
        std::vector<char> mask(d.cls.size(), 1);
        mask[i] = 0;
        std::vector<double> target(200);
        for (uint32_t g = 0; g < 200; ++g)
            target[g] = d.values[g][i];
        std::vector<ref::marker> rm = ref::choose(d, mask, &target, markersperclass);
        std::vector<double> x;
        for (const ref::marker& k : rm)
            x.push_back(d.values[k.gene][i]);
        winner = ref::vote(rm, x, d.nclasses, d.nclasses > 2, votes);
        return rm;
    }

    void compare()
    {
        const uint32_t samples = uint32_t(d.cls.size());
        // The whole data set: no mask, no sample under test.
        {
            cmdtatype copy;
            copy = *instcmdta;
            markertype* m = nullptr;
            const uint32_t n = indi.getmarkers(&copy, &m, uint32_t(d.nclasses), att2class, nullptr, nullptr);
            same(m, n, ref::choose(d, std::vector<char>(samples, 1), nullptr, markersperclass));
            delete[] m;
        }
        // Leave one out.
        cmvotework work;
        uint32_t right = 0;
        for (uint32_t i = 0; i < samples; ++i) {
            std::vector<char> mask(samples, 1);
            mask[i] = 0;
            std::vector<double> rvotes;
            int rwinner;
            const std::vector<ref::marker> rm = fold(i, rwinner, rvotes);

            cmdtatype copy;
            copy = *instcmdta;
            markertype* m = nullptr;
            const uint32_t n = indi.getmarkers(&copy, &m, uint32_t(d.nclasses), att2class, mask.data(),
                                               instcmdta->workvals[i]);
            same(m, n, rm);
            std::vector<double> votes(d.nclasses);
            const int32_t winner = indi.execvote(&copy, m, n, copy.workvals[i], uint32_t(d.nclasses), votes.data(),
                                                 NOCLASS, NOCLASS, NOSAMPLE, att2class, NOCLASS, NOCLASS, &work);
            delete[] m;
            ASSERT_EQ(winner, rwinner) << "sample " << i;
            ASSERT_GE(winner, 0);
            double ps;
            uint32_t other;
            getPS(ps, votes.data(), uint32_t(d.nclasses), uint32_t(winner), other);
            EXPECT_NEAR(ps, ref::strength(rvotes, rwinner), 1e-9) << "sample " << i;
            right += winner == d.cls[i];
        }
        // The planted genes make most samples recognisable.
        EXPECT_GE(right, samples * 2 / 3);
    }

    // The reference's leave-one-out loop, fold by fold: the fold's markers,
    // its winner and strength; then the run's precision from them.
    void crossvalidated()
    {
        const uint32_t samples = uint32_t(d.cls.size());
        std::vector<int> rwinner(samples);
        std::vector<double> rstrength(samples);
        std::vector<std::vector<ref::marker>> rmarkers(samples);
        uint32_t rright = 0;
        double P = 0.0, Q = 0.0;
        for (uint32_t i = 0; i < samples; ++i) {
            std::vector<double> votes;
            rmarkers[i] = fold(i, rwinner[i], votes);
            rstrength[i] = rwinner[i] < 0 ? 0.0 : ref::strength(votes, rwinner[i]);
            const bool ok = rwinner[i] == d.cls[i];
            rright += ok;
            (ok ? P : Q) += rstrength[i];
        }

        std::vector<char> success(samples, 9);
        std::vector<double> ps(samples, -1.0);
        std::vector<uint32_t> winners(samples, 77);
        const double score = indi.crossvalidate(0, nullptr, 0, 0, uint32_t(d.nclasses), att2class, success.data(), 0,
                                                nullptr, 0, ps.data(), winners.data(), nullptr, nullptr);
        for (uint32_t i = 0; i < samples; ++i) {
            EXPECT_EQ(int32_t(winners[i]), rwinner[i]) << "fold " << i;
            EXPECT_NEAR(ps[i], rstrength[i], 1e-9) << "fold " << i;
            EXPECT_EQ(success[i], rwinner[i] == d.cls[i] ? 1 : 0) << "fold " << i;
        }
        EXPECT_NEAR(score, crossvalscore(rright, samples, P, Q), 1e-9);

        // Each fold's markers, as the run keeps them for the sample on display.
        for (uint32_t i = 0; i < samples; ++i) {
            sample2display = i;
            indi.crossvalidate(0, nullptr, 0, 0, uint32_t(d.nclasses), att2class, nullptr, 0, nullptr, 0, nullptr,
                               nullptr, nullptr, nullptr);
            SCOPED_TRACE("fold " + std::to_string(i));
            same(markers2display, nbrmarkers2display, rmarkers[i]);
        }
        sample2display = NOSAMPLE;
    }

    // The two fixtures: 16 samples in two classes, and in three.
    void twoclasses() { make({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1}, 2718); }
    void threeclasses() { make({0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}, 31415); }

    ref::dataset d;
};

TEST_F(Reference, TwoClasses)
{
    twoclasses();
    compare();
}

TEST_F(Reference, ThreeClasses)
{
    threeclasses();
    compare();
}

TEST_F(Reference, TwoClassesCrossValidatedFoldByFold)
{
    twoclasses();
    crossvalidated();
}

TEST_F(Reference, ThreeClassesCrossValidatedFoldByFold)
{
    threeclasses();
    crossvalidated();
}

} // namespace
