// The check that a project's markers fit its data, on projects as earlier
// versions wrote them: the run's thresholds kept to six decimals.
//
//   keptrows_bench [data.csv [scale [rounds [kind]]]]
//
// The data set (the bundled sample, or the one named; bladder-batch.csv is
// the figure the issue quotes), its values times `scale` (default 1e-5),
// filtered with a floor and a ceiling that six decimals round (the 20th and
// 97th hundredths of the values), 200 markers kept as a run keeps them: the
// genuine project, then three kinds of damage (a kept value moved, a gene
// line removed, the genes reversed). Printed: the verdict and the time of
// each (fastest of 3).
//
//   keptrows_bench matrix [data.csv]
//
// Many projects of the sample (scales 1e-9 to 1e6, log-first or not,
// standardised per gene or not, 1 to 200 markers, floors and ceilings at
// several places): counts of genuine projects refused and of damaged ones
// taken, with the first few named (KEPTALL=1: all of them; KEPTWORK=1: the
// work of every check; KEPTQUICK=1: the logarithms of 1e-9 to 1e-7 only).
//
//   keptrows_bench one data.csv scale log pearson K floorq ceilingq seed
//
// One project of the matrix, with the filter found.
#include "bench/model/benchhost.h"
#include "classmarker/cmparams.h"
#include "classmarker/keptrows.h"
#include "classmarker/ks3instance.h"
#include "model/data/dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<float>> readvalues;  // the values as read, gene by gene

bool read(ks3instance& inst, const std::string& path)
{
    if (!inst.readcsvdata(path.c_str(), nullptr, 0)) {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    readvalues.clear();
    for (uint32_t g = 0; g < inst.objcount(); ++g)
        readvalues.emplace_back(objdata[g]->origdata, objdata[g]->origdata + nbrmeasures);
    return true;
}

// The values as read, each made `scale` times exp(value) or `scale` times value.
void transform(ks3instance& inst, double scale, bool exponent)
{
    for (uint32_t g = 0; g < inst.objcount(); ++g)
        for (uint32_t s = 0; s < nbrmeasures; ++s) {
            const float v = readvalues[g][s];
            objdata[g]->origdata[s] = v == MISSINGVALUE ? v : float(scale * (exponent ? std::exp(double(v)) : v));
        }
}

float quantile(ks3instance& inst, double q)
{
    std::vector<float> all;
    for (uint32_t g = 0; g < inst.objcount(); ++g)
        for (uint32_t s = 0; s < nbrmeasures; ++s)
            if (objdata[g]->origdata[s] != MISSINGVALUE)
                all.push_back(objdata[g]->origdata[s]);
    std::sort(all.begin(), all.end());
    return all[size_t(q * double(all.size() - 1))];
}

cmkeptthreshold sixdecimals(float v)
{
    char text[64];
    snprintf(text, sizeof text, "%f", double(v));
    return cmthresholdspan(text, float(strtod(text, nullptr)));
}

struct project {
    cmfilter filter;
    std::vector<uint32_t> genes;
    std::vector<float> rows;
    int32_t validgenes = 0;
};

// K markers among the genes the filter keeps: the most different between the
// first and the second half of the samples, and as many drawn at random.
project makeproject(ks3instance& inst, const cmfilter& f, size_t K, bool pearson, uint32_t seed)
{
    project p;
    p.filter = f;
    const uint32_t M = nbrmeasures, G = inst.objcount();
    std::vector<std::pair<double, uint32_t>> score;
    for (uint32_t g = 0; g < G; ++g) {
        if (cmrejection(objdata[g]->origdata, M, f) != 0)
            continue;
        ++p.validgenes;
        double a = 0, b = 0;
        for (uint32_t s = 0; s < M; ++s)
            (s < M / 2 ? a : b) += objdata[g]->origdata[s] == MISSINGVALUE ? 0.0 : objdata[g]->origdata[s];
        score.push_back({-std::fabs(a - b), g});
    }
    std::sort(score.begin(), score.end());
    for (size_t i = 0; i < score.size() && p.genes.size() < (K + 1) / 2; ++i)
        p.genes.push_back(score[i].second);
    while (p.genes.size() < K && p.genes.size() < score.size()) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t g = score[(seed >> 8) % score.size()].second;
        if (std::find(p.genes.begin(), p.genes.end(), g) == p.genes.end())
            p.genes.push_back(g);
    }
    std::vector<uint8_t> usable;
    const std::vector<float> w = inst.standardisedrows(f, p.genes, usable);
    p.rows.resize(w.size());
    for (size_t m = 0; m < p.genes.size(); ++m)
        cmviewrow(&w[m * M], M, usable.data(), pearson, &p.rows[m * M]);
    return p;
}

