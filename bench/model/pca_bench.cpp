// Times the principal components of a prepared data set (the covariance
// matrix, m^2 x n products, then the decomposition and every gene's
// coordinates) and the whole preparation, on the bundled sample and on
// generated sets of 20,000 genes x 100 experiments and 5,000 x 400.
#include "bench/model/benchhost.h"
#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "model/data/dataset.h"
#include "model/instance/chipinstance.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using clockt = benchclock;

// Profiles made of a few hidden factors plus noise, so that the leading axes
// carry most of the variance; one value in 500 is missing.
void writefactors(const std::filesystem::path& path, unsigned genes, unsigned measures)
{
    const unsigned factors = 6;
    std::mt19937 rng(77);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<std::vector<double>> load(factors, std::vector<double>(measures));
    for (auto& f : load)
        for (double& v : f)
            v = normal(rng);
    std::string header = "ID,Description";
    for (unsigned j = 1; j <= measures; ++j)
        header += ",E" + std::to_string(j);
    FILE* f = fopen(path.c_str(), "wb");
    fprintf(f, "%s\n", header.c_str());
    for (unsigned i = 0; i < genes; ++i) {
        double score[factors];
        for (double& s : score)
            s = normal(rng);
        fprintf(f, "G%u,gene %u", i, i);
        for (unsigned j = 0; j < measures; ++j) {
            if (rng() % 500 == 0) {
                fputc(',', f);
                continue;
            }
            double v = 0.3 * normal(rng);
            for (unsigned k = 0; k < factors; ++k)
                v += score[k] * load[k][j] / (k + 1);
            fprintf(f, ",%.5f", v);
        }
        fputc('\n', f);
    }
    fclose(f);
}

void run(const char* label, const std::string& path, const char* exe)
{
    const auto t0 = clockt::now();
    if (!readclustering({exe, "-p4", "-r1", "-s"}, path))
        return;
    const auto t1 = clockt::now();
    chipinstance& inst = *static_cast<chipinstance*>(currentinstance);
    const int repeats = 5;
    double pca = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto a = clockt::now();
        inst.calculatePCA(nullptr);
        pca = std::min(pca, seconds(a, clockt::now()));
    }
    double prepare = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto a = clockt::now();
        inst.prepareinstance(currentpopulation, 2);
        prepare = std::min(prepare, seconds(a, clockt::now()));
    }
    printf("%s: %u genes x %u experiments\n", label, inst.NBROBJ, nbrmeasures);
    printf("  read and prepare %.3f s; principal components %.4f s (best of %d); preparation %.4f s\n",
           seconds(t0, t1), pca, repeats, prepare);
    fflush(stdout);
    ga_cleanup();
}

} // namespace

int main(int, char** argv)
{
    benchhost bench("kv-pca-bench");
    const std::string exe = std::filesystem::path(argv[0]).parent_path().string() + "/";
    run("Bundled sample", (std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv").string(),
        exe.c_str());
    const std::filesystem::path wide = bench.dir / "wide.csv", deep = bench.dir / "deep.csv";
    writefactors(deep, 20000, 100);
    run("Generated set", deep.string(), exe.c_str());
    writefactors(wide, 5000, 400);
    run("Generated set", wide.string(), exe.c_str());
    deleteapplication();
    return 0;
}
