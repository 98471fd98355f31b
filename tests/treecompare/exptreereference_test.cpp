// The tree of the sample's 38 experiments over its first 500 genes against
// independent computations: scipy's median linkage for the Euclidean tree
// (merges kept in golub-median-merges.txt, made by golub_median_merges.py),
// and a double-precision loop for the correlations.
#include "engine/clocale.h"
#include "exptreefixture.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// The cells of one line of comma-separated text with quoted texts.
std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"')
                out.back() += '"', ++i;
            else
                quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// One profile per experiment, values as read.
profiles sample500()
{
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv");
    std::string line;
    std::getline(in, line);
    profiles p(38);
    for (int g = 0; g < 500 && std::getline(in, line); ++g) {
        const std::vector<std::string> c = cells(line);
        for (size_t k = 0; k < 38; ++k)
            p[k].push_back(c_strtof(c.at(k + 2).c_str(), nullptr));
    }
    return p;
}

TEST(TreeReference, EuclideanTreeIsScipysMedianLinkage)
{
    const profiles p = sample500();
    ASSERT_EQ(p[37].size(), 500u);
    ScopedTestHost host;
    ExpTreeWindow pane(5);
    setleaves(pane, p);
    pane.distancemeasure = TREEEUCLIDEAN;
    pane.ComputeTree(0);
    ASSERT_EQ(pane.N, 75);
    std::ifstream expected(std::string(KV_SOURCE_DIR) + "/tests/treecompare/golub-median-merges.txt");
    double worst = 0.0;
    for (int m = 0; m < 37; ++m) {
        int a = 0, b = 0;
        double d = 0.0;
        ASSERT_TRUE(expected >> a >> b >> d) << m;
        // Internal nodes keep the order they were made in.
        const ExpTreeNode& n = *pane.nodes[size_t(38 + m)];
        ASSERT_EQ(n.identity, 38 + m);
        const int x = n.children[0]->identity, y = n.children[1]->identity;
        EXPECT_EQ(std::min(x, y), a) << "merge " << m;
        EXPECT_EQ(std::max(x, y), b) << "merge " << m;
        // scipy's distance is over all genes, the tree's a mean over them.
        const double ours = double(n.height) - double(std::max(n.children[0]->height, n.children[1]->height));
        const double theirs = d / std::sqrt(500.0);
        worst = std::max(worst, std::fabs(ours - theirs) / theirs);
    }
    EXPECT_LT(worst, 1e-5);
}

// The merges of the plain loop with every value and sum in double precision.
std::vector<std::pair<int, int>> doublemerges(const profiles& leaves)
{
    std::vector<std::vector<double>> p;
    for (const auto& row : leaves)
        p.emplace_back(row.begin(), row.end());
    const size_t genes = p[0].size();
    const auto distance = [&](const std::vector<double>& a, const std::vector<double>& b) {
        double ma = 0, mb = 0;
        for (size_t g = 0; g < genes; ++g)
            ma += a[g], mb += b[g];
        ma /= double(genes), mb /= double(genes);
        double c = 0, va = 0, vb = 0;
        for (size_t g = 0; g < genes; ++g) {
            c += (a[g] - ma) * (b[g] - mb);
            va += (a[g] - ma) * (a[g] - ma);
            vb += (b[g] - mb) * (b[g] - mb);
        }
        return 1.0 - c / std::sqrt(va * vb);
    };
    std::vector<char> root(p.size(), 1);
    std::vector<std::pair<int, int>> out;
    for (size_t roots = p.size(); roots > 1; --roots) {
        double best = 1e300;
        int bi = -1, bj = -1;
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = i + 1; root[i] && j < p.size(); ++j)
                if (root[j]) {
                    const double d = distance(p[i], p[j]);
                    if (d <= best)
                        best = d, bi = int(i), bj = int(j);
                }
        std::vector<double> merged(genes);
        for (size_t g = 0; g < genes; ++g)
            merged[g] = (p[size_t(bi)][g] + p[size_t(bj)][g]) / 2.0;
        root[size_t(bi)] = root[size_t(bj)] = 0;
        root.push_back(1);
        p.push_back(merged);
        out.emplace_back(bi, bj);
    }
    return out;
}

TEST(TreeReference, CorrelationTreesAreThoseOfADoublePrecisionLoop)
{
    const profiles p = sample500();
    const std::vector<std::pair<int, int>> expected = doublemerges(p);
    for (uint8_t measure : {TREEPEARSON, TREECORRELATION}) {
        std::vector<std::pair<int, int>> merges;
        for (const treemerge& m : mergermerges(p, measure))
            merges.emplace_back(m.first, m.second);
        EXPECT_EQ(merges, expected) << "measure " << int(measure);
    }
}

} // namespace
