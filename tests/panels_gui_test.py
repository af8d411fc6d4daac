"""panels_gui_test: the panels of the real program under Xvfb, checked by pixel colour at their positions.

Usage: python3 panels_gui_test.py PROGRAM [TEST ...]
The screenshots are kept in the folder named by PANELS_SHOTS when it is set.
"""

import glob
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import VizWin  # noqa: E402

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


def near(p, want, tol=3):
    return all(abs(a - b) <= tol for a, b in zip(p, want))


def dark_count(shot, x, y, w, h):
    return sum(1 for p in shot.region(x, y, w, h) if max(p) < 50)


def ink_count(shot, x, y, w, h, bg):
    """Pixels of a label drawn over a plain bar of colour bg."""
    return sum(1 for p in shot.region(x, y, w, h) if max(abs(a - b) for a, b in zip(p, bg)) > 60)


class PanelCase(unittest.TestCase):
    def start(self):
        w = VizWin(program=PROGRAM, screen="1920x1080x24")
        w.__enter__()
        self.addCleanup(w.cleanup)
        w.ready()
        self.w = w
        return w

    def shot(self, w, name):
        path = os.path.join(SHOTS, name) if SHOTS else None
        return w.screenshot(path)

    def settle(self):
        self.w.sync()  # the events handled, then a frame drawn and swapped

    def expect_pixel(self, shot, x, y, want, what, tol=3):
        p = shot.pixel(x, y)
        self.assertTrue(near(p, want, tol), "%s at (%d, %d): %s, want %s" % (what, x, y, p, want))

    def click(self, w, x, y):
        # A press uses the pointer position read at the start of its tic: the pointer gets there a tic earlier.
        w.move(x, y)
        w.sync(drawn=False)
        w.click(x, y)

    def drag(self, w, x0, y0, x1, y1):
        w.move(x0, y0)
        w.sync(drawn=False)
        w.drag(x0, y0, x1, y1)

    def window_size(self, w, size):
        w.wait_for(lambda: w.geometry()[2:] == size, "the window becomes %d x %d" % size)
        w.sync()

    def count(self, w, text):
        return w.trace().count(text)


