// Times the distance-criterion clustering at the scale of real data sets:
//
//   scale_bench FILE K [options]
//
// FILE is a comma-separated data set, or "gen:GENESxEXPERIMENTS" for a set
// generated around 40 centres (fixed seed). Prints the seconds to open
// (read) the file and to prepare it, to initialise the population, the
// median and worst of the first generations, the number of threads the work
// runs on and the peak resident memory.
//
// Options:
//   --first N       only the first N genes of the file
//   --widen N       each gene's experiments repeated, with small fixed noise
//                   (normal, 0.1), to N experiments: a real set of that shape
//   --generations N generations timed (5)
//   --distance D    the distance type ("Euclidean distance")
//   --gauss         the Gaussian mixture instead of the distance criterion
//   --open          only open and prepare, with a fingerprint of the
//                   prepared tables
//   --quality N     time to quality: the best cost of N k-means++ restarts
//                   (one thread, Lloyd's passes to convergence) is the
//                   reference; the run goes on until its best cost reaches it
//   --seconds S     the most the run goes on for --quality (600)
//   --save PATH     also keep the generated (or cut, or widened) set at PATH
//   -tN             the engine's thread switch (-t10: one thread)
//   -pN             the population size (16)
#include "bench/model/benchhost.h"
#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "engine/parallel.h"
#include "engine/population.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/distance/sortkeys.h"
#include "model/instance/chipinstance.h"
#include "model/instance/pca.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace {

using clockt = benchclock;

// Notes when the reader has finished (its closing log line).
class timinghost : public HeadlessHost {
public:
    void AppendText(uint32_t attribute, const char* text) override
    {
        if (text && strstr(text, "gene expression data read in"))
            readdone = clockt::now();
        HeadlessHost::AppendText(attribute, text);
    }
    clockt::time_point readdone;
};

// Processor seconds of the whole process (every thread), which contention
// with other processes does not inflate as it does the clock's.
double cpuseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double peakresidentmb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

