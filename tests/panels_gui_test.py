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
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from layout import GH, GW, Layout, bar_extent, inside, overlap  # noqa: E402
from vizwin import SLOW, VizWin, send_wm_delete  # noqa: E402

PROGRAM = None
SHOTS = None

TAN = (242, 217, 173)
WHITE = (255, 255, 255)
UBU_DIR = (230, 228, 227)
LGRAY = (179, 179, 179)
GRAY = (128, 128, 128)
MDGRAY = (102, 102, 102)
DGRAY = (77, 77, 77)
RED = (255, 0, 0)
GOLD = (255, 230, 0)
PANEL_COLOURS = (TAN, UBU_DIR, LGRAY, GRAY, MDGRAY, RED, GOLD)

def near(p, want, tol=3):
    return all(abs(a - b) <= tol for a, b in zip(p, want))


def dark_count(shot, x, y, w, h):
    return sum(1 for p in shot.region(x, y, w, h) if max(p) < 50)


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
        for i in (0, L.help_rows):
            self.expect_pixel(s, X + 1, Y + 32 + step * i, DGRAY, "help separator %d, left" % i)
            self.expect_pixel(s, X + W - 2, Y + 33 + step * i, DGRAY, "help separator %d, right" % i)
        # Every line reads: black ink on a backing much lighter than the ink, whatever is behind.
        for i in range(L.help_rows):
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

    def expect_pause(self, s, L, lit=None):
        """The menu with its title and buttons, no empty room below the last; lit: the button under the pointer."""
        self.assertTrue(inside(L.pause, L.W, L.H))
        X, Y, W, H = L.pause
        self.expect_pixel(s, X + 1, Y + 1, TAN, "pause panel, top left")
        self.expect_pixel(s, X + W - 2, Y + H - 2, TAN, "pause panel, bottom right")
        self.assertEqual(Y + H - (L.buttons[-1][1] + L.buttons[-1][3]), 10, "no empty room below the last button")
        tx, ty, tw, th = L.title
        self.assertGreater(dark_count(s, tx, ty, tw, th), 100, "'Paused' in its title")
        for i, (bx, by, bw, bh) in enumerate(L.buttons):
            face = WHITE if i == lit else UBU_DIR
            self.expect_pixel(s, bx + 1, by + 1, face, "button %d, top left" % i)
            self.expect_pixel(s, bx + bw - 2, by + bh - 2, face, "button %d, bottom right" % i)
            if i == lit:
                self.expect_pixel(s, bx - 1, by - 1, GOLD, "button %d lit: its gold edge" % i, tol=4)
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
        rows = (IH - 40 - GH - 2) // 22 + 1
        # The form, pressed last, lies over the inventory's right side: a press on the inventory brings it up.
        self.click_after_move(w, IX + 20, IY + 5, "clickInventory")
        thumb_top, thumb_bottom = (IX + IW - 3, IY + 36), (IX + IW - 3, IY + IH - 4)
        s = self.wait_picture(w, lambda s: near(s.pixel(*thumb_bottom), DGRAY), "the list at its end")
        self.assertFalse(near(s.pixel(*thumb_top), DGRAY), "the thumb shows the end of the list")
        self.assertGreater(dark_count(s, IX + 2, IY + 40 + 22 * (rows - 1), 56, GH), 20, "the last row shows an item")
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

        # The pause menu with the pointer off it: no button lit.
        w.move(590, 395)
        w.key("Escape")
        rb = L.button("Resume")
        s = self.wait_picture(w, lambda s: near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN) and
                              near(s.pixel(rb[0] + 1, rb[1] + 1), UBU_DIR), "the pause menu")
        self.expect_pause(s, L)
        self.keep(s, "panels_pause.png")
        # Under the pointer a button lights up, pressed it is pushed in, and released over it it acts: Resume.
        w.move(*L.centre(rb))
        s = self.wait_picture(w, lambda s: near(s.pixel(rb[0] + 1, rb[1] + 1), WHITE), "Resume lit under the pointer")
        self.expect_pause(s, L, lit=0)
        w.press(1)
        s = self.wait_picture(w, lambda s: near(s.pixel(rb[0] + 1, rb[1] + 1), LGRAY), "Resume pushed in")
        self.expect_pixel(s, rb[0] - 1, rb[1] - 1, GOLD, "the pushed button's gold edge", tol=4)
        self.assertNotIn("pauseButton: Resume", w.trace(), "nothing acts on the press")
        w.release(1)
        w.wait_trace("pauseButton: Resume", timeout=30 * SLOW)
        self.wait_picture(w, lambda s: not near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN), "the menu closed")
        # The other buttons, each right after a pointer move: Save, Load, Quit (FullScreen: the next test).
        w.key("Escape")
        self.wait_picture(w, lambda s: near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN), "the pause menu again")
        start = self.click_after_move(w, *L.centre(L.button("Save")), trace="pauseButton: Save")
        w.wait_saved(start)
        self.assertEqual(w.trace()[start:].count("saveTerrainFiles()"), 91)
        # The 91 chunks and the items made above (their own file).
        names = w.folder()
        self.assertEqual(len(names), 92)
        self.assertIn("items", names)
        bx, by, bw, bh = L.button("Load")
        self.click_after_move(w, bx, by, "pauseButton: Load")  # its top-left pixel is the button's
        self.click_after_move(w, bx, by - 1, "buttonIndex: -1")  # the gap above it is not
        qx, qy = L.centre(L.button("Quit"))
        self.click_after_move(w, qx, qy, "pauseButton: Quit")  # on the release over it
        self.assertEqual(w.wait(60 * SLOW), 0)