cmkeptrun asearlier(const project& p, bool log)
{
    cmkeptrun run;
    run.floor = sixdecimals(p.filter.floor), run.ceiling = sixdecimals(p.filter.ceiling);
    run.mindiff = sixdecimals(p.filter.mindiff), run.minratio = sixdecimals(p.filter.minratio);
    run.log = log, run.allownas = p.filter.allownas;
    run.genes = p.genes;
    run.rows = p.rows.data();
    run.validgenes = p.validgenes;
    return run;
}

double timed(const std::function<void()>& f, int rounds)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = benchclock::now();
        f();
        best = std::min(best, seconds(t0, benchclock::now()));
    }
    return best;
}

int single(ks3instance& inst, double scale, int rounds, int only)
{
    transform(inst, scale, false);
    const cmfilter f{quantile(inst, 0.2), quantile(inst, 0.97), 0.0f, 0.0f, false, true};
    printf("%u genes x %u samples, values x %g; floor %.9g (%f), ceiling %.9g (%f)\n", inst.objcount(), nbrmeasures,
           scale, double(f.floor), double(f.floor), double(f.ceiling), double(f.ceiling));
    const project p = makeproject(inst, f, 200, pearsonview != 0, 7);
    struct kind {
        const char* what;
        std::function<void(cmkeptrun&, std::vector<float>&)> damage;
    } kinds[] = {
        {"genuine", [](cmkeptrun&, std::vector<float>&) {}},
        {"a kept value moved by 0.01", [](cmkeptrun&, std::vector<float>& rows) { rows[3] += 0.01f; }},
        {"a gene line removed", [&](cmkeptrun& r, std::vector<float>&) {
             for (uint32_t& g : r.genes)
                 g = g + 1 < inst.objcount() ? g + 1 : g;
         }},
        {"genes reversed", [&](cmkeptrun& r, std::vector<float>&) {
             for (uint32_t& g : r.genes)
                 g = inst.objcount() - 1 - g;
         }},
    };
    for (const kind& k : kinds) {
        if (only >= 0 && &k - kinds != only)
            continue;
        std::vector<float> rows = p.rows;
        cmkeptrun run = asearlier(p, false);
        k.damage(run, rows);
        run.rows = rows.data();
        cmkeptfit fit;
        const double t = timed([&] { fit = cmfitkeptrun(inst, run); }, rounds);
        printf("%-28s %-8s %.3f s, %u passes, %u rows from sums", k.what, fit.misfit < 0 ? "opens" : "refused", t,
               fit.work.passes, fit.work.sums);
        if (fit.misfit < 0)
            printf("; floor %.9g, ceiling %.9g", double(fit.filter.floor), double(fit.filter.ceiling));
        printf("\n");
    }
    return 0;
}

// One project of the matrix: scale log pearson K floorq ceilingq seed
int one(ks3instance& inst, char** a)
{
    const double scale = strtod(a[0], nullptr);
    const bool log = atoi(a[1]), pearson = atoi(a[2]);
    const size_t K = size_t(atoi(a[3]));
    const double fq = strtod(a[4], nullptr), cq = strtod(a[5], nullptr);
    transform(inst, scale, true);
    const float F = fq < 0 ? -1e6f : quantile(inst, fq);
    const float C = cq < 0 ? 1e6f : quantile(inst, cq);
    const project p = makeproject(inst, {F, C, 0.0f, 0.0f, log, true}, K, pearson, uint32_t(atoi(a[6])));
    const cmkeptrun run = asearlier(p, log);
    printf("floor %.9g [%.9g %.9g] ceiling %.9g [%.9g %.9g] valid %d\n", double(F), double(run.floor.lo),
           double(run.floor.hi), double(C), double(run.ceiling.lo), double(run.ceiling.hi), p.validgenes);
    const cmkeptfit fit = cmfitkeptrun(inst, run);
    printf("misfit %ld floor %.9g ceiling %.9g mindiff %.9g minratio %.9g; %u passes %u sums\n", fit.misfit,
           double(fit.filter.floor), double(fit.filter.ceiling), double(fit.filter.mindiff),
           double(fit.filter.minratio), fit.work.passes, fit.work.sums);
    return 0;
}

