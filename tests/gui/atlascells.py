"""atlascells: the terrain tile atlas (res/Terrain/atlas4.png) as the GUI tests compare drawn pixels with it.

The atlas is a 3 x 3 grid of tiles; tile k lives in cell (column k mod 3, row k div 3) counted from the image's
top-left. A terrain face maps one sample triangle of its cell; the hot square shows one whole cell.

    tile_colour(k) -> (r, g, b)      mean of cell k's sample triangle, as the terrain shader maps it
    cell_crop(col, row, size) -> Shot cell (col, row) scaled to size x size (what a square of that size shows)
    uv_crop(u0, v0, u1, v1, size) -> Shot the same for a box in texture coordinates
    nearest(colour, colours) -> index of the colour nearest to colour (largest channel difference)
"""

import os
import re
import subprocess
import tempfile

from vizwin import REPO, TOOL_WAIT, Shot

ATLAS = os.path.join(REPO, "res", "Terrain", "atlas4.png")
# The terrain shader's sample triangle inside the top-left cell, texture coordinates (v up; the image is
# loaded flipped, so v = 1 is the image's top row).
SAMPLE = ((0.02, 0.98), (0.31, 0.98), (0.15, 0.68))

_pixels = None


def _atlas():
    global _pixels
    if _pixels is None:
        out = subprocess.run(["convert", ATLAS, "-depth", "8", "ppm:-"], check=True, capture_output=True,
                             timeout=TOOL_WAIT).stdout
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", out)
        _pixels = (int(m.group(1)), int(m.group(2)), out[m.end():])
    return _pixels


def tile_colour(k):
    w, h, data = _atlas()
    col, row = k % 3, k // 3
    pts = [((u + col / 3) * w, (1 - (v - row / 3)) * h) for u, v in SAMPLE]

    def side(a, b, x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])

    total, n = [0, 0, 0], 0
    for y in range(int(min(p[1] for p in pts)), int(max(p[1] for p in pts)) + 1):
        for x in range(int(min(p[0] for p in pts)), int(max(p[0] for p in pts)) + 1):
            s = [side(pts[i], pts[(i + 1) % 3], x + 0.5, y + 0.5) for i in range(3)]
            if all(v >= 0 for v in s) or all(v <= 0 for v in s):
                i = 3 * (y * w + x)
                total = [total[c] + data[i + c] for c in range(3)]
                n += 1
    return tuple(t / n for t in total)


def cell_crop(col, row, size):
    return uv_crop(col / 3, 1 - (row + 1) / 3, (col + 1) / 3, 1 - row / 3, size)


def uv_crop(u0, v0, u1, v1, size):
    """The atlas between texture coordinates (u0, v0) and (u1, v1) (v up), upright, scaled to size x size."""
    w, h, _ = _atlas()
    x0, x1 = round(w * u0), round(w * u1)
    y0, y1 = round(h * (1 - v1)), round(h * (1 - v0))
    fd, path = tempfile.mkstemp(prefix="atlas-cell-", suffix=".png")
    os.close(fd)
    try:
        subprocess.run(["convert", ATLAS, "-crop", "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0), "+repage",
                        "-resize", "%dx%d!" % (size, size), "-depth", "8", path], check=True, timeout=TOOL_WAIT)
        return Shot(path)
    finally:
        os.remove(path)


def nearest(colour, colours):
    far = lambda c: max(abs(a - b) for a, b in zip(colour, c))
    return min(range(len(colours)), key=lambda i: far(colours[i]))