class FullScreen1280x800(PanelCase):
    screen = "1280x800x24"

    def test_full_screen_takes_the_display_size_and_text_reads_on_the_sky(self):
        w = self.start()
        small = Layout(600, 400)
        self.wait_picture(w, lambda s: near(s.pixel(small.help[0] + 3, small.help[1] + 11), MDGRAY), "the help")
        w.key("Escape")
        self.wait_picture(w, lambda s: near(s.pixel(small.pause[0] + 1, small.pause[1] + 1), TAN), "the pause menu")
        self.click_after_move(w, *small.centre(small.button("FullScreen")), trace="pauseButton: FullScreen")
        self.wait_size(w, 1280, 800)
        self.assertEqual(w.geometry(), (0, 0, 1280, 800), "full screen covers the display from its corner")
        L = Layout(1280, 800)
        w.move(5, 395)  # the pointer off the menu
        s = self.wait_picture(w, lambda s: s.width == 1280 and near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN),
                              "the full-screen pause menu")
        self.expect_pause(s, L)
        w.key("Escape")
        # The status line over the black sky: before P the place is sky, after it the text reads there.
        status = L.saving_status
        sx, sy = status[0] + 2, status[1] + 2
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
        self.click_after_move(w, *L.centre(L.button("FullScreen")), trace="pauseButton: FullScreen")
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
        w.move(5, 395)  # the pointer off the menu
        w.key("Escape")
        s = self.wait_picture(w, lambda s: near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN), "the pause menu")
        self.expect_pause(s, L)
        self.click_after_move(w, *L.centre(L.button("Save")), trace="pauseButton: Save")
        self.assertEqual(w.close(), 0)

    def wall(self, s, W):
        """Bounding box (x0, x1, y0, y1) of the grey stone wall standing left of the walker."""
        x, y, w, h = self.WALL_AREA[W]
        pts = [(i, j) for j in range(y, y + h) for i in range(x, x + w) for p in [s.pixel(i, j)]
               if max(p) - min(p) < 18 and 90 < p[0] < 230]
        self.assertGreater(len(pts), 500, "the stone wall in the picture (%s)" % s.path)
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return [min(xs), max(xs), min(ys), max(ys)]


def backing_run(shot, y, x, ok):
    """The run of pixels around (x, y) of row y for which ok(pixel) holds: (left, width); (x, 0) when none."""
    if not ok(shot.pixel(x, y)):
        return x, 0
    a = b = x
    while a > 0 and ok(shot.pixel(a - 1, y)):
        a -= 1
    while b < shot.width - 1 and ok(shot.pixel(b + 1, y)):
        b += 1
    return a, b - a + 1


def light(p):
    return min(p) > 180


def red(p):
    return p[0] > 100 and p[1] < 60 and p[2] < 60


