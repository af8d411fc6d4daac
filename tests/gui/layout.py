"""layout: where the program puts its panels on a W x H window, the rule of lib/ui/plimbUiLayout.cpp and the pause
menu of lib/ui/plimbUiLogic.cpp written out again for the GUI tests, measured with Ubuntu Mono's cells.

    from layout import Layout, PAUSE_LABELS
    L = Layout(600, 400)
    x, y = L.centre(L.button("Quit"))      # the middle of the pause menu's Quit button
    L.help, L.form, L.inv, L.bars           # rectangles (x, y, w, h), window pixels from the top left
    L.status_row, L.notice_row, L.bar_status  # the text band's two rows and the row above the hot bars

A label added to the pause menu goes into PAUSE_LABELS too, in the menu's order; a help line into HELP_LINES'
count.
"""

import struct

# Ubuntu Mono's cells, as the atlas builder makes them: 16-pixel font 8 x 14, 32-pixel font 16 x 28.
GW, GH, GW32 = 8, 14, 16
HELP_LINES = 21  # the 15 original lines ("Home Reset Camera" the last) and 6 for the keys they leave out
PAUSE_TITLE = "Paused"
PAUSE_LABELS = ["Resume", "Save", "Load", "FullScreen", "Export", "Quit"]
BAND_BOTTOM = 2 + 2 * (GH + 5)  # the text band along the top (status lines, notices): no panel starts in it


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def inside(r, W, H):
    return r[0] >= 0 and r[1] >= 0 and r[0] + r[2] <= W and r[1] + r[3] <= H


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def fit(r, area):
    """The layout rule: kept inside area, else moved the least, cut when too big (aligned to the top left)."""
    out = []
    for k in (0, 1):
        start, length, a0, alen = r[k], r[k + 2], area[k], max(area[k + 2], 0)
        length = min(length, alen)
        start = max(min(start, a0 + alen - length), a0)
        out.append((start, length))
    return [out[0][0], out[1][0], out[0][1], out[1][1]]


def bar_extent(r, i):
    t = 3 if i == 0 else 2
    return [r[0] - 3, r[1] + t - 5, r[2] + 14, 3 * GH + 12]


def help_pages(H, lines=HELP_LINES):
    """(step, lines per page, pages) of the help panel on a window H high."""
    room = H - 40 - 36
    fits = max(1, room // 15)
    if fits >= lines:
        return min(22, room // lines), lines, 1
    pages = (lines + fits - 1) // fits
    return 15, (lines + pages - 1) // pages, pages


class Layout:
    """Where the program puts each panel for a W x H window (the rule the README gives)."""

    def __init__(self, W, H):
        self.W, self.H = W, H
        row = GH + 5
        self.status_row = [68, 2, W - 72, row]
        self.notice_row = [68, 2 + row, W - 72, row]
        # "Saving Unloaded Chunks" when it is the only status line: at the status row's right end.
        self.saving_status = [W - 4 - (22 * GW + 4), 2, 22 * GW + 4, row - 1]
        self.help_step, self.help_rows, self.help_pages = help_pages(H)
        self.help = fit([30, 40, 250, 36 + self.help_rows * self.help_step], [0, 0, W, H])
        own = [[320 + 240 * i, H - 100, 200, 100] for i in range(3)]  # the bars' own places
        room = H - 100 - 3 - 4 - row - BAND_BOTTOM
        if all(inside(bar_extent(r, i), W, H) for i, r in enumerate(own)) and room >= 320:
            self.bars = own
        else:
            left = 30 + 250 + 4
            slot = (W - left) // 3
            w = max(32, min(200, slot - 16))
            self.bars = [[left + slot * i + 4, H - 2 - (3 * GH + 9), w, 100] for i in range(3)]
        ext = [bar_extent(r, i) for i, r in enumerate(self.bars)]
        top = min(e[1] for e in ext)
        left, right = min(e[0] for e in ext), max(e[0] + e[2] for e in ext)
        self.bar_status = [left, top - 2 - row, right - left, row]
        between = [0, BAND_BOTTOM, W, self.bar_status[1] - 2 - BAND_BOTTOM]
        self.form = fit([520, 40, 240, 320], between)
        self.inv = fit([280, 40, 240, 320], between)
        # The pause menu: as wide as its longest text, as high as its title and buttons, centred where the panel's
        # own place (0.4 W, 0.2 H, 0.2 W, 0.4 H) has its middle, below the text band.
        longest = max(len(PAUSE_TITLE), max(len(l) for l in PAUSE_LABELS))
        pw, ph = longest * GW32 + 8 + 20, 20 + 30 + 40 * len(PAUSE_LABELS)
        cx = int(f32(f32(f32(0.4) + f32(f32(0.5) * f32(0.2))) * W))
        cy = int(f32(f32(f32(0.2) + f32(f32(0.5) * f32(0.4))) * H))
        top = BAND_BOTTOM if ph <= H - BAND_BOTTOM else 0
        self.pause = fit([cx - pw // 2, cy - ph // 2, pw, ph], [0, top, W, H - top])
        px, py = self.pause[0], self.pause[1]
        self.title = [px + 10, py + 10, pw - 20, 30]
        self.buttons = [[px + 10, py + 50 + 40 * i, pw - 20, 30] for i in range(len(PAUSE_LABELS))]

    def button(self, label):
        return self.buttons[PAUSE_LABELS.index(label)]

    def centre(self, r, dy=None):
        return r[0] + r[2] // 2, r[1] + (r[3] // 2 if dy is None else dy)
