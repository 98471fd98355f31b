#!/usr/bin/env python3
"""The anchor of the classification benchmark: a plain Python loop that reads
a classification file, splits each line at its tabs and looks the gene ID up
in a dict of the data set's IDs, the least a reader of that file has to do.

    ksc_anchor.py FILE.ksc IDS

IDS holds the data set's gene IDs, one a line. Prints the best of five
seconds."""
import sys
import time


def main():
    with open(sys.argv[2], encoding="latin-1") as f:
        ids = {name: i for i, name in enumerate(f.read().split("\n")) if name}
    best = None
    for _ in range(5):
        start = time.perf_counter()
        with open(sys.argv[1], encoding="latin-1") as f:
            lines = f.read().split("\n")
        groups = {}
        for line in lines:
            fields = line.split("\t")
            if len(fields) > 1:
                gene = ids.get(fields[0])
                if gene is not None:
                    groups[gene] = fields[1]
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    print("%.6f" % best)


if __name__ == "__main__":
    main()
