// Times the Gaussian-mixture clustering (fast variant, k = 10) on the
// bundled sample and on a generated 20,000 genes x 50 experiments set: one
// density pass (every cluster's line of ln densities filled anew, weights
// updated), one whole fitting from random seeds with its number of passes,
// one standard (EM) fitting from the fast fitting's partition, one
// generation of the genetic algorithm, and the best log-likelihood after the
// generations.
#include "bench/model/benchhost.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/rvrandom.h"
#include "model/instance/chipinstance.h"
#include "model/mixture/ks2indi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using clockt = benchclock;

// The pass count of the last fitting and the E-steps of the last standard
// fitting, from their work lines; the log-likelihood of its last E-step.
unsigned lastpasses = 0, laststeps = 0;
double lastemloglik = 0.0;
void workline(const char* text)
{
    unsigned n = 0;
    if (sscanf(text, "EM %u", &n) == 1)
        laststeps = n;
    else if (sscanf(text, "KMG %u", &n) == 1)
        lastpasses = n + 1;
    else if (sscanf(text, "LooplimitG%u", &n) == 1)
        lastpasses = n;
}

double value(ks2indi& x)
{
    x.eval(255);
    return static_cast<Dfitness*>(x.eval())->value;
}

void run(const char* label, const std::string& path, const std::filesystem::path& config, const char* distance,
         uint32_t k, const char* exe, int generations)
{
    std::ofstream(config / "bchipprm.txt") << "PARdisttype " << distance << "\nPARgrptype Gaussian mixture\n";
    std::vector<std::string> words{exe, "-p16", "-r4242", "-s"};
    const auto t0 = clockt::now();
    if (!readclustering(words, path))
        return;
    const double readtime = seconds(t0, clockt::now());
    nbrofkmeans = k;
    population* pop = currentpopulation;
    const chipinstance& inst = *static_cast<chipinstance*>(currentinstance);

    // Whole fittings from random seeds, then single passes on the result.
    ks2indi& x = *static_cast<ks2indi*>(pop->indis[0]);
    pop->bindtomaster(&x);
    x.seed = &ThreadSeedArray[0];
    const int fits = 5;
    double fittime = 0.0, bestfit = -1e300;
    unsigned passes = 0;
    for (int r = 0; r < fits; ++r) {
        ThreadSeedArray[0] = 7919u * (r + 1);
        x.resetindi();
        const auto a = clockt::now();
        x.dokmeans(k, 0, 0, 0, 0, 0, 0, 0);
        fittime += seconds(a, clockt::now());
        passes += lastpasses;
        bestfit = std::max(bestfit, value(x));
    }
    const int singles = 20;
    const auto a = clockt::now();
    for (int r = 0; r < singles; ++r) {
        x.inkmeans = 1;
        x.dokmeans(x.nbrgroups, 0, 0, 0, 0, 0, 1, 0);
        x.inkmeans = 0;
    }
    const double passtime = seconds(a, clockt::now()) / singles;

    // The standard fitting (diagonal EM) from the fast fitting's partition.
    struct LastStep : EMStepWatch {
        void step(ks2indi&, unsigned, double l) override { lastemloglik = l; }
    } watch;
    setemstepwatch(&watch);
    x.gmixfast = 0;
    const auto e0 = clockt::now();
    x.EM(2, false);
    const double emtime = seconds(e0, clockt::now());
    x.gmixfast = 1;
    setemstepwatch(nullptr);
    x.resetindi();

    const auto g0 = clockt::now();
    pop->initpopulation();
    const auto g1 = clockt::now();
    const double initvalue = value(*static_cast<ks2indi*>(pop->bestcopy));
    for (int g = 0; g < generations; ++g)
        pop->onegeneration(1);
    const auto g2 = clockt::now();
    const double gavalue = value(*static_cast<ks2indi*>(pop->bestcopy));

    printf("%s (%s): %u genes x %u experiments, k = %u, population %u; read and prepared in %.2f s\n", label,
           distance, inst.NBROBJ, nbrmeasures, k, pop->popsize, readtime);
    printf("  density pass:  %.4f s (every line filled anew, weights updated)\n", passtime);
    printf("  fitting:       %.3f s per fitting from random seeds (%.1f passes), best log-likelihood %.4f\n",
           fittime / fits, double(passes) / fits, bestfit);
    printf("  standard EM:   %.3f s (%u E-steps, %.4f s each), log-likelihood %.4f\n", emtime, laststeps,
           laststeps ? emtime / laststeps : 0.0, lastemloglik);
    printf("  GA:            initialisation %.2f s (best %.4f), %.3f s per generation; after %d generations "
           "best log-likelihood %.4f\n",
           seconds(g0, g1), initvalue, seconds(g1, g2) / generations, generations, gavalue);
    fflush(stdout);
    ga_cleanup();
}

} // namespace

// Arguments: the number of generations (20) and which set to run, "sample"
// or "generated" (both).
int main(int argc, char** argv)
{
    const int generations = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const std::string only = argc > 2 ? argv[2] : "";
    benchhost bench("kv-gauss-bench");
    wrkwrites = workline;
    setmonitoravailable(1);
    const std::filesystem::path& dir = bench.dir;
    const std::string exe = std::filesystem::path(argv[0]).parent_path().string() + "/";

    const std::filesystem::path sample = std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv";
    if (only != "generated") {
        run("Bundled sample", sample.string(), dir, "Pearson Coefficient", 10, exe.c_str(), generations);
        run("Bundled sample", sample.string(), dir, "Euclidean distance", argc > 3 ? atoi(argv[3]) : 10, exe.c_str(), generations);
    }
    if (only != "sample") {
        const std::filesystem::path generated = dir / "generated.csv";
        generateprofiles(generated, 20000, 50, 25, 2.0, 6);
        run("Generated set", generated.string(), dir, "Pearson Coefficient", 10, exe.c_str(), generations);
        run("Generated set", generated.string(), dir, "Euclidean distance", 10, exe.c_str(), generations);
    }
    deleteapplication();
    return 0;
}
