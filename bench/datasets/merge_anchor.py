#!/usr/bin/env python3
"""A plain join of dataset files by gene ID, to compare with merge_bench:
   merge_anchor.py FILE... MERGED
bytes split per line, a dict per file (ID -> lines), the sorted union of
the IDs, one output line per ID; then checks that the merger's file has
the same gene lines in the same order (best of three runs)."""
import sys, time

def join(paths):
    files = []
    for p in paths:
        with open(p, 'rb') as f:
            lines = f.read().split(b'\n')
        head = lines[0].split(b',')
        table = {}
        for line in lines[1:]:
            if b',' not in line:
                continue
            gid, rest = line.split(b',', 1)
            table.setdefault(gid, []).append(rest.split(b',', 1))
        files.append((len(head) - 2, table))
    out = []
    for gid in sorted(set().union(*(t for _, t in files))):
        desc, cells = b'', []
        for n, t in files:
            got = t.get(gid)
            if got:
                d, v = got[0] if len(got[0]) == 2 else (got[0][0], b'')
                if not desc and d.strip(b'"'):
                    desc = d
                cells.append(v)
            else:
                cells.append(b',' * (n - 1))
        out.append(gid + b',' + desc + b',' + b','.join(cells))
    return out

def main():
    paths, merged = sys.argv[1:-1], sys.argv[-1]
    best = None
    for _ in range(3):
        t0 = time.perf_counter()
        out = join(paths)
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    with open(merged, 'rb') as f:
        theirs = f.read().split(b'\n')[1:-1]
    same = len(theirs) == len(out) and all(a.split(b',')[0] == b.split(b',')[0] for a, b in zip(theirs, out))
    print('anchor (Python): %d genes in %.3f s; gene order %s' % (len(out), best, 'equal' if same else 'DIFFERENT'))

main()
