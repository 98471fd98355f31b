// What the tree benchmarks share: the genes of a data set as read, and
// their experiments as leaves.
#pragma once

#include "engine/clocale.h"
#include "treecompare/exptreemerge.h"

#include <fstream>
#include <string>
#include <vector>

using rows = std::vector<std::vector<float>>;

// The genes of a data set as read (one row of values per gene), at most `limit`.
inline bool readgenes(const std::string& path, rows& genes, size_t limit = 0)
{
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return false;
    while (std::getline(in, line) && (limit == 0 || genes.size() < limit)) {
        std::vector<float> values;
        bool quoted = false;
        size_t cell = 0, start = 0;
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] == '"')
                quoted = !quoted;
            if (i < line.size() && (line[i] != ',' || quoted))
                continue;
            if (cell >= 2) {
                const std::string text = line.substr(start, i - start);
                values.push_back(text.empty() ? TREEMISSING : c_strtof(text.c_str(), nullptr));
            }
            ++cell;
            start = i + 1;
        }
        genes.push_back(std::move(values));
    }
    return !genes.empty();
}

inline rows transpose(const rows& genes)
{
    rows experiments(genes[0].size(), std::vector<float>(genes.size()));
    for (size_t g = 0; g < genes.size(); ++g)
        for (size_t e = 0; e < experiments.size(); ++e)
            experiments[e][g] = genes[g][e];
    return experiments;
}

