// Two classifications of ten genes that the comparator tests share:
//   A: cell 0 = genes 0-4, cell 1 = genes 5-9;
//   B: cell 0 = {0, 1, 5, 6, 7, 8}, cell 1 = {2, 3, 4}, cell 2 = {9}, the outlier cell.
#pragma once

#include "treecompare/comparator.h"

inline void twocolumns(GraphComperator& p)
{
    const uint32_t a[10] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    const uint32_t b[10] = {0, 0, 1, 1, 1, 0, 0, 0, 0, 7};
    p.AddOneClassification(a, 99, 10, 0, "A", 1, -1, nullptr, 0.0, nullptr, nullptr);
    p.AddOneClassification(b, 7, 10, 0, "folder/B", 1, -1, nullptr, CLASSNOTEVALUATED, nullptr, nullptr);
}