double bestcost(population& pop)
{
    individual& best = *pop.bestcopy;
    return static_cast<Dfitness*>(best.fitness)->value;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// k-means++ seeding (the greedy form: 2 + ln k candidates a centre, the one
// that lowers the potential most kept), then Lloyd's passes until no gene
// changes cluster (at most 300); the cost is the sum of squared Euclidean
// distances to the cluster means. Profiles without missing values only.
struct kmeanspp {
    const float* const* x;
    uint32_t n, d, k;
    std::vector<double> centre, nearest;
    std::vector<uint32_t> label;

    double sq(const float* a, const double* c) const
    {
        double s = 0.0;
        for (uint32_t j = 0; j < d; ++j) {
            const double t = double(a[j]) - c[j];
            s += t * t;
        }
        return s;
    }

    double run(std::mt19937_64& rng)
    {
        centre.assign(size_t(k) * d, 0.0);
        nearest.assign(n, 0.0);
        label.assign(n, 0);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const auto setcentre = [&](uint32_t c, uint32_t gene) {
            for (uint32_t j = 0; j < d; ++j)
                centre[size_t(c) * d + j] = x[gene][j];
        };
        setcentre(0, uint32_t(rng() % n));
        double potential = 0.0;
        for (uint32_t o = 0; o < n; ++o)
            potential += nearest[o] = sq(x[o], &centre[0]);
        const unsigned trials = 2 + unsigned(std::log(double(k)));
        std::vector<double> candidate(n), bestdist(n);
        for (uint32_t c = 1; c < k; ++c) {
            double bestpot = -1.0;
            uint32_t bestgene = 0;
            for (unsigned t = 0; t < trials; ++t) {
                double r = unit(rng) * potential, acc = 0.0;
                uint32_t gene = n - 1;
                for (uint32_t o = 0; o < n; ++o) {
                    acc += nearest[o];
                    if (acc >= r) {
                        gene = o;
                        break;
                    }
                }
                setcentre(c, gene);
                double pot = 0.0;
                for (uint32_t o = 0; o < n; ++o) {
                    candidate[o] = std::min(nearest[o], sq(x[o], &centre[size_t(c) * d]));
                    pot += candidate[o];
                }
                if (bestpot < 0.0 || pot < bestpot) {
                    bestpot = pot;
                    bestgene = gene;
                    bestdist.swap(candidate);
                }
            }
            setcentre(c, bestgene);
            nearest.swap(bestdist);
            potential = bestpot;
        }
        std::vector<double> sums(size_t(k) * d);
        std::vector<uint32_t> sizes(k);
        double cost = 0.0;
        for (int pass = 0; pass < 300; ++pass) {
            bool changed = pass == 0;
            cost = 0.0;
            for (uint32_t o = 0; o < n; ++o) {
                double best = sq(x[o], &centre[0]);
                uint32_t bl = 0;
                for (uint32_t c = 1; c < k; ++c) {
                    const double v = sq(x[o], &centre[size_t(c) * d]);
                    if (v < best)
                        best = v, bl = c;
                }
                changed = changed || bl != label[o];
                label[o] = bl;
                cost += best;
            }
            if (!changed)
                break;
            std::fill(sums.begin(), sums.end(), 0.0);
            std::fill(sizes.begin(), sizes.end(), 0u);
            for (uint32_t o = 0; o < n; ++o) {
                ++sizes[label[o]];
                for (uint32_t j = 0; j < d; ++j)
                    sums[size_t(label[o]) * d + j] += x[o][j];
            }
            for (uint32_t c = 0; c < k; ++c)
                if (sizes[c])
                    for (uint32_t j = 0; j < d; ++j)
                        centre[size_t(c) * d + j] = sums[size_t(c) * d + j] / sizes[c];
        }
        return cost;
    }
};

// A fingerprint of the prepared tables (working values, their column copy,
// principal axes and coordinates), so that a faster preparation can be
// checked for the same bits.
uint64_t preparedfingerprint(uint32_t genes, uint32_t measures)
{
    uint64_t h = 1469598103934665603ull;
    const auto add = [&](const void* p, size_t bytes) {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < bytes; ++i)
            h = (h ^ c[i]) * 1099511628211ull;
    };
    for (uint32_t o = 0; o < genes; ++o) {
        const genexptype* g = objdata[o];
        if (g->data)
            add(g->data, measures * sizeof(float));
        if (g->pcadata)
            add(g->pcadata, measures * sizeof(float));
    }
    uint32_t stride = 0;
    if (const float* columns = instwrkdata ? workcolumns(instwrkdata, &stride) : nullptr)
        add(columns, (size_t(genes) + stride - 1) / stride * stride * measures * sizeof(float));
    for (uint32_t k = 0; eigres && k < measures; ++k) {
        add(eigres[k].axis, measures * sizeof(float));
        add(&eigres[k].value, sizeof(double));
    }
    return h;
}

// The cells of one line of the data file (quotes kept, commas inside quotes
// kept in their cell).
std::vector<std::string> cellsof(const std::string& line)
{
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted)
            cells.emplace_back();
        else if (c != '\r')
            cells.back() += c;
    }
    return cells;
}

// The data set with every gene's experiments repeated to `measures`
// columns, the repeats with normal noise of deviation 0.1 (fixed seed).
std::string widened(const std::string& path, unsigned measures, const std::filesystem::path& dir)
{
    const std::string out = (dir / "widened.csv").string();
    std::ifstream in(path);
    std::ofstream o(out);
    std::mt19937 rng(57128);
    std::normal_distribution<double> noise(0.0, 0.1);
    std::string line;
    for (bool header = true; std::getline(in, line); header = false) {
        const std::vector<std::string> cells = cellsof(line);
        if (cells.size() < 3)
            continue;
        const size_t given = cells.size() - 2;
        o << cells[0] << ',' << cells[1];
        for (unsigned j = 0; j < measures; ++j) {
            const std::string& c = cells[2 + j % given];
            const unsigned copy = unsigned(j / given);
            if (header) {
                std::string name = c;
                if (copy) {
                    const bool q = name.size() > 1 && name.back() == '"';
                    if (q)
                        name.pop_back();
                    name += "_r" + std::to_string(copy + 1) + (q ? "\"" : "");
                }
                o << ',' << name;
            } else if (copy == 0) {
                o << ',' << c;
            } else {
                char cell[32];
                snprintf(cell, sizeof cell, ",%.5f", atof(c.c_str()) + noise(rng));
                o << cell;
            }
        }
        o << '\n';
    }
    return out;
}

