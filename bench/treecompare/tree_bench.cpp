// Times the experiment tree's computation (merges and layout, one thread,
// best of 5) on the real bladder set, values as read: its 57 experiments over
// every gene under the Euclidean distance and under Pearson, and its first
// 2,000 genes as leaves (as the tree of every gene of a clustering builds
// them). For each Euclidean matrix, bench/treecompare/tree_anchor.py times
// scipy's median linkage on the same values and counts the merges both find.
//
//   tree_bench [bladder.csv]     (default ../shared/data/bladder-batch.csv)
//   tree_bench --merges FILE     the merges of the sample's 38 experiments
//                                over its first 500 genes, Euclidean
#include "bench/model/benchhost.h"
#include "engine/clocale.h"
#include "treebench.h"
#include "treecompare/exptree.h"

#include "support/anchorpython.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct merge {
    int32_t first, second;
    float distance;
};

std::vector<merge> merges(const rows& leaves, uint8_t measure)
{
    std::vector<const float*> p;
    std::vector<int32_t> ids;
    for (size_t k = 0; k < leaves.size(); ++k) {
        p.push_back(leaves[k].data());
        ids.push_back(int32_t(k));
    }
    treemerger m;
    std::vector<merge> out;
    if (!m.start(p.data(), ids.data(), uint32_t(p.size()), uint32_t(leaves[0].size()), measure, int32_t(p.size())) ||
        !m.fill([] { return true; }))
        return out;
    rows made(leaves.size(), std::vector<float>(leaves[0].size()));
    merge x{};
    while (out.size() < made.size() && m.next(x.first, x.second, x.distance, made[out.size()].data()))
        out.push_back(x);
    return out;
}

bool writemerges(const std::string& path, const std::vector<merge>& list)
{
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return false;
    for (const merge& m : list)
        fprintf(f, "%d %d %.6f\n", m.first, m.second, double(m.distance));
    return fclose(f) == 0;
}

// The pane's computation of the tree of these leaves, best of 5, in seconds.
double timetree(const rows& leaves, uint8_t measure)
{
    ExpTreeWindow pane(5);
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        pane.DesallocateTree();
        pane.L = int32_t(leaves.size());
        pane.G = int32_t(leaves[0].size());
        pane.capacity = 2 * pane.L;
        pane.AllocateTree();
        for (int32_t k = 0; k < pane.L; ++k) {
            ExpTreeNode& n = *pane.nodes[size_t(k)];
            n.profile = leaves[size_t(k)];
            n.leaf = 1;
            n.identity = k;
        }
        pane.N = pane.L;
        pane.distancemeasure = measure;
        const auto t0 = benchclock::now();
        pane.ComputeTree(0);
        best = std::min(best, seconds(t0, benchclock::now()));
        if (pane.N != 2 * pane.L - 1) {
            fprintf(stderr, "the tree was not computed\n");
            return -1.0;
        }
    }
    return best;
}

// scipy's time on the same matrix, and the merges it shares with the tree's.
void anchor(const benchhost& b, const char* name, const rows& leaves)
{
    const std::string matrix = (b.dir / (std::string(name) + ".f32")).string();
    const std::string ours = (b.dir / (std::string(name) + ".merges")).string();
    FILE* f = fopen(matrix.c_str(), "wb");
    if (!f)
        return;
    for (const auto& row : leaves)
        fwrite(row.data(), sizeof(float), row.size(), f);
    fclose(f);
    if (!writemerges(ours, merges(leaves, TREEEUCLIDEAN)))
        return;
    runanchor(name, "numpy, scipy",
              "'" KV_SOURCE_DIR "/bench/treecompare/tree_anchor.py' '" + std::string(name) + "' '" + matrix + "' " +
                  std::to_string(leaves.size()) + " " + std::to_string(leaves[0].size()) + " '" + ours + "'");
}

} // namespace

int main(int argc, char** argv)
{
    benchhost b("tree_bench");
    if (argc > 2 && strcmp(argv[1], "--merges") == 0) {
        rows genes;
        if (!readgenes(KV_SOURCE_DIR "/data/golub-leukemia.csv", genes, 500)) {
            fprintf(stderr, "cannot read the sample\n");
            return 1;
        }
        return writemerges(argv[2], merges(transpose(genes), TREEEUCLIDEAN)) ? 0 : 1;
    }
    const std::string path = argc > 1 ? argv[1] : std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    rows genes;
    if (!readgenes(path, genes)) {
        printf("(%s not found: pass the bladder set's path to time it)\n", path.c_str());
        return 0;
    }
    printf("vector kernels: %s\n", treemerger::vectorised() ? "yes" : "no");
    const rows experiments = transpose(genes);
    const unsigned e = unsigned(experiments.size()), g = unsigned(genes.size());
    printf("tree experiments euclidean: %u leaves x %u genes: %.4f s\n", e, g, timetree(experiments, TREEEUCLIDEAN));
    anchor(b, "experiments", experiments);
    printf("tree experiments pearson: %u leaves x %u genes: %.4f s\n", e, g, timetree(experiments, TREEPEARSON));
    const rows first(genes.begin(), genes.begin() + std::min<size_t>(2000, genes.size()));
    printf("tree genes euclidean: %u leaves x %u genes: %.4f s\n", unsigned(first.size()), e,
           timetree(first, TREEEUCLIDEAN));
    anchor(b, "genes", first);
    return 0;
}
