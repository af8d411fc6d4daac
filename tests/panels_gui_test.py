"""panels_gui_test: the panels of the real program under Xvfb: where they lie at 600 x 400, in full screen on a
1280 x 800 display and after a resize to 800 x 600 (read back from the screen), clicks right after a pointer
move, the keyboard after leaving the name field, text over the black sky.

Usage: python3 panels_gui_test.py PROGRAM [TEST ...]
The screenshots are kept in the folder named by PANELS_SHOTS when it is set.

Every wait is on a trace line or on the picture showing what is waited for (read again to be sure it holds);
none is a fixed sleep. Colours are exact table colours, compared within 3 per channel (the 8-bit rounding of
an opaque fill); translucent backings are only compared with what lies behind them.
"""

import os
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import SLOW, VizWin  # noqa: E402

PROGRAM = None
SHOTS = None

TAN = (242, 217, 173)
UBU_DIR = (230, 228, 227)
LGRAY = (179, 179, 179)
GRAY = (128, 128, 128)
MDGRAY = (102, 102, 102)
DGRAY = (77, 77, 77)
RED = (255, 0, 0)
GOLD = (255, 230, 0)
PANEL_COLOURS = (TAN, UBU_DIR, LGRAY, GRAY, MDGRAY, RED, GOLD)

# Ubuntu Mono's cells, as the atlas builder makes them: 16-pixel font 8 x 14, 32-pixel font 16 x 28.
GW, GH, GW32 = 8, 14, 16
HELP_LINES = 20  # the 15 stated lines ("Home Reset Camera" the last) and 5 for the keys they leave out


def near(p, want, tol=3):
    return all(abs(a - b) <= tol for a, b in zip(p, want))


def dark_count(shot, x, y, w, h):
    return sum(1 for p in shot.region(x, y, w, h) if max(p) < 50)


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def inside(r, W, H):
    return r[0] >= 0 and r[1] >= 0 and r[0] + r[2] <= W and r[1] + r[3] <= H


def fit(r, area):
    """The layout rule of lib/plimbUiLayout.cpp: kept inside area, else moved the least, cut when too big."""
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