int matrix(ks3instance& inst)
{
    int genuine = 0, refused = 0, damaged = 0, taken = 0, told = 0;
    double worst = 0;
    const double scales[] = {1e-9, 1e-7, 1e-5, 1e-3, 1.0, 1e6};
    const size_t counts[] = {1, 3, 20, 200};
    const bool quick = getenv("KEPTQUICK") != nullptr;  // the hard scales only
    const double floors[] = {-1, 0.001, 0.05, 0.3};
    const double ceilings[] = {-1, 0.9, 0.995};
    uint32_t seed = 1;
    for (const double scale : scales)
        for (const bool log : {false, true})
            for (const bool pearson : {false, true})
                for (const size_t K : counts)
                    for (const double fq : floors)
                        for (const double cq : ceilings) {
                            if (quick && (scale > 1e-6 || !log)) {
                                ++seed;
                                continue;
                            }
                            transform(inst, scale, true);
                            const float F = fq < 0 ? -1e6f : quantile(inst, fq);
                            const float C = cq < 0 ? 1e6f : quantile(inst, cq);
                            const cmfilter f{F, C, 0.0f, 0.0f, log, true};
                            const project p = makeproject(inst, f, K, pearson, ++seed);
                            if (p.genes.empty() || std::all_of(p.rows.begin(), p.rows.end(),
                                                                [](float v) { return v == MISSINGVALUE; }))
                                continue;
                            char what[200];
                            snprintf(what, sizeof what, "scale %g log %d pearson %d K %zu floor %.9g ceiling %.9g",
                                     scale, int(log), int(pearson), K, double(F), double(C));
                            cmkeptrun run = asearlier(p, log);
                            const auto check = [&](const char* kind) {
                                cmkeptfit fit;
                                const double t = timed([&] { fit = cmfitkeptrun(inst, run); }, 1);
                                worst = std::max(worst, t);
                                if (getenv("KEPTWORK"))
                                    printf("WORK %s %u %u %llu %.3f %s\n", kind, fit.work.passes, fit.work.sums,
                                           (unsigned long long)fit.work.cells, t, what);
                                return fit.misfit;
                            };
                            ++genuine;
                            long b = check("genuine");
                            if (b >= 0) {
                                ++refused;
                                if (told++ < (getenv("KEPTALL") ? 100000 : 12))
                                    printf("REFUSED genuine: %s\n", what);
                            }
                            std::vector<float> rows = p.rows;
                            const size_t cell = size_t(seed % (p.genes.size() * nbrmeasures));
                            if (rows[cell] == MISSINGVALUE)
                                continue;
                            rows[cell] += 0.01f;
                            run.rows = rows.data();
                            ++damaged;
                            b = check("damaged");
                            if (b < 0) {
                                ++taken;
                                if (told++ < (getenv("KEPTALL") ? 100000 : 12))
                                    printf("TAKEN damaged: %s (cell %zu)\n", what, cell);
                            }
                        }
    printf("genuine %d, refused %d; damaged %d, taken %d; slowest check %.3f s\n", genuine, refused, damaged, taken,
           worst);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchhost env("keptrows_bench");
    ks3instance inst;
    if (argc > 9 && std::string(argv[1]) == "one") {
        if (!read(inst, argv[2]))
            return 1;
        one(inst, argv + 3);
        freedataset();
        return 0;
    }
    const bool ismatrix = argc > 1 && std::string(argv[1]) == "matrix";
    const int at = ismatrix ? 2 : 1;
    const std::string data = argc > at ? argv[at] : std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    if (!read(inst, data))
        return 1;
    const int r = ismatrix ? matrix(inst) : single(inst, argc > 2 ? strtod(argv[2], nullptr) : 1e-5, argc > 3 ? atoi(argv[3]) : 3,
                                            argc > 4 ? atoi(argv[4]) : -1);
    freedataset();
    return r;
}
