#!/usr/bin/env python3
"""The measure import_bench is compared with, on one machine:
   import_anchor.py FILE
splits the file with csv.reader, then writes every row again with
csv.writer (best of three runs each)."""
import csv, io, sys, time

def split(path):
    with open(path, newline='') as f:
        return list(csv.reader(f))

def write(rows):
    out = io.StringIO()
    csv.writer(out).writerows(rows)
    return len(out.getvalue())

path = sys.argv[1] if len(sys.argv) > 1 else 'data/golub-leukemia.csv'
best_read = best_both = float('inf')
for _ in range(3):
    t = time.perf_counter()
    rows = split(path)
    r = time.perf_counter() - t
    write(rows)
    best_read = min(best_read, r)
    best_both = min(best_both, time.perf_counter() - t)
print(f"csv.reader {best_read:.3f} s, csv.reader + csv.writer {best_both:.3f} s, {len(rows)} rows")