class Layout:
    """Where the program puts each panel for a W x H window (the rule stated in the README)."""

    def __init__(self, W, H):
        self.W, self.H = W, H
        # The help panel's rows are 22 apart, closer (16 at least) where the window is too low for them.
        self.help_step = min(22, max(16, (H - 40 - 36) // HELP_LINES))
        self.help = fit([30, 40, 250, 36 + HELP_LINES * self.help_step], [0, 0, W, H])
        stated = [[320 + 240 * i, H - 100, 200, 100] for i in range(3)]
        if all(inside(bar_extent(r, i), W, H) for i, r in enumerate(stated)) and H - 105 >= 320:
            self.bars = stated
        else:
            left = 30 + 250 + 4
            slot = (W - left) // 3
            w = max(32, min(200, slot - 16))
            self.bars = [[left + slot * i + 4, H - 2 - (3 * GH + 9), w, 100] for i in range(3)]
        top = min(bar_extent(r, i)[1] for i, r in enumerate(self.bars))
        above = [0, 0, W, top - 2]
        self.form = fit([520, 40, 240, 320], above)
        self.inv = fit([280, 40, 240, 320], above)
        self.status = (W - 200, max(2, min(10, min(self.form[1], self.inv[1]) - GH - 4)))
        # The pause menu: stated, widened about its centre for "FullScreen", taller for five buttons.
        px, py = int(f32(f32(0.4) * W)), int(f32(f32(0.2) * H))
        pw, ph = int(f32(f32(0.2) * W)), int(f32(f32(0.4) * H))
        quit_y = int(f32(f32(f32(0.2) + f32(0.4)) * H) - 40)
        need = 10 * GW32 + 8
        if pw - 20 < need:
            px += int((pw - need - 20) / 2)  # C's division, toward zero
            pw = need + 20
        if ph < 210:
            ph = 210
            quit_y = py + ph - 40
        self.pause = fit([px, py, pw, ph], [0, 0, W, H])
        dx, dy = self.pause[0] - px, self.pause[1] - py
        self.buttons = [[px + dx + 10, y + dy, pw - 20, 30] for y in [py + 10 + 40 * i for i in range(4)] + [quit_y]]

    def centre(self, r, dy=None):
        return r[0] + r[2] // 2, r[1] + (r[3] // 2 if dy is None else dy)


class PanelCase(unittest.TestCase):
    screen = "1280x800x24"

    def start(self):
        w = VizWin(program=PROGRAM, screen=self.screen)
        w.__enter__()
        self.addCleanup(w.cleanup)
        w.wait_trace("gLoop()", timeout=90 * SLOW)
        return w

    # -- waiting on the picture ----------------------------------------------------------------------
    def wait_picture(self, w, ok, what, timeout=30):
        """Screenshots until ok(shot) holds in two shots running; fails with what at the deadline."""
        deadline = time.monotonic() + timeout * SLOW
        held = 0
        while True:
            s = w.screenshot()
            if ok(s):
                held += 1
                if held == 2:
                    return s
            else:
                held = 0
            if time.monotonic() > deadline:
                self.fail("the picture never showed %s (last shot %s)" % (what, s.path))

    def wait_still(self, w, region, what, timeout=30):
        """Screenshots until region is the same in two shots running (the walker has landed)."""
        deadline = time.monotonic() + timeout * SLOW
        last = w.screenshot()
        while True:
            s = w.screenshot()
            if s.width == last.width and s.diff(last, *region) == 0.0:
                return s
            if time.monotonic() > deadline:
                self.fail("the picture never held still: %s (last shot %s)" % (what, s.path))
            last = s

    def wait_size(self, w, W, H):
        deadline = time.monotonic() + 30 * SLOW
        while w.geometry()[2:] != (W, H):
            if time.monotonic() > deadline:
                self.fail("the window is %s, not %dx%d" % (w.geometry(), W, H))
            time.sleep(0.05)

    def keep(self, shot, name):
        if SHOTS:
            os.replace(shot.path, os.path.join(SHOTS, name))

    # -- actions that wait for their effect --------------------------------------------------------
    def click_after_move(self, w, x, y, trace, away=(590, 395)):
        """The pointer comes from elsewhere and presses at once (one xdotool call: the motion and the press
        reach the program in the same tic): the press must land at (x, y)."""
        w.move(*away)
        gx, gy, _, _ = w.geometry()
        start = len(w.trace())
        w._x("xdotool", "mousemove", str(gx + x), str(gy + y), "mousedown", "1", "sleep", "0.08", "mouseup", "1")
        return w.wait_trace(trace, timeout=30 * SLOW, start=start)

    def press_key(self, w, key, trace=None):
        start = len(w.trace())
        w.key(key)
        if trace:
            w.wait_trace(trace, timeout=30 * SLOW, start=start)

    def unit_position(self, w):
        start = len(w.trace())
        w.key("l")
        end = w.wait_trace("gMem->yAngle", timeout=30 * SLOW, start=start)
        block = w.trace()[start:end]
        i = block.index("gMem->Position")
        return block[i:block.index("\n", i)]

    # -- checks of what is drawn -------------------------------------------------------------------
    def expect_pixel(self, shot, x, y, want, what, tol=3):
        self.assertTrue(0 <= x < shot.width and 0 <= y < shot.height, "%s at (%d, %d) is off the window" % (what, x, y))
        p = shot.pixel(x, y)
        self.assertTrue(near(p, want, tol), "%s at (%d, %d): %s, want %s (%s)" % (what, x, y, p, want, shot.path))

    def expect_help(self, s, L):
        X, Y, W, H = L.help
        self.assertTrue(inside(L.help, L.W, L.H))
        self.expect_pixel(s, X + W - 2, Y + 2, RED, "help close mark")
        self.expect_pixel(s, X + 3, Y + 11, MDGRAY, "help title bar, left")
        self.expect_pixel(s, X + W - 3, Y + 27, MDGRAY, "help title bar, right")
        step = L.help_step
        for i in (0, HELP_LINES):
            self.expect_pixel(s, X + 1, Y + 32 + step * i, DGRAY, "help separator %d, left" % i)
            self.expect_pixel(s, X + W - 2, Y + 33 + step * i, DGRAY, "help separator %d, right" % i)
        # Every line reads: black ink on a backing much lighter than the ink, whatever is behind.
        for i in range(HELP_LINES):
            row = (X + 2, Y + 32 + step * (i + 1) - GH, W - 4, GH)
            self.assertGreater(dark_count(s, *row), 25, "help line %d" % i)
            self.assertGreater(s.stats(X + 2, Y + 34 + step * i, W - 4, 2)["mean"][1], 120, "help line %d backing" % i)
        # Line 14 is whole: its last letter ("s" of "Chunks") lies in the 31st cell.
        self.assertGreater(dark_count(s, X + 2 + 30 * GW, Y + 32 + step * 14 - GH, GW, GH), 5,
                           "the last help line is whole")

    def expect_bar(self, s, L, i, selected, what):
        X, Y, W, _ = L.bars[i]
        self.assertTrue(inside(bar_extent(L.bars[i], i), L.W, L.H), what)
        t = 3 if i == 0 else 2
        cy, h = Y + t + GH, GH + 2
        self.expect_pixel(s, X + 1, cy + 1, LGRAY, what + " current row, left")
        self.expect_pixel(s, X + W - 2, cy + 1, LGRAY, what + " current row, right")
        self.expect_pixel(s, X + 8 + W - 2, cy + h + 1, TAN, what + " next row, right")
        self.expect_pixel(s, X + 8 + W - 2, cy - h + 1, TAN, what + " previous row, right")
        self.assertGreater(dark_count(s, X, cy + 2, W, GH), 20, what + " current label")
        frame = s.pixel(X + 8 + W + 1, cy + 2 * h + 1)
        self.assertEqual(near(frame, GOLD, 4), selected, what + " gold frame: %s" % (frame,))
        if selected:
            self.expect_pixel(s, X - 2, cy, GOLD, what + " gold frame, left", tol=4)

    def expect_form(self, s, L):
        X, Y, W, H = L.form
        self.assertTrue(inside(L.form, L.W, L.H))
        self.expect_pixel(s, X + W - 2, Y + 2, RED, "form close mark")
        self.expect_pixel(s, X + W - 3, Y + 20, MDGRAY, "form kind field")
        self.expect_pixel(s, X + W - 2, Y + 40, UBU_DIR, "form name field")
        self.expect_pixel(s, X + 1, Y + H - 2, MDGRAY, "form Confirm bar, left")
        self.expect_pixel(s, X + W - 2, Y + H - 2, MDGRAY, "form Confirm bar, right")
        self.assertGreater(dark_count(s, X + 4, Y + H - 2 - GH, 56, GH), 25, "'Confirm'")

    def expect_inventory(self, s, L):
        X, Y, W, H = L.inv
        self.assertTrue(inside(L.inv, L.W, L.H))
        self.expect_pixel(s, X + W - 2, Y + 2, RED, "inventory close mark")
        self.expect_pixel(s, X + 1, Y + 1, GRAY, "inventory, top left")
        self.expect_pixel(s, X + 1, Y + H - 2, GRAY, "inventory, bottom left")
        self.expect_pixel(s, X + W - 10, Y + H - 2, GRAY, "inventory, bottom right")
        self.assertGreater(dark_count(s, X + 2, Y + 14, 128, GH), 60, "'Leather Backpack'")

    def expect_nothing_cut(self, s, flush=()):
        """No panel runs past the right or bottom edge: the last column and row hold no panel colour, but
        where a panel of flush lies exactly against the edge (its whole rectangle checked elsewhere)."""
        edge = [(s.width - 1, y) for y in range(64, s.height)] + [(x, s.height - 1) for x in range(s.width)]
        edge = [(x, y) for x, y in edge if not any(r[0] <= x < r[0] + r[2] and r[1] <= y < r[1] + r[3] for r in flush)]
        cut = [(x, y) for x, y in edge if any(near(s.pixel(x, y), c, 2) for c in PANEL_COLOURS)]
        self.assertEqual(cut, [], "panel colours on the window's edge (%s)" % s.path)

    def expect_pause(self, s, L):
        self.assertTrue(inside(L.pause, L.W, L.H))
        X, Y, W, H = L.pause
        self.expect_pixel(s, X + 1, Y + 1, TAN, "pause panel, top left")
        self.expect_pixel(s, X + W - 2, Y + H - 2, TAN, "pause panel, bottom right")
        for i, (bx, by, bw, bh) in enumerate(L.buttons):
            self.expect_pixel(s, bx + 1, by + 1, UBU_DIR, "button %d, top left" % i)
            self.expect_pixel(s, bx + bw - 2, by + bh - 2, UBU_DIR, "button %d, bottom right" % i)
            self.assertGreater(dark_count(s, bx, by, bw, bh), 100, "label %d in its button" % i)
            # Nothing of a label outside its button: the panel around it stays plain tan.
            self.assertEqual(dark_count(s, bx + bw, by, X + W - bx - bw, bh), 0, "label %d past its button" % i)
            self.assertEqual(dark_count(s, bx, by + bh, bw, 3), 0, "label %d below its button" % i)
            if i:
                self.expect_pixel(s, bx + 5, by - 5, TAN, "gap above button %d" % i)


class Window600(PanelCase):
    def test_layout_clicks_keyboard_name_field_and_inventory(self):
        w = self.start()
        L = Layout(600, 400)
        s = self.wait_picture(w, lambda s: near(s.pixel(L.help[0] + 3, L.help[1] + 11), MDGRAY), "the help panel")
        self.expect_help(s, L)
        self.expect_bar(s, L, 1, False, "texture-brush bar")
        self.expect_bar(s, L, 2, True, "terrain-brush bar (selected at start)")
        self.expect_nothing_cut(s)

        # G, T and P: the form, the inventory and the status line, all inside the window.
        for k in ("g", "t", "p"):
            w.key(k)
        s = self.wait_picture(w, lambda s: near(s.pixel(L.inv[0] + 1, L.inv[1] + 1), GRAY) and
                              near(s.pixel(L.form[0] + L.form[2] - 2, L.form[1] + 2), RED), "the form and inventory")
        self.expect_inventory(s, L)
        X, Y, W, H = L.form
        self.expect_pixel(s, X + W - 2, Y + 2, RED, "form close mark beside the inventory")
        self.expect_pixel(s, X + W - 2, Y + H - 2, MDGRAY, "form Confirm bar beside the inventory")
        self.assertEqual(X + W, 600, "the form moved in against the right edge")
        self.expect_nothing_cut(s, flush=[L.form])
        self.keep(s, "panels-600x400.png")

        # The topmost panel takes the click: the inventory lies over the form's kind field.
        self.click_after_move(w, L.inv[0] + 200, L.form[1] + 20, "clickInventory")
        self.assertNotIn("KIND", w.trace())
        w.key("t")  # the inventory away: the form alone
        self.wait_picture(w, lambda s: near(s.pixel(L.form[0] + 100, L.form[1] + 20), MDGRAY), "the form alone")

        # Each form field right after a pointer move.
        self.click_after_move(w, X + 100, Y + 20, "KIND")
        s = self.wait_picture(w, lambda s: dark_count(s, X + 4, Y + 86, 56, GH) > 15, "the weapon's stat rows")
        for i in range(5):
            self.assertGreater(dark_count(s, X + W - 4 - 5 * GW, Y + 86 + 22 * i, 5 * GW, GH), 10, "stat value %d" % i)
        self.click_after_move(w, X + 100, Y + 20, "KIND")
        # The name field, with Shift + 1 typed into it: "!", and the hot bar selection untouched.
        self.click_after_move(w, X + W - 10, Y + 40, "NAME")
        w.combo(["shift", "1"])
        w.key("Return")
        self.click_after_move(w, X + W - 40, Y + H - 10, "addItemInv: 'Furnace!' (id 6)")
        self.expect_bar(w.screenshot(), L, 2, True, "terrain-brush bar still selected")

        # The click sequence that used to kill the keyboard: name field, then the inventory's top strip.
        w.key("t")
        self.wait_picture(w, lambda s: near(s.pixel(L.inv[0] + 1, L.inv[1] + 1), GRAY), "the inventory again")
        self.click_after_move(w, X + W - 10, Y + 40, "NAME")
        self.click_after_move(w, L.inv[0] + 100, L.inv[1] + 5, "DRAG")
        before = self.unit_position(w)
        w.key("Escape")
        self.wait_picture(w, lambda s: near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN), "the pause menu")
        w.key("Escape")
        w.key("z")
        self.wait_picture(w, lambda s: not near(s.pixel(L.help[0] + 3, L.help[1] + 11), MDGRAY), "the help hidden")
        w.hold("w", 0.5)
        self.assertNotEqual(self.unit_position(w), before, "W walks after the field lost the focus")

        # An empty name is not added; the Confirm bar says why.
        self.click_after_move(w, X + W - 10, Y + 40, "NAME")
        for _ in range(8):
            w.key("BackSpace")
        w.key("Return")
        self.click_after_move(w, X + W - 40, Y + H - 10, "Confirm: the name is empty")
        s = self.wait_picture(w, lambda s: dark_count(s, X + 4 + 8 * GW, Y + H - 2 - GH, 18 * GW, GH) > 40,
                              "the reason in the Confirm bar")
        self.assertEqual(w.trace().count("addItemInv: 2 items"), 0)

        # A 63-character name: the field shows its end with the cursor inside, a click places the cursor.
        self.click_after_move(w, X + W - 10, Y + 40, "NAME")
        name = "".join(chr(ord("a") + i % 26) for i in range(63))
        w._x("xdotool", "type", "--delay", "15", name + "XYZ")
        shown = (W - 8) // GW
        cursor_x = X + 4 + GW * shown

        def long_name(s):
            return near(s.pixel(cursor_x, Y + 40), (0, 0, 0), 40) and dark_count(s, X + 4 + GW * (shown - 3), Y + 36,
                                                                                  3 * GW, GH) > 10
        s = self.wait_picture(w, long_name, "the end of the long name with the cursor")
        self.keep(s, "panels_long_name.png")
        w.key("Return")
        self.click_after_move(w, X + W - 40, Y + H - 10, "addItemInv: 2 items")
        self.assertIn("addItemInv: '%s'" % name, w.trace())

        # Forty items: the list stays in the panel and scrolls with the wheel over it.
        for n in range(3, 41):
            start = len(w.trace())
            w.click(X + W - 40, Y + H - 10)
            w.wait_trace("addItemInv: %d items" % n, timeout=30 * SLOW, start=start)
        IX, IY, IW, IH = L.inv
        thumb_top, thumb_bottom = (IX + IW - 3, IY + 36), (IX + IW - 3, IY + IH - 4)
        s = self.wait_picture(w, lambda s: near(s.pixel(*thumb_bottom), DGRAY), "the list at its end")
        self.assertFalse(near(s.pixel(*thumb_top), DGRAY), "the thumb shows the end of the list")
        self.assertGreater(dark_count(s, IX + 2, IY + 40 + 22 * 12, 56, GH), 20, "the last row shows an item")
        w.wheel(30, IX + 100, IY + 150)
        s = self.wait_picture(w, lambda s: near(s.pixel(*thumb_top), DGRAY), "the list back at its start")
        # Shift + wheel over the list steps the selected hot bar ("Push" to "Pull") and leaves the list alone.
        bx, by, bw, _ = L.bars[2]
        current = (bx, by + 2 + GH + 2, bw, GH)
        w.keydown("shift")
        w.wheel(-1, IX + 100, IY + 150)
        w.keyup("shift")
        after = self.wait_picture(w, lambda t: t.diff(s, *current) > 0.02, "the terrain-brush bar stepped")
        self.assertTrue(near(after.pixel(*thumb_top), DGRAY), "the list did not scroll")

        # The pause buttons, each right after a pointer move: Save, Load, Quit (FullScreen: the next test).
        w.key("Escape")
        self.wait_picture(w, lambda s: near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN), "the pause menu")
        s = w.screenshot()
        self.expect_pause(s, L)
        start = self.click_after_move(w, *L.centre(L.buttons[0]), trace="buttonIndex: 0")
        w.wait_saved(start)
        self.assertEqual(w.trace()[start:].count("saveTerrainFiles()"), 91)
        self.assertEqual(len(w.folder()), 91)
        bx, by, bw, bh = L.buttons[1]
        self.click_after_move(w, bx, by, "buttonIndex: 1")  # its top-left pixel is the button's
        self.click_after_move(w, bx, by - 1, "buttonIndex: -1")  # the gap above it is not
        qx, qy = L.centre(L.buttons[4])
        w.move(590, 395)
        w.press(1, qx, qy)  # the window goes away on the press itself
        self.assertEqual(w.wait(60 * SLOW), 0)
        w._x("xdotool", "mouseup", "1", check=False)
        self.assertIn("buttonIndex: 4", w.trace())


