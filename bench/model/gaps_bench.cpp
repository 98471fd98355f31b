// Times a generation of the distance-criterion clustering on the bundled
// sample and on the same sample with 1 % of its cells blanked, all of them
// in 10 % of its genes (fixed seed), at k = 10:
//
//   gaps_bench [GENERATIONS [-tN|all [euclidean]]]
//
// (20 generations, all threads, the sample's own distance by default.)
// For each set: the seconds to initialise the population, the median
// generation, the best cost and a fingerprint of the best partition (the
// same partition gives the same fingerprint whatever the cluster numbers).
#include "bench/model/benchhost.h"
#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "model/distance/chipindi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clockt = benchclock;

// The sample with `share` of all its cells blanked, spread over a tenth of
// its genes drawn at random.
bool blank(const std::filesystem::path& from, const std::filesystem::path& to, double share)
{
    std::ifstream in(from);
    std::string header, line;
    if (!std::getline(in, header))
        return false;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        // The description is quoted and may hold commas: kept whole.
        std::string cell;
        std::getline(s, cell, ',');
        cells.push_back(cell);
        if (s.peek() == '"') {
            s.get();
            std::getline(s, cell, '"');
            cells.push_back('"' + cell + '"');
            s.get();
        } else {
            std::getline(s, cell, ',');
            cells.push_back(cell);
        }
        while (std::getline(s, cell, ','))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    if (rows.empty() || rows[0].size() < 3)
        return false;
    const size_t genes = rows.size(), measures = rows[0].size() - 2;
    std::mt19937 rng(82);
    std::vector<size_t> order(genes);
    for (size_t i = 0; i < genes; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    const size_t chosen = std::max<size_t>(1, genes / 10);
    const size_t cells = size_t(share * double(genes * measures) + 0.5);
    std::vector<size_t> pool;  // cells of the chosen genes, gene * measures + measure
    for (size_t i = 0; i < chosen; ++i)
        for (size_t j = 0; j < measures; ++j)
            pool.push_back(order[i] * measures + j);
    std::shuffle(pool.begin(), pool.end(), rng);
    for (size_t c = 0; c < std::min(cells, pool.size()); ++c)
        rows[pool[c] / measures][2 + pool[c] % measures].clear();
    std::ofstream out(to);
    out << header << '\n';
    for (const auto& r : rows) {
        for (size_t i = 0; i < r.size(); ++i)
            out << (i ? "," : "") << r[i];
        out << '\n';
    }
    printf("blanked %zu cells in %zu of %zu genes\n", std::min(cells, pool.size()), chosen, genes);
    return bool(out);
}

unsigned long long fingerprint(const chipindi& x)
{
    std::vector<uint32_t> label(size_t(x.groupslots) + 2, ~0u);
    uint32_t next = 0;
    unsigned long long h = 1469598103934665603ull;
    for (uint32_t o = 0; o < x.nbrobj; ++o) {
        uint32_t& l = label[std::min<uint32_t>(x.objgroup[o], x.groupslots + 1)];
        if (l == ~0u)
            l = next++;
        h = (h ^ l) * 1099511628211ull;
    }
    return h;
}

void run(const char* label, const std::string& path, const std::vector<std::string>& switches, const char* exe,
         int generations)
{
    std::vector<std::string> words = {exe, "-p16", "-r4242", "-s"};
    words.insert(words.end(), switches.begin(), switches.end());
    if (!readclustering(words, path))
        return;
    nbrofkmeans = 10;
    population* pop = currentpopulation;
    const auto t0 = clockt::now();
    pop->initpopulation();
    const double init = seconds(t0, clockt::now());
    std::vector<double> times;
    for (int g = 0; g < generations; ++g) {
        const auto t1 = clockt::now();
        pop->onegeneration(1);
        times.push_back(seconds(t1, clockt::now()));
    }
    std::sort(times.begin(), times.end());
    chipindi& best = *static_cast<chipindi*>(pop->bestcopy);
    best.eval(255);
    printf("%s: initialisation %.3f s, median generation %.4f s (of %d), best cost %.6f, partition %016llx\n", label,
           init, times[times.size() / 2], generations, static_cast<Dfitness*>(best.eval())->value, fingerprint(best));
    fflush(stdout);
    ga_cleanup();
}

} // namespace

int main(int argc, char** argv)
{
    const int generations = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    benchhost bench("kv-gaps-bench");
    std::vector<std::string> switches;
    if (argc > 2 && std::string(argv[2]) != "all")
        switches.push_back(argv[2]);
    if (argc > 3 && std::string(argv[3]) == "euclidean") {
        const std::filesystem::path parameters = bench.dir / "euclidean.txt";
        std::ofstream(parameters) << "PARdisttype Euclidean distance\n";
        switches.push_back("-f" + parameters.string());
    }
    const std::string exe = std::filesystem::path(argv[0]).parent_path().string() + "/";
    const std::filesystem::path sample = std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv";
    const std::filesystem::path blanked = bench.dir / "blanked.csv";
    if (!blank(sample, blanked, 0.01)) {
        fprintf(stderr, "cannot blank %s\n", sample.c_str());
        return 1;
    }
    run("complete", sample.string(), switches, exe.c_str(), generations);
    run("blanked ", blanked.string(), switches, exe.c_str(), generations);
    deleteapplication();
    return 0;
}
