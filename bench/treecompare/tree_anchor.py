#!/usr/bin/env python3
"""The anchor of the experiment-tree benchmark: scipy's median linkage on the
benchmark's matrix, and how many of its merges the tree's merges equal.

    tree_anchor.py CASE MATRIX LEAVES GENES MERGES

MATRIX holds LEAVES x GENES 32-bit floats (leaf after leaf), MERGES the
tree's merges, one "lower-id higher-id distance" line each. Prints
"anchor CASE: <best of 5 seconds> s, merges equal <equal>/<count>".
"""
import sys
import time

try:
    import numpy as np
    from scipy.cluster.hierarchy import linkage
except ImportError:
    print("anchor: numpy and scipy are not available to " + sys.executable, file=sys.stderr)
    sys.exit(2)


def main():
    case, path, leaves, genes, ours = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    x = np.fromfile(path, dtype=np.float32).reshape(leaves, genes).astype(np.float64)
    best = None
    for _ in range(5):
        start = time.perf_counter()
        z = linkage(x, method="median", metric="euclidean")
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    theirs = [(int(min(a, b)), int(max(a, b))) for a, b, _, _ in z]
    mine = []
    with open(ours) as f:
        for line in f:
            a, b, _ = line.split()
            mine.append((int(a), int(b)))
    equal = sum(1 for m, t in zip(mine, theirs) if m == t)
    print("anchor %s: %.4f s, merges equal %u/%u" % (case, best, equal, len(theirs)))


if __name__ == "__main__":
    main()