class Notices600(PanelCase):
    """Each command's line, and a fault, in the text band along the top at 600 x 400: a backing as wide as the
    text the command gives (so the line read is that one), light for what a command did, dark red for a fault."""

    def expect_line(self, w, text, fault=False, row=None, what=None):
        """Waits for the line in its row of the band (grabbed quickly: an info line fades after 2.5 s)."""
        row = row or Layout(600, 400).notice_row
        y, x = row[1] + 1, row[0] + row[2] // 2  # the backing's top row, above the letters
        want = len(text) * GW + 4
        ok = red if fault else light
        letters = (x - len(text) * GW // 2, y + 2, len(text) * GW, GH)
        deadline = time.monotonic() + 30 * SLOW
        while True:
            band = w.grab((0, 0, 600, 40))
            if abs(backing_run(band, y, x, ok)[1] - want) <= 1:
                break
            if time.monotonic() > deadline:
                self.fail("the band never showed %s" % (what or repr(text)))
            time.sleep(0.01)
        ink = sum(1 for p in band.region(*letters) if min(p) > 200) if fault else dark_count(band, *letters)
        self.assertGreater(ink, 20, "the letters of %r (white on red for a fault, black otherwise)" % text)
        return w.screenshot(settle=False)

    def test_each_command_and_a_fault_tell_the_player(self):
        w = self.start()
        L = Layout(600, 400)
        self.wait_picture(w, lambda s: near(s.pixel(L.help[0] + 3, L.help[1] + 11), MDGRAY), "the help panel")
        w.key("z")
        self.press_key(w, "c")
        self.expect_line(w, "Saved 91 chunks")
        self.press_key(w, "l", "gMem->yAngle")
        self.expect_line(w, "Walker at (-1.0, 0.5, -2.0) in chunk (0, 0)")
        w.combo(["ctrl", "z"])
        self.expect_line(w, "Nothing to undo")
        # A Push stroke in front of the walker, undone and redone.
        w.combo(["shift", "3"])
        w.key("1")
        start = len(w.trace())
        w.click(300, 285, button=3)
        w.wait_trace("mouseRelease: 1", start=start, timeout=30 * SLOW)
        w.combo(["ctrl", "z"])
        self.expect_line(w, "Undone: Push stroke")
        w.combo(["ctrl", "y"])
        self.expect_line(w, "Redone: Push stroke")
        # An information brush.
        w.key("6")
        start = len(w.trace())
        w.click(300, 285, button=3)
        w.wait_trace("chunkBrush", start=start, timeout=30 * SLOW)
        self.expect_line(w, "Chunk (0, 0): 216 faces, 127 vertices")
        # An item confirmed in the form.
        w.key("g")
        self.wait_picture(w, lambda s: near(s.pixel(L.form[0] + 1, L.form[1] + 40), UBU_DIR), "the form")
        self.click_after_move(w, L.form[0] + 100, L.form[1] + L.form[3] - 10, "addItemInv: 1 items")
        self.expect_line(w, "Furnace added to the Leather Backpack (1 item)")
        w.key("g")
        # A damaged chunk file: V tells it in a red line that outranks the info line, which goes a row up.
        with open(os.path.join(w.workdir, "world", "01"), "r+b") as f:
            f.truncate(100)
        self.press_key(w, "v", "reloadPrompt: ")  # the stroke and the item are unsaved: V asks first
        self.press_key(w, "Return", "worldLoaded")
        s = self.expect_line(w, "world/01 is damaged: left as it is, its chunk is missing", fault=True)
        self.expect_line(w, "Loaded 90 chunks from world/, 1 missing", row=L.status_row, what="the info a row up")
        self.keep(s, "panels_notices.png")
        self.assertIn("world/01 is damaged: left as it is, its chunk is missing", w.errors())
        self.assertEqual(w.close(), 0)


class PanelsEverySize(PanelCase):
    """Every combination of the help panel, the form and the inventory at 600 x 400, 800 x 600 and full screen
    (1280 x 800): each open panel wholly inside the window with its title and close mark whole, the one opened
    last on top, and both status lines (changed chunks, saving) whole in the band beside them."""

    def expect_panels(self, s, L, shown, stack):
        for name in shown:
            r = getattr(L, name)
            self.assertTrue(inside(r, L.W, L.H), "%s inside %dx%d" % (name, L.W, L.H))
            X, Y, W, _ = r
            # Where a panel opened later lies over this one, its own colours are not what shows.
            above = [getattr(L, n) for n in stack[stack.index(name) + 1:]]
            covered = lambda x, y: any(a[0] <= x < a[0] + a[2] and a[1] <= y < a[1] + a[3] for a in above)
            title = {"help": MDGRAY, "form": MDGRAY, "inv": UBU_DIR}[name]
            for x, y, want, what in ((X + W - 2, Y + 2, RED, "close mark"), (X + 3, Y + 11, title, "title, left"),
                                     (X + W - 3, Y + 27, title, "title, right")):
                if not covered(x, y):
                    self.expect_pixel(s, x, y, want, "%s %s at %dx%d" % (name, what, L.W, L.H))
        # The form and the inventory overlap at 600 x 400: the one opened last shows there.
        if "form" in shown and "inv" in shown and overlap(L.form, L.inv):
            x = max(L.form[0], L.inv[0]) + 20
            top = [n for n in stack if n in ("form", "inv")][-1]
            want = MDGRAY if top == "form" else UBU_DIR
            self.expect_pixel(s, x, max(L.form[1], L.inv[1]) + 20, want, "%s on top at %dx%d" % (top, L.W, L.H))
        # The status lines: the tan count at the right end of the band, the saving line left of it.
        self.expect_pixel(s, L.W - 8, 10, TAN, "the changed-chunk count at %dx%d" % (L.W, L.H))
        self.assertGreater(dark_count(s, L.W - 4 - 216, 4, 212, GH), 100, "the count's letters")
        sx = L.W - 4 - 216 - 4 - 180
        self.assertGreater(dark_count(s, sx + 2, 4, 176, GH), 80, "'Saving Unloaded Chunks'")
        self.expect_nothing_cut(s, flush=[L.form, L.inv] if L.W == 600 else [])

    def every_combination(self, w, L, state):
        keys = {"help": "z", "form": "g", "inv": "t"}
        for mask in range(8):
            want = [n for i, n in enumerate(("help", "form", "inv")) if mask & (1 << i)]
            for n in ("help", "form", "inv"):
                if (n in want) != (n in state["shown"]):
                    w.key(keys[n])
                    if n in want:
                        state["shown"].append(n)
                        state["stack"].remove(n)
                        state["stack"].append(n)
                    else:
                        state["shown"].remove(n)
            w.sync()
            s = w.screenshot()
            self.expect_panels(s, L, state["shown"], state["stack"])

    def test_every_panel_combination_at_three_sizes(self):
        w = self.start()
        L = Layout(600, 400)
        self.wait_picture(w, lambda s: near(s.pixel(L.help[0] + 3, L.help[1] + 11), MDGRAY), "the help panel")
        # A changed chunk (a Push stroke) and saving on: both status lines.
        w.combo(["shift", "3"])
        start = len(w.trace())
        w.click(300, 285, button=3)
        w.wait_trace("mouseRelease: 1", start=start, timeout=30 * SLOW)
        w.key("p")
        state = {"shown": ["help"], "stack": ["form", "inv", "help"]}
        self.every_combination(w, L, state)
        w._x("xdotool", "windowsize", str(w.wid), "800", "600")
        self.wait_size(w, 800, 600)
        self.every_combination(w, Layout(800, 600), state)
        w._x("xdotool", "windowsize", str(w.wid), "600", "400")
        self.wait_size(w, 600, 400)
        w.key("Escape")
        self.wait_picture(w, lambda s: near(s.pixel(L.pause[0] + 1, L.pause[1] + 1), TAN), "the pause menu")
        self.click_after_move(w, *L.centre(L.button("FullScreen")), trace="pauseButton: FullScreen")
        self.wait_size(w, 1280, 800)
        w.key("Escape")
        self.every_combination(w, Layout(1280, 800), state)
        # The stroke is unsaved: closing the full-screen window asks first, and N quits.
        start = len(w.trace())
        send_wm_delete(w.display, w.wid)
        w.wait_trace("quitPrompt: ", start=start, timeout=30 * SLOW)
        w.key("n")
        self.assertEqual(w.wait(60 * SLOW), 0)


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    SHOTS = os.environ.get("PANELS_SHOTS") or None
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