class StartUpAndPause(PanelCase):
    def test_help_hot_bars_pause_menu_and_its_buttons(self):
        w = self.start()
        s = self.shot(w, "panels_start.png")
        # Help panel: close mark, title bar with its title, 15 separators; the 14 lines at y 80 to 366.
        self.expect_pixel(s, 275, 45, RED, "help close mark")
        self.expect_pixel(s, 200, 60, MDGRAY, "help title bar")
        self.assertGreater(dark_count(s, 42, 54, 88, 14), 40, "'Help Screen' title")
        for i in range(15):
            self.expect_pixel(s, 270, 72 + 22 * i, DGRAY, "help separator %d" % i)
        w.key("z")
        self.settle()
        hidden = self.shot(w, "panels_help_hidden.png")
        self.assertFalse(near(hidden.pixel(275, 45), RED), "Z hides the help panel")
        for i in range(14):
            row = (42, 80 + 22 * i, 238, 14)
            if hidden.stats(*row)["mean"][1] > 60:  # black text shows only where the scene is not dark
                self.assertGreater(dark_count(s, *row) - dark_count(hidden, *row), 10, "help line %d" % i)
        w.key("z")
        # Texture-brush bar (x 560, cut by the window): "Iron" above, "Grass" current, "Dirt" below.
        self.expect_pixel(s, 595, 301, TAN, "texture bar previous row")
        self.expect_pixel(s, 599, 317, LGRAY, "texture bar current row")
        self.expect_pixel(s, 599, 333, TAN, "texture bar next row")
        self.assertGreater(dark_count(s, 560, 318, 40, 14), 20, "'Grass' label")
        self.assertFalse(near(s.pixel(400, 317), LGRAY), "the empty item bar draws nothing")

        # Escape: the pause menu (240, 80, 120, 160) with four buttons and 32-pixel labels.
        w.key("Escape")
        self.settle()
        p = self.shot(w, "panels_pause.png")
        self.expect_pixel(p, 245, 85, TAN, "pause panel")
        for y in (95, 135, 175, 205):
            self.expect_pixel(p, 345, y, UBU_DIR, "pause button at y %d" % y)
        self.expect_pixel(p, 345, 125, TAN, "gap between buttons")
        for y in (94, 134, 174, 204):
            self.assertGreater(dark_count(p, 254, y, 64, 26), 40, "pause label at y %d" % y)

        # Save writes every loaded chunk; a press in the gap above a button does nothing.
        self.click(w, 300, 95)
        w.wait_trace("buttonIndex: 0")
        self.settle()
        world = os.path.join(w.workdir, "world")
        saved = self.count(w, "saveTerrainFiles()")
        self.assertEqual(saved, 91)
        self.assertEqual(len(os.listdir(world)), 91)
        self.click(w, 300, 91)
        self.settle()
        self.assertEqual(self.count(w, "buttonIndex: 0"), 2)
        self.assertEqual(self.count(w, "saveTerrainFiles()"), saved)

        # Load brings back what world/ holds: emptied, the next Save has nothing to write.
        for f in glob.glob(os.path.join(world, "*")):
            os.remove(f)
        self.click(w, 300, 135)
        w.wait_trace("buttonIndex: 1")
        self.settle()
        self.click(w, 300, 95)
        self.settle()
        self.assertEqual(self.count(w, "buttonIndex: 0"), 3)
        self.assertEqual(self.count(w, "saveTerrainFiles()"), saved)

        # FullScreen: 1920 x 1080, the menu scaled, all three bars shown, the terrain-brush bar framed in gold.
        self.click(w, 300, 175)
        w.wait_trace("buttonIndex: 2")
        self.window_size(w, (1920, 1080))
        f = self.shot(w, "panels_fullscreen.png")
        self.expect_pixel(f, 775, 222, TAN, "full-screen pause panel")
        self.expect_pixel(f, 1140, 236, UBU_DIR, "full-screen Save button")
        # The bars keep their start-up rectangles (y 300); unpaused, the terrain-brush bar at x 800 shows.
        w.key("Escape")
        self.settle()
        f = self.shot(w, "panels_fullscreen_bars.png")
        self.expect_pixel(f, 798, 320, GOLD, "selected bar's gold frame", tol=4)
        self.expect_pixel(f, 990, 317, LGRAY, "terrain-brush bar current row")
        self.assertGreater(dark_count(f, 800, 318, 32, 14), 20, "'Push' label")
        self.expect_pixel(f, 990, 301, TAN, "terrain-brush bar previous row ('chunkInfo')")
        self.assertGreater(ink_count(f, 808, 302, 72, 14, TAN), 40, "'chunkInfo' label")
        self.assertFalse(near(f.pixel(558, 320), GOLD, 4), "an unselected bar has no frame")
        w.key("Escape")
        self.settle()
        self.click(w, 900, 320)  # FullScreen again, at its full-screen place
        self.window_size(w, (600, 400))

        # Quit ends the process with status 0.
        w.move(300, 215)
        w.sync(drawn=False)
        w.press(1)  # the window goes away on the press itself
        self.assertEqual(w.wait(), 0)
        w._x("xdotool", "mouseup", "1", check=False)


