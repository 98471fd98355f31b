// The dataset merger on bladder-sized files:
//   merge_bench [bladder.csv]
// writes five files from the data set (default ../shared/data/bladder-batch.csv),
// each with its genes shuffled (seeds 0 to 4) and one gene in 40 left out,
// merges them on one core, prints the time of each step (best of three),
// then runs merge_anchor.py, a plain Python join, on the same files.
#include "datasets/datasetfile.h"
#include "datasets/datasetmerge.h"
#include "engine/headless.h"

#include "support/anchorpython.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Cuts the source into lines once, then writes five files that share the header but differ in gene
// order and in the genes left out. A source without a header and at least one gene line gives an
// empty list, which main takes as a failed read.
std::vector<std::string> writefiles(const std::string& source, const std::string& dir)
{
    std::ifstream in(source, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::vector<std::string> paths;
    if (lines.size() < 2)
        return paths;
    for (unsigned seed = 0; seed < 5; ++seed) {
        std::vector<size_t> order;
        for (size_t g = 1; g < lines.size(); ++g)
            if ((g + seed) % 40 != 0)
                order.push_back(g);
        // The fixed seed gives the same order on every run with the same standard library, so
        // timings stay comparable.
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        const std::string path = dir + "/set" + std::to_string(seed) + ".csv";
        std::ofstream out(path, std::ios::binary);
        out << lines[0] << '\n';
        for (size_t g : order)
            out << lines[g] << '\n';
        paths.push_back(path);
    }
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    HeadlessHost host;
    host.SetLogStream(nullptr, false);
    const std::string source = argc > 1 ? argv[1] : std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    std::string dir = (std::filesystem::temp_directory_path() / "kv-merge-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here dir holds the real folder name.
    if (!mkdtemp(dir.data())) {
        fprintf(stderr, "merge_bench: no scratch folder\n");
        return 1;
    }
    const std::vector<std::string> paths = writefiles(source, dir);
    if (paths.size() != 5) {
        fprintf(stderr, "merge_bench: cannot read %s\n", source.c_str());
        return 1;
    }
    double best = 1e9, bread = 0, bsort = 0, bmerge = 0;
    int genes = 0, experiments = 0;
    for (int rep = 0; rep < 3; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        // Built anew in each repetition, so every round times a full read and sorts freshly read
        // lines. The readers own the objects; raw only borrows them, in the same order as names.
        std::vector<std::unique_ptr<DatasetInterpreter>> readers;
        std::vector<DatasetInterpreter*> raw;
        std::vector<std::string> names;
        for (size_t k = 0; k < paths.size(); ++k) {
            readers.push_back(std::make_unique<DatasetInterpreter>());
            if (readers.back()->FillFromPath(paths[k].c_str(), int(k)) != 0)
                return 1;
            raw.push_back(readers.back().get());
            names.push_back(std::filesystem::path(paths[k]).filename().string());
        }
        const double read = since(t0);
        const auto t1 = std::chrono::steady_clock::now();
        for (DatasetInterpreter* r : raw)
            SortGeneLines(*r);
        const double sort = since(t1);
        const auto t2 = std::chrono::steady_clock::now();
        BHString out;
        MergeDatasetTexts(raw, names, &out);
        const double merge = since(t2);
        const double total = since(t0);
        // The three parts are kept from the round with the best total, not as separate minima, so
        // they add up to about that total.
        if (total < best) {
            best = total, bread = read, bsort = sort, bmerge = merge;
            // Newlines less the header's: a header and three genes, each line ended, count 4 and
            // give 3.
            genes = int(std::count(out.getText(), out.getText() + out.length(), '\n')) - 1;
            experiments = 0;
            // Two header cells per file are not experiments: ID, Description, a gives 3 - 2 = 1.
            for (DatasetInterpreter* r : raw)
                experiments += r->nbrheadercells - 2;
            // Written after the clock was read, so it costs the figures nothing; the anchor gets
            // this file as its last argument.
            std::ofstream(dir + "/merged.csv", std::ios::binary).write(out.getText(), out.length());
        }
    }
    printf("5 files: %d genes x %d experiments in %.3f s (read %.3f, sort %.3f, merge %.3f)\n", genes, experiments,
           best, bread, bsort, bmerge);
    // Sends the buffered figures out before the anchor prints its own.
    fflush(stdout);
    std::string args = "'" + std::string(KV_SOURCE_DIR) + "/bench/datasets/merge_anchor.py'";
    for (const std::string& p : paths)
        args += " '" + p + "'";
    args += " '" + dir + "/merged.csv'";
    const bool ran = runanchor("merge", "", args);
    // Only now, since the anchor is given the files in this folder.
    std::filesystem::remove_all(dir);
    return ran ? 0 : 1;
}
