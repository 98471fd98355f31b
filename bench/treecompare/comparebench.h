// What the comparator benchmarks share: nine deterministic classifications
// of the loaded genes into 128 clusters with outliers (the genes binned by
// their values in nine experiments, a missing value making an outlier).
#pragma once

#include "model/data/dataset.h"

#include <algorithm>
#include <cstdint>
#include <vector>

constexpr uint32_t kCompareClusters = 128;

// The genes binned into kCompareClusters equal parts by their value in
// experiment j; genes without a value there are the outliers (group
// kCompareClusters).
inline std::vector<uint32_t> binned(uint32_t genes, uint32_t j)
{
    std::vector<uint32_t> order;
    std::vector<uint32_t> groups(genes, kCompareClusters);
    for (uint32_t o = 0; o < genes; ++o)
        if (objdata[o]->data[j] != MISSINGVALUE)
            order.push_back(o);
    std::stable_sort(order.begin(), order.end(),
                     [j](uint32_t a, uint32_t b) { return objdata[a]->data[j] < objdata[b]->data[j]; });
    for (size_t r = 0; r < order.size(); ++r)
        groups[order[r]] = uint32_t(r * kCompareClusters / order.size());
    // Every tenth gene an outlier too, so that each classification has some.
    for (uint32_t o = 9; o < genes; o += 10)
        groups[o] = kCompareClusters;
    return groups;
}

// The nine classifications, of experiments 0, 5, 10... (modulo the count).
inline std::vector<std::vector<uint32_t>> nineclassifications(uint32_t genes)
{
    std::vector<std::vector<uint32_t>> classes;
    for (uint32_t k = 0; k < 9; ++k)
        classes.push_back(binned(genes, (k * 5) % nbrmeasures));
    return classes;
}
