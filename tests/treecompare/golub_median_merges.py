#!/usr/bin/env python3
"""Writes the expected merges of the experiment-tree test on the sample data.

The 38 experiments of the first 500 genes of data/golub-leukemia.csv (values
as read, as 32-bit floats), median linkage under the Euclidean distance, as
scipy computes it: one line per merge, "lower-id higher-id distance", leaf k
being id k and merge m making id 38 + m.

    python3 tests/treecompare/golub_median_merges.py data/golub-leukemia.csv \
        > tests/treecompare/golub-median-merges.txt

Needs numpy and scipy (Debian: python3-scipy).
"""
import csv
import sys

import numpy as np
from scipy.cluster.hierarchy import linkage


def main():
    rows = []
    with open(sys.argv[1], newline="") as f:
        reader = csv.reader(f)
        next(reader)
        for line in reader:
            if len(rows) == 500:
                break
            rows.append([float(v) for v in line[2:]])
    x = np.array(rows, dtype=np.float32).astype(np.float64).T
    z = linkage(x, method="median", metric="euclidean")
    for a, b, d, _ in z:
        print("%d %d %.9g" % (min(a, b), max(a, b), d))


if __name__ == "__main__":
    main()
