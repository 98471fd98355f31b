#!/usr/bin/env python3
"""The anchor of the input-file benchmark: numpy.savetxt of the same matrix
with "%5g", three times; prints the median time.

usage: savetxt_anchor.py MATRIX ROWS COLUMNS   (MATRIX: float32 values, row by row)
"""
import os
import statistics
import sys
import tempfile
import time

import numpy as np

path, rows, columns = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
matrix = np.fromfile(path, dtype=np.float32).reshape(rows, columns).astype(np.float64)
times = []
with tempfile.TemporaryDirectory() as folder:
    out = os.path.join(folder, "savetxt.txt")
    for _ in range(3):
        start = time.perf_counter()
        np.savetxt(out, matrix, fmt="%5g", delimiter="\t")
        times.append(time.perf_counter() - start)
print("anchor savetxt: %.3f s" % statistics.median(times))
