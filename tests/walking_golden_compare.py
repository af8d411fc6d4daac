#!/usr/bin/env python3
"""walking_golden_compare: how far the walking runs of two dumps (WALK_GOLDEN_DUMP=dir) lie apart.

Usage: walking_golden_compare.py OLD_DIR NEW_DIR

For every run in both: whether its tics are the same to the bit, the first tic that differs, the largest
distance between the two world positions at one tic, and whether the chunk, the face or the type code differs
at any tic. Ends with one summary line over all runs.
"""
import math
import os
import struct
import sys

# One tic: chunk (2 ints), face, type, pair bits (2), position bits (3), world position (3 floats), trace digest.
TIC = struct.Struct("<4i5I3fQ")


def read_run(path):
    """The run's tics as (raw bytes, fields): bytes tell sameness (a NaN is the same as itself), fields the rest."""
    with open(path, "rb") as f:
        data = f.read()
    return [(data[k:k + TIC.size], TIC.unpack_from(data, k)) for k in range(0, len(data) - TIC.size + 1, TIC.size)]


def compare(old, new):
    first = None
    largest = 0.0
    where = {"chunk": False, "face": False, "type": False, "trace": False}
    for t, ((raw_a, a), (raw_b, b)) in enumerate(zip(old, new)):
        if raw_a == raw_b:
            continue
        if first is None:
            first = t
        if a[0:2] != b[0:2]:
            where["chunk"] = True
        if a[2] != b[2]:
            where["face"] = True
        if a[3] != b[3]:
            where["type"] = True
        if a[12] != b[12]:
            where["trace"] = True
        d = math.dist(a[9:12], b[9:12])
        largest = max(largest, d) if not math.isnan(d) else math.inf  # one of them lost its position
    if len(old) != len(new) and first is None:
        first = min(len(old), len(new))
    return first, largest, where


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    old_dir, new_dir = sys.argv[1], sys.argv[2]
    names = sorted(set(os.listdir(old_dir)) & set(os.listdir(new_dir)))
    names = [n for n in names if n.endswith(".bin")]
    same = 0
    moved = {"chunk": 0, "face": 0, "type": 0, "trace": 0}
    largest = (0.0, "")
    for name in names:
        first, dist, where = compare(read_run(os.path.join(old_dir, name)), read_run(os.path.join(new_dir, name)))
        run = name[:-4]
        if first is None:
            same += 1
            continue
        for k, v in where.items():
            moved[k] += v
        if dist > largest[0]:
            largest = (dist, run)
        changed = ", ".join(k for k, v in where.items() if v) or "bits only"
        print(f"{run}: first differs at tic {first}, largest position difference {dist:.6g}; differs in: {changed}")
    print(f"{len(names)} runs compared, {same} the same to the bit; runs whose chunk, face, type or trace differ "
          f"at some tic: {moved['chunk']}, {moved['face']}, {moved['type']}, {moved['trace']}; largest position "
          f"difference {largest[0]:.6g}" + (f" ({largest[1]})" if largest[1] else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
