#!/usr/bin/env python3
"""The filter bench's scenario in pandas, to compare on one machine:
   filter_anchor.py DATA.csv
read_csv, the steps REJE 0, RLOW 4, FOLA 2, AVG0, SIGN 10 vectorised in
float32, to_csv with "%.4f"; prints each figure."""
import os, sys, tempfile, time

import numpy as np
import pandas as pd


def main(path):
    t0 = time.perf_counter()
    df = pd.read_csv(path, index_col=0, keep_default_na=True)
    t1 = time.perf_counter()
    values = df.iloc[:, 1:].to_numpy(dtype=np.float32)
    missing = np.isnan(values)
    keep = missing.sum(axis=1) <= 0                                  # REJE 0
    keep &= ~np.any(np.where(missing, np.inf, values) <= 4.0, axis=1)  # RLOW 4
    span = np.nanmax(values, axis=1) - np.nanmin(values, axis=1)
    keep &= ~(np.abs(span) < 2.0)                                    # FOLA 2
    mean = (np.nansum(values, axis=1, dtype=np.float32) / (~missing).sum(axis=1)).astype(np.float32)
    centred = values - mean[:, None]                                  # AVG0
    signs = centred >= 0
    changes = (signs[:, 1:] != signs[:, :-1]).sum(axis=1)
    keep &= changes >= 10                                            # SIGN 10
    t2 = time.perf_counter()
    out = df.iloc[keep, :1].join(pd.DataFrame(centred[keep], index=df.index[keep], columns=df.columns[1:]))
    with tempfile.NamedTemporaryFile(suffix='.csv', delete=False) as f:
        name = f.name
    out.to_csv(name, float_format='%.4f')
    t3 = time.perf_counter()
    os.unlink(name)
    print('anchor (pandas): read_csv %.3f s, steps %.1f ms, to_csv %.3f s, %d genes left'
          % (t1 - t0, (t2 - t1) * 1000, t3 - t2, int(keep.sum())))


if __name__ == '__main__':
    main(sys.argv[1])