class FullScreen1280x800(PanelCase):
    screen = "1280x800x24"

    def test_full_screen_takes_the_display_size_and_text_reads_on_the_sky(self):
        w = self.start()
        small = Layout(600, 400)
        self.wait_picture(w, lambda s: near(s.pixel(small.help[0] + 3, small.help[1] + 11), MDGRAY), "the help")
        w.key("Escape")
        self.wait_picture(w, lambda s: near(s.pixel(small.pause[0] + 1, small.pause[1] + 1), TAN), "the pause menu")
        self.click_after_move(w, *small.centre(small.buttons[2]), trace="buttonIndex: 2")
        self.wait_size(w, 1280, 800)
        self.assertEqual(w.geometry(), (0, 0, 1280, 800), "full screen covers the display from its corner")
        L = Layout(1280, 800)
        s = self.wait_picture(w, lambda s: s.width == 1280 and near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN),
                              "the full-screen pause menu")
        self.expect_pause(s, L)
        w.key("Escape")
        # The status line over the black sky: before P the place is sky, after it the text reads there.
        sx, sy = L.status
        status = (sx - 2, sy - 2, 180, 18)
        sky = self.wait_picture(w, lambda s: not near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN), "no pause menu")
        self.assertLess(max(sky.stats(*status)["mean"]), 20, "the status line's place is black sky (%s)" % sky.path)
        for k in ("p", "g", "t"):
            w.key(k)
        s = self.wait_picture(w, lambda s: near(s.pixel(L.inv[0] + 1, L.inv[1] + 1), GRAY), "the form and inventory")
        self.assertGreater(s.diff(sky, *status), 0.5, "'Saving Unloaded Chunks' shows over the sky")
        self.assertGreater(s.stats(sx - 1, sy - 1, 1, 16)["mean"][1], 120, "its backing is light")
        self.assertGreater(dark_count(s, sx, sy, 22 * GW, GH), 80, "its black letters on the backing")
        self.expect_help(s, L)
        self.expect_form(s, L)
        self.expect_inventory(s, L)
        self.expect_bar(s, L, 1, False, "texture-brush bar")
        self.expect_bar(s, L, 2, True, "terrain-brush bar")
        self.expect_nothing_cut(s)
        self.keep(s, "panels-fullscreen.png")
        # Clicks use the full-screen size: the form's kind field, and FullScreen again at its new place.
        self.click_after_move(w, L.form[0] + 100, L.form[1] + 20, "KIND")
        w.key("Escape")
        self.wait_picture(w, lambda s: near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN), "the pause menu")
        self.click_after_move(w, *L.centre(L.buttons[2]), trace="buttonIndex: 2")
        self.wait_size(w, 600, 400)
        self.assertEqual(w.geometry(), (65, 24, 600, 400), "back where the window was")
        self.assertEqual(w.close(), 0)