class FormAndInventory(PanelCase):
    def test_item_form_inventory_item_bar_drag_and_snap(self):
        w = self.start()
        w.key("z")  # the help panel out of the way
        w.key("g")
        self.settle()
        s = self.shot(w, "panels_form_shown.png")
        self.expect_pixel(s, 590, 200, GRAY, "item form background")
        self.expect_pixel(s, 598, 51, MDGRAY, "kind field")
        # Drag the form by its top strip 200 pixels left, to (320, 40).
        self.drag(w, 560, 45, 360, 45)
        self.settle()
        s = self.shot(w, "panels_form_structure.png")
        self.expect_pixel(s, 555, 45, RED, "form close mark after the drag")
        self.assertGreater(dark_count(s, 324, 54, 72, 14), 40, "'Structure'")
        self.assertGreater(dark_count(s, 324, 76, 56, 14), 40, "'Furnace' in the name field")
        self.assertGreater(dark_count(s, 324, 104, 40, 14), 30, "'Stats'")
        self.assertEqual(dark_count(s, 500, 126, 50, 14), 0, "no stat rows for a structure")
        # The kind field switches to Weapon: five stat rows with right-aligned values ("12.3" first).
        self.click(w, 400, 60)
        self.settle()
        s = self.shot(w, "panels_form_weapon.png")
        self.assertGreater(dark_count(s, 324, 54, 48, 14), 40, "'Weapon'")
        for i in range(5):
            self.assertGreater(dark_count(s, 324, 126 + 22 * i, 40, 14), 15, "stat label %d" % i)
            self.assertGreater(dark_count(s, 524, 126 + 22 * i, 32, 14), 15, "stat value %d" % i)
        self.click(w, 400, 60)  # back to Structure
        # Confirm three times: three Furnace items.
        for k in range(3):
            self.click(w, 400, 350)
            w.wait_for(lambda: self.count(w, "CONFIRM") == k + 1, "Confirm number %d" % (k + 1))
        self.settle()
        self.assertEqual(self.count(w, "CONFIRM"), 3)
        # T: the inventory over the form; dragged to the left edge it lists the bag and the three items.
        w.key("t")
        self.settle()
        self.drag(w, 300, 45, 20, 45)
        self.settle()
        s = self.shot(w, "panels_inventory.png")
        self.expect_pixel(s, 235, 45, RED, "inventory close mark")
        self.expect_pixel(s, 230, 60, UBU_DIR, "inventory name bar")
        self.assertGreater(dark_count(s, 2, 54, 128, 14), 60, "'Leather Backpack'")
        for k in range(3):
            self.assertGreater(dark_count(s, 2, 80 + 22 * k, 56, 14), 40, "item %d" % k)
        self.assertEqual(dark_count(s, 2, 146, 56, 14), 0, "no fourth item")
        # The item bar shows the items: current row and both neighbours.
        self.expect_pixel(s, 510, 317, LGRAY, "item bar current row")
        self.assertGreater(dark_count(s, 320, 318, 56, 14), 40, "item bar 'Furnace'")
        self.expect_pixel(s, 515, 301, TAN, "item bar previous row")
        self.expect_pixel(s, 515, 333, TAN, "item bar next row")
        # Drop the form 10 pixels right of the inventory's right edge and 5 lower: it snaps flush.
        self.drag(w, 400, 45, 330, 50)
        self.settle()
        self.assertIn("drop delta", w.trace())
        s = self.shot(w, "panels_snapped.png")
        self.expect_pixel(s, 475, 45, RED, "snapped form close mark")
        self.expect_pixel(s, 243, 60, MDGRAY, "snapped form kind field starts at x 242")
        self.assertFalse(near(s.pixel(241, 60), MDGRAY), "nothing of the kind field left of x 242")
        # While paused, a press outside the pause menu still reaches the form.
        w.key("Escape")
        self.settle()
        self.click(w, 450, 60)
        self.settle()
        self.assertIn("KIND", w.trace())
        s = self.shot(w, "panels_paused_form.png")
        self.assertGreater(dark_count(s, 244, 54, 48, 14), 40, "'Weapon' while paused")
        # Shift+1 selects the item bar: gold frame, and the structure's wireframe preview under the mouse.
        for k in ("Escape", "g", "t"):
            w.key(k)
        w.move(450, 250)
        self.settle()
        before = self.shot(w, "panels_no_preview.png")
        w.combo(["shift", "1"])
        self.settle()
        after = self.shot(w, "panels_preview.png")
        self.expect_pixel(after, 318, 320, GOLD, "item bar's gold frame", tol=4)
        self.assertGreater(after.diff(before, 380, 180, 140, 110), 0.02, "structure preview near the mouse")
        self.assertEqual(after.diff(before, 0, 0, 64, 64), 0.0, "the hot square stays")
        self.assertEqual(w.close(), 0)


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    SHOTS = os.environ.get("PANELS_SHOTS") or None
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
