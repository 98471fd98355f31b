#!/usr/bin/env python3
"""The same work as dataset_bench, in plain Python, to compare on one machine:
   anchor.py DATA.csv FOLDER
reads the data set with the csv module and float() per value cell, and lists
the folder with os.scandir, os.stat per file and the first line of each .ksg
and .ksp (best of five runs each)."""
import csv, os, sys, time

def read(path):
    genes = empty = 0
    with open(path, newline='') as f:
        rows = csv.reader(f)
        header = next(rows)
        n = len(header) - 2
        for row in rows:
            if not row:
                continue
            values = []
            for cell in row[2:2 + n]:
                try:
                    values.append(float(cell))
                except ValueError:
                    values.append(None)
            genes += 1
            empty += all(v is None for v in values)
    return genes, n, empty

def listing(folder):
    files = notes = 0
    for e in os.scandir(folder):
        if e.name.startswith('.'):
            continue
        os.stat(e.path)
        files += 1
        if e.name.endswith(('.ksg', '.ksp')):
            with open(e.path) as f:
                notes += f.readline().startswith('<ProjectNotes>')
    return files, notes

def best(f, *a):
    t = 1e9
    for _ in range(5):
        t0 = time.perf_counter()
        r = f(*a)
        t = min(t, time.perf_counter() - t0)
    return r, t

(g, n, e), t = best(read, sys.argv[1])
print("read: %d genes x %d experiments, %d empty, %.3f s" % (g, n, e, t))
(files, notes), t = best(listing, sys.argv[2])
print("list: %d files, %d with notes, %.1f ms" % (files, notes, t * 1000))
