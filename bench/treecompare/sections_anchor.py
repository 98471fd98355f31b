#!/usr/bin/env python3
"""The anchor of the comparator benchmark: a plain Python loop that splits
every line of the saved sections at '=' into a dict, the least a reader of
that text has to do. Prints the seconds it took."""
import sys
import time


def main():
    start = time.perf_counter()
    with open(sys.argv[1], encoding="latin-1") as f:
        lines = f.read().split("\n")
    values = {}
    for line in lines:
        key, sep, value = line.partition("=")
        if sep:
            values[key] = value
    print("%.6f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main()