class Resized800x600(PanelCase):
    WALL_AREA = {600: (70, 40, 230, 160), 800: (70, 60, 330, 240)}  # where the stone wall stands, top left

    def test_a_resize_moves_the_picture_the_panels_and_the_clicks(self):
        w = self.start()
        small = Layout(600, 400)
        self.wait_picture(w, lambda s: near(s.pixel(small.help[0] + 3, small.help[1] + 11), MDGRAY), "the help")
        w.key("z")  # the help panel away from the wall behind it
        self.wait_picture(w, lambda s: not near(s.pixel(small.help[0] + 3, small.help[1] + 11), MDGRAY), "no help")
        s0 = self.wait_still(w, self.WALL_AREA[600], "the scene at 600 x 400")
        wall0 = self.wall(s0, 600)
        w._x("xdotool", "windowsize", str(w.wid), "800", "600")
        self.wait_size(w, 800, 600)
        L = Layout(800, 600)
        self.wait_picture(w, lambda s: s.width == 800 and near(s.pixel(L.bars[2][0] + 1, L.bars[2][1] + 2 + GH + 1),
                                                               LGRAY), "the bars at their new place")
        s = self.wait_still(w, self.WALL_AREA[800], "the scene at 800 x 600")
        self.expect_bar(s, L, 1, False, "texture-brush bar")
        self.expect_bar(s, L, 2, True, "terrain-brush bar")
        self.expect_nothing_cut(s)
        # The picture fills the window and scales with its height about its middle (the field of view is
        # vertical): the stone wall is 1.5 times as large, where the scaling puts it. A viewport left at
        # 600 x 400 or a projection left at the old aspect (4/3 * 400/600 * 1.5 = 1.33 wide) moves it.
        self.assertLess(s.stats(620, 420, 160, 100)["dark"], 0.05, "the scene reaches the new corner")
        wall1 = self.wall(s, 800)
        print("stone wall (x0, x1, y0, y1): %s at 600 x 400, %s at 800 x 600" % (wall0, wall1))
        want = [400 + (wall0[0] - 300) * 1.5, 400 + (wall0[1] - 300) * 1.5,
                300 + (wall0[2] - 200) * 1.5, 300 + (wall0[3] - 200) * 1.5]
        for got, exp, what in zip(wall1, want, ("left", "right", "top", "bottom")):
            self.assertAlmostEqual(got, exp, delta=3, msg="the wall's %s edge (%s)" % (what, s.path))
        w.key("z")
        for k in ("g", "t", "p"):
            w.key(k)
        s = self.wait_picture(w, lambda s: near(s.pixel(L.inv[0] + 1, L.inv[1] + 1), GRAY) and
                              near(s.pixel(L.help[0] + 3, L.help[1] + 11), MDGRAY), "the form, inventory and help")
        self.expect_help(s, L)
        self.expect_form(s, L)
        self.expect_inventory(s, L)
        self.keep(s, "panels-800x600.png")
        # Clicks use the new size: the form's Confirm bar, a pause button.
        self.click_after_move(w, L.form[0] + 100, L.form[1] + L.form[3] - 10, "addItemInv: 1 items")
        w.key("Escape")
        s = self.wait_picture(w, lambda s: near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN), "the pause menu")
        self.expect_pause(s, L)
        self.click_after_move(w, *L.centre(L.buttons[0]), trace="buttonIndex: 0")
        self.assertEqual(w.close(), 0)

    def wall(self, s, W):
        """Bounding box (x0, x1, y0, y1) of the grey stone wall standing left of the walker."""
        x, y, w, h = self.WALL_AREA[W]
        pts = [(i, j) for j in range(y, y + h) for i in range(x, x + w) for p in [s.pixel(i, j)]
               if max(p) - min(p) < 18 and 90 < p[0] < 230]
        self.assertGreater(len(pts), 500, "the stone wall in the picture (%s)" % s.path)
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return [min(xs), max(xs), min(ys), max(ys)]


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    SHOTS = os.environ.get("PANELS_SHOTS") or None
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