std::string firstgenes(const std::string& path, unsigned genes, const std::filesystem::path& dir)
{
    const std::string out = (dir / "first.csv").string();
    std::ifstream in(path);
    std::ofstream o(out);
    std::string line;
    for (unsigned i = 0; i <= genes && std::getline(in, line); ++i)
        o << line << '\n';
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: scale_bench FILE|gen:GENESxEXPERIMENTS K [--first N] [--generations N] "
                        "[--widen N] [--distance D] [--gauss] [--open] [--save PATH] [--quality N] [--seconds S] [-tN] [-pN]\n");
        return 2;
    }
    std::string path = argv[1];
    const uint32_t k = uint32_t(atoi(argv[2]));
    unsigned first = 0, generations = 5, restarts = 0, widen = 0;
    double limit = 600.0;
    std::string distance = "Euclidean distance", threads, popsize = "-p16", save;
    bool gauss = false, openonly = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--first" && i + 1 < argc)
            first = unsigned(atoi(argv[++i]));
        else if (a == "--widen" && i + 1 < argc)
            widen = unsigned(atoi(argv[++i]));
        else if (a == "--generations" && i + 1 < argc)
            generations = unsigned(std::max(1, atoi(argv[++i])));
        else if (a == "--distance" && i + 1 < argc)
            distance = argv[++i];
        else if (a == "--gauss")
            gauss = true;
        else if (a == "--save" && i + 1 < argc)
            save = argv[++i];
        else if (a == "--open")
            openonly = true;
        else if (a == "--quality" && i + 1 < argc)
            restarts = unsigned(atoi(argv[++i]));
        else if (a == "--seconds" && i + 1 < argc)
            limit = atof(argv[++i]);
        else if (a.rfind("-t", 0) == 0)
            threads = a;
        else if (a.rfind("-p", 0) == 0)
            popsize = a;
    }

    benchhost bench("kv-scale-bench");
    timinghost host;
    host.SetLogStream(nullptr, false);
    host.SetReportStream(nullptr);
    macApp.set(&host);
    const std::string exe = std::filesystem::path(argv[0]).parent_path().string() + "/";
    if (path.rfind("gen:", 0) == 0) {
        unsigned genes = 0, measures = 0;
        if (sscanf(path.c_str() + 4, "%ux%u", &genes, &measures) != 2 || !genes || !measures) {
            fprintf(stderr, "bad generated set %s\n", path.c_str());
            return 2;
        }
        const std::string out = (bench.dir / "generated.csv").string();
        generateprofiles(out, genes, measures, 40, 1.0, 8);
        if (!save.empty())
            std::filesystem::copy_file(out, save, std::filesystem::copy_options::overwrite_existing);
        path = out;
    } else {
        if (first)
            path = firstgenes(path, first, bench.dir);
        if (widen)
            path = widened(path, widen, bench.dir);
        if (!save.empty() && (first || widen))
            std::filesystem::copy_file(path, save, std::filesystem::copy_options::overwrite_existing);
    }
    std::ofstream(bench.dir / "bchipprm.txt")
        << "PARdisttype " << distance << "\n"
        << (gauss ? "PARgrptype Gaussian mixture\n" : "");

    std::vector<std::string> words{exe, popsize, "-r4242", "-s"};
    if (!threads.empty())
        words.push_back(threads);
    const auto t0 = clockt::now();
    const double c0 = cpuseconds();
    host.readdone = t0;
    if (!readclustering(words, path))
        return 1;
    const auto t1 = clockt::now();
    const double c1 = cpuseconds();
    nbrofkmeans = k;
    population& pop = *currentpopulation;
    const chipinstance& inst = *static_cast<chipinstance*>(currentinstance);
    const uint32_t genes = inst.NBROBJ, measures = nbrmeasures;
    if (openonly) {
        printf("%s: %u genes x %u experiments: open %.3f s, prepare %.3f s (processor seconds %.3f, threads %u), "
               "peak resident memory %.1f MB (the matrix as floats %.1f MB)\n  prepared tables' fingerprint "
               "%016llx\n",
               argv[1], genes, measures, seconds(t0, host.readdone), seconds(host.readdone, t1), c1 - c0,
               workthreads(), peakresidentmb(), double(genes) * measures * 4.0 / 1048576.0,
               static_cast<unsigned long long>(preparedfingerprint(genes, measures)));
        ga_cleanup();
        deleteapplication();
        return 0;
    }

    double reference = 0.0, restarttime = 0.0;
    if (restarts) {
        kmeanspp km{instwrkdata, genes, measures, k, {}, {}, {}};
        std::mt19937_64 rng(7);
        reference = 1e300;
        const auto r0 = clockt::now();
        for (unsigned r = 0; r < restarts; ++r)
            reference = std::min(reference, km.run(rng));
        restarttime = seconds(r0, clockt::now());
    }

    const auto i0 = clockt::now();
    const double ci0 = cpuseconds();
    nbrgetdist = 0;
    pop.initpopulation();
    const auto i1 = clockt::now();
    const double ci1 = cpuseconds();
    const double initlines = double(nbrgetdist.load()) / genes;
    nbrgetdist = 0;
    std::vector<double> times, cputimes;
    double reached = -1.0;
    if (restarts && bestcost(pop) <= reference * (1.0 + 1e-6))
        reached = seconds(i0, clockt::now());
    for (unsigned g = 0; restarts ? reached < 0.0 && seconds(i0, clockt::now()) < limit : g < generations; ++g) {
        const auto g0 = clockt::now();
        const double cg0 = cpuseconds();
        pop.onegeneration(1);
        times.push_back(seconds(g0, clockt::now()));
        cputimes.push_back(cpuseconds() - cg0);
        if (restarts && bestcost(pop) <= reference * (1.0 + 1e-6))
            reached = seconds(i0, clockt::now());
    }

    const size_t firstn = std::min<size_t>(times.size(), generations);
    const std::vector<double> head(times.begin(), times.begin() + firstn);
    printf("%s: %u genes x %u experiments, k = %u, population %u, %s, %s\n", argv[1], genes, measures, k,
           pop.popsize, gauss ? "Gaussian mixture" : "closest", distance.c_str());
    printf("  open %.3f s, prepare %.3f s, population initialisation %.3f s\n", seconds(t0, host.readdone),
           seconds(host.readdone, t1), seconds(i0, i1));
    printf("  generations 1-%zu: median %.3f s, worst %.3f s; best cost %.6f\n", firstn, median(head),
           head.empty() ? 0.0 : *std::max_element(head.begin(), head.end()), bestcost(pop));
    const std::vector<double> cpuhead(cputimes.begin(), cputimes.begin() + firstn);
    printf("  processor seconds: open and prepare %.3f, initialisation %.3f, generation median %.3f\n", c1 - c0,
           ci1 - ci0, median(cpuhead));
    printf("  distance lines (genes' distances to one mean): initialisation %.0f, generations %.0f\n", initlines,
           double(nbrgetdist.load()) / genes);
    printf("  threads %u, peak resident memory %.1f MB (the matrix as floats %.1f MB)\n", workthreads(),
           peakresidentmb(), double(genes) * measures * 4.0 / 1048576.0);
    if (restarts) {
        printf("  quality: best of %u k-means++ restarts %.6f in %.2f s (one thread); ", restarts, reference,
               restarttime);
        if (reached >= 0.0)
            printf("reached after %.2f s (%zu generations), %.3f of the restarts' time\n", reached, times.size(),
                   reached / restarttime);
        else
            printf("not reached in %.0f s (%zu generations, best %.6f)\n", limit, times.size(), bestcost(pop));
    }
    fflush(stdout);
    ga_cleanup();
    deleteapplication();
    return 0;
}
