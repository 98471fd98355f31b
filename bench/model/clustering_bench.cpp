// Times the distance-criterion clustering on the bundled sample (k = 10)
// and on a generated 20,000 genes x 100 experiments set (k = 20): one k-means
// run, one generation of the genetic algorithm, the best cost after 100
// generations, and the best cost and total time of 100 k-means restarts
// from random seeds on the same data.
#include "bench/model/benchhost.h"
#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/rvrandom.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using clockt = benchclock;

double costof(chipindi& x)
{
    x.eval(255);
    return static_cast<Dfitness*>(x.eval())->value;
}

void run(const char* label, const std::string& path, uint32_t k, const char* exe, int generations)
{
    if (!readclustering({exe, "-p16", "-r4242", "-s"}, path))
        return;
    nbrofkmeans = k;
    population* pop = currentpopulation;
    const chipinstance& inst = *static_cast<chipinstance*>(currentinstance);

    // 100 k-means restarts from random seeds.
    chipindi& x = *static_cast<chipindi*>(pop->indis[0]);
    pop->bindtomaster(&x);
    x.seed = &ThreadSeedArray[0];
    double kmtime = 0.0, kmbest = 1e300;
    for (uint32_t r = 0; r < 100; ++r) {
        ThreadSeedArray[0] = 7919u * (r + 1);
        x.resetindi();
        const auto t0 = clockt::now();
        x.dokmeans(k, 0, 0, 0, 0, 0, 0, 0);
        kmtime += seconds(t0, clockt::now());
        kmbest = std::min(kmbest, costof(x));
    }

    // The genetic algorithm.
    const auto t0 = clockt::now();
    pop->initpopulation();
    const auto t1 = clockt::now();
    const double initcost = costof(*static_cast<chipindi*>(pop->bestcopy));
    for (int g = 0; g < generations; ++g)
        pop->onegeneration(1);
    const auto t2 = clockt::now();
    const double gacost = costof(*static_cast<chipindi*>(pop->bestcopy));
    const double gatime = seconds(t0, t2);

    printf("%s: %u genes x %u experiments, k = %u, population %u\n", label, inst.NBROBJ, nbrmeasures, k,
           pop->popsize);
    printf("  k-means:   %.4f s per dokmeans run; 100 restarts %.2f s, best cost %.6f\n", kmtime / 100, kmtime, kmbest);
    printf("  GA:        initialisation %.2f s (best %.6f), %.3f s per generation; after %d generations "
           "%.2f s, best cost %.6f\n",
           seconds(t0, t1), initcost, seconds(t1, t2) / generations, generations, gatime, gacost);
    printf("  ratios:    GA cost / best restart cost %.4f (%s), GA time / restarts time %.1f\n", gacost / kmbest,
           gacost < kmbest ? "lower" : "not lower", gatime / kmtime);
    fflush(stdout);
    ga_cleanup();
}

} // namespace

// Arguments (for profiling): the number of generations (100) and which set
// to run, "sample" or "generated" (both).
int main(int argc, char** argv)
{
    const int generations = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const std::string only = argc > 2 ? argv[2] : "";
    benchhost bench("kv-clustering-bench");
    const std::filesystem::path& dir = bench.dir;
    const std::string exe = std::filesystem::path(argv[0]).parent_path().string() + "/";

    const std::filesystem::path sample =
        std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv";
    if (only != "generated")
        run("Bundled sample", sample.string(), 10, exe.c_str(), generations);
    if (only != "sample") {
        const std::filesystem::path generated = dir / "generated.csv";
        // Around 40 centres of different spreads, so that k = 20 has many
        // local optima.
        generateprofiles(generated, 20000, 100, 40, 1.0, 8);
        run("Generated set", generated.string(), 20, exe.c_str(), generations);
    }

    deleteapplication();
    return 0;
}
