// Experiment trees for the tests: a pane filled with given leaf profiles,
// the merges of the merger, and the merge loop written plainly: every pair
// of roots measured again at each merge, in identity order, the last
// closest pair winning.
#pragma once

#include "support/testhost.h"
#include "treecompare/exptree.h"
#include "treecompare/exptreedialogs.h"
#include "treecompare/exptreemerge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

constexpr float MISS = TREEMISSING;
using profiles = std::vector<std::vector<float>>;

struct treemerge {
    int32_t first, second;
    float distance;
    bool operator==(const treemerge& o) const
    {
        return first == o.first && second == o.second && distance == o.distance;
    }
};
inline std::ostream& operator<<(std::ostream& os, const treemerge& m)
{
    return os << "(" << m.first << ", " << m.second << ", " << m.distance << ")";
}

inline std::vector<treemerge> plainmerges(profiles p, uint8_t measure)
{
    const uint32_t genes = uint32_t(p[0].size());
    std::vector<char> root(p.size(), 1);
    size_t roots = p.size();
    std::vector<treemerge> out;
    while (roots > 1) {
        float best = MISS;
        int32_t bi = -1, bj = -1;
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = i + 1; root[i] && j < p.size(); ++j) {
                if (!root[j])
                    continue;
                const float d = treedistance(p[i].data(), p[j].data(), genes, measure);
                if (d <= best)
                    best = d, bi = int32_t(i), bj = int32_t(j);
            }
        if (bi < 0)
            break;
        std::vector<float> merged(genes);
        for (uint32_t g = 0; g < genes; ++g)
            merged[g] = treemergedvalue(p[size_t(bi)][g], p[size_t(bj)][g]);
        root[size_t(bi)] = root[size_t(bj)] = 0;
        root.push_back(1);
        p.push_back(merged);
        --roots;
        out.push_back({bi, bj, best});
    }
    return out;
}

inline std::vector<treemerge> mergermerges(const profiles& p, uint8_t measure)
{
    std::vector<const float*> rows;
    std::vector<int32_t> ids;
    for (size_t i = 0; i < p.size(); ++i) {
        rows.push_back(p[i].data());
        ids.push_back(int32_t(i));
    }
    treemerger m;
    EXPECT_TRUE(m.start(rows.data(), ids.data(), uint32_t(p.size()), uint32_t(p[0].size()), measure,
                        int32_t(p.size())));
    EXPECT_TRUE(m.fill([] { return true; }));
    std::vector<treemerge> out;
    std::vector<std::vector<float>> made(p.size(), std::vector<float>(p[0].size()));
    treemerge x{};
    while (out.size() < made.size() && m.next(x.first, x.second, x.distance, made[out.size()].data()))
        out.push_back(x);
    return out;
}

// Random profiles: values from a few levels (ties) or continuous, some missing.
inline profiles randomprofiles(uint32_t leaves, uint32_t genes, unsigned seed, int levels, double missing)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    profiles p(leaves, std::vector<float>(genes));
    for (auto& row : p)
        for (float& v : row) {
            if (unit(rng) < missing)
                v = MISS;
            else if (levels > 0)
                v = float(int(unit(rng) * float(levels)));
            else
                v = unit(rng) * 4.0f - 2.0f;
        }
    return p;
}

// The leaves of a pane (named "L0", "L1"... unless names are given), as a builder fills them.
inline void setleaves(ExpTreeWindow& pane, const profiles& p, const std::vector<std::string>& names = {})
{
    pane.DesallocateTree();
    pane.L = int32_t(p.size());
    pane.G = p.empty() ? 0 : int32_t(p[0].size());
    pane.N = 0;
    pane.capacity = 2 * pane.L;
    ASSERT_TRUE(pane.AllocateTree());
    for (int32_t k = 0; k < pane.L; ++k) {
        ExpTreeNode& n = *pane.nodes[size_t(k)];
        n.profile = p[size_t(k)];
        n.leaf = 1;
        n.identity = k;
        n.name = k < int32_t(names.size()) ? names[size_t(k)] : "L" + std::to_string(k);
    }
    pane.N = pane.L;
}

// The identities of the leaves in display order.
inline std::vector<int32_t> leaforder(const ExpTreeWindow& pane)
{
    std::vector<int32_t> order;
    for (int32_t k = 0; k < pane.L; ++k)
        order.push_back(pane.nodes[size_t(k)]->identity);
    return order;
}
