"""scene_gui_test: the camera and the placed structures in the real program under Xvfb, driven with xdotool.

Long drags keep the character in view over the ground, Home brings back the start-up view; placed structures
are undone and redone, saved with C, and stand where they were after a restart; a damaged structures file is
loads its good lines, is reported by file and line and kept aside.

Run: python3 tests/scene_gui_test.py PROGRAM [unittest names...]
"""

import os
import shutil
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import SLOW, VizWin, work_folder  # noqa: E402
from layout import Layout  # noqa: E402

PROGRAM = None
SCENE = (300, 40, 260, 260)   # the scene right of the help panel, above the hot bars
LOWER = (300, 300, 260, 100)  # the lower part of the picture, beside the hot bars


class Run:
    """One run of the program in the folder dir (which holds res/ and world/)."""

    def __init__(self, folder):
        self.w = VizWin(PROGRAM, workdir=folder, window_timeout=180)

    def __enter__(self):
        self.w.__enter__()
        self.w.wait_trace("gLoop()", timeout=180 * SLOW)
        return self

    def __exit__(self, *exc):
        self.w.__exit__(*exc)
        return False

    def handled(self):
        """Presses L and waits for its trace: every event sent before it has then been handled."""
        start = len(self.w.trace())
        self.w.key("l")
        self.w.wait_trace("gMem->yAngle", start=start, timeout=30 * SLOW)

    def settled(self, timeout=60):
        """The picture once two screenshots in a row agree (the unit starts in the air and lands)."""
        deadline = time.monotonic() + timeout * SLOW
        shot = self.w.screenshot()
        while time.monotonic() < deadline:
            later = self.w.screenshot()
            if later.diff(shot) < 0.002 and later.stats(*SCENE)["dark"] < 0.5:
                return later
            shot = later
        raise TimeoutError("the picture never held still")

    def drag_scene(self, dy):
        """A left drag of dy pixels (negative: up) over the scene, in strokes that stay in the window."""
        while dy != 0:
            step = max(-300, min(300, dy))
            y0 = 50 if step > 0 else 350
            self.w.move(450, y0)
            self.w.drag(450, y0, 450, y0 + step, steps=15)
            dy -= step
        self.handled()


def character_pixels(shot):
    """Pixels of the character's blue shirt: nothing else in the scene is that blue."""
    n = 0
    for (r, g, b) in shot.region(*SCENE):
        if b > 100 and b > r + 50 and b > g + 30:
            n += 1
    return n


def is_ground(test, shot, what):
    s = shot.stats(*LOWER)
    r, g, b = s["mean"]
    test.assertLess(s["dark"], 0.05, what + ": the lower part of the picture is sky")
    test.assertTrue(g > r and g > b, "%s: the lower part of the picture is not grass: %s" % (what, s["mean"]))


def fresh_folder(structures=None):
    folder = work_folder("scene-gui-")
    os.mkdir(os.path.join(folder, "world"))
    if structures is not None:
        with open(os.path.join(folder, "world", "structures"), "wb") as f:
            f.write(structures)
    return folder


class CameraTest(unittest.TestCase):
    def test_long_drags_keep_the_character_in_view_and_home_restores_the_start(self):
        folder = fresh_folder()
        try:
            with Run(folder) as r:
                r.w.move(450, 5)  # over the sky: no brush outline on the ground in the compared pictures
                r.handled()
                start = r.settled()
                self.assertGreater(character_pixels(start), 40, "the character at start-up")
                r.drag_scene(-150)
                up = r.settled()
                self.assertGreater(character_pixels(up), 20, "after a 150 px drag up: no character")
                is_ground(self, up, "after a 150 px drag up")
                r.drag_scene(600)
                down = r.settled()
                self.assertGreater(character_pixels(down), 40, "after a 600 px drag down: no character")
                is_ground(self, down, "after a 600 px drag down")
                self.assertGreater(down.diff(up, *SCENE), 0.2, "the drag down did not turn the camera")
                r.w.key("Home")
                r.w.move(450, 5)
                r.handled()
                home = r.settled()
                # (Below the text band, where the L of each sync tells the walker's place.)
                self.assertLess(home.diff(start, 0, 40, 600, 360), 0.005, "Home did not bring back the start-up view")
                self.assertEqual(r.w.close(), 0)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def raise_ground(path, cx, cz, radius, dy):
    """Raises the vertices of the chunk file at path within radius of (cx, cz) (the chunk's frame) by dy."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    nv = struct.unpack_from("<i", data, 0)[0]
    raised = 0
    for v in range(nv):
        at = 16 + 20 * v
        exists, x, y, z = struct.unpack_from("<ifff", data, at)
        if exists and (x - cx) ** 2 + (z - cz) ** 2 < radius * radius:
            struct.pack_into("<f", data, at + 8, y + dy)
            raised += 1
    with open(path, "wb") as f:
        f.write(data)
    return raised


def sky_rows(shot, x=570, most=120):
    """How many rows down from the top the picture is black sky at column x (right of the notices' lines)."""
    for y in range(0, most):
        if max(shot.pixel(x, y)) > 30:
            return y
    return most


class PitchTest(unittest.TestCase):
    def test_the_pitch_comes_back_after_walking_off_a_mound(self):
        folder = fresh_folder()
        try:
            with Run(folder) as r:
                r.w.key("z")
                r.w.move(450, 5)
                r.handled()
                start = r.settled()
                horizon = sky_rows(start)
                self.assertGreater(horizon, 5, "the start view shows the sky at the top")
                # A mound under the eye, higher than the eye (10 above the walker, 7 behind it): the view must
                # look straight down to keep the eye above it.
                r.w.key("c")
                r.handled()
                self.assertGreater(raise_ground(os.path.join(folder, "world", "00"), -1.0, -9.0, 5.0, 12.0), 3)
                r.w.key("v")
                r.handled()
                steep = r.settled()
                self.assertEqual(sky_rows(steep), 0, "over the mound the view looks down: no sky")
                # Walking on, away from the mound: the pitch comes back to the start-up one.
                r.w.hold("w", 2.0)
                r.handled()
                back = r.settled()
                self.assertAlmostEqual(sky_rows(back), horizon, delta=3,
                                       msg="the sky is back where it was at the start (the chosen pitch)")
                self.assertEqual(r.w.close(), 0)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def structure_lines(folder):
    with open(os.path.join(folder, "world", "structures")) as f:
        lines = f.read().splitlines()
    return lines


class StructureTest(unittest.TestCase):
    def place(self, r, x, y):
        r.w.move(x, y)
        r.handled()  # the pointer is read at the start of a tic: let one pass see it there
        start = len(r.w.trace())
        r.w.click(x, y, button=3)
        r.w.wait_trace("placeStruture()", start=start, timeout=30 * SLOW)

    def save(self, r):
        r.w.save()  # returns once the chunks and the structures file are in place

    def test_placements_are_undone_redone_saved_and_stand_after_a_restart(self):
        folder = fresh_folder()
        try:
            with Run(folder) as r:
                r.w.key("z")  # the help panel out of the way
                r.w.move(450, 5)
                r.handled()
                plain = r.settled()
                start = len(r.w.trace())
                r.w.key("g")
                r.w.move(560, 310)
                r.handled()
                # The form's Confirm bar (the form sits at 360, 40, 281 high): a "Furnace" structure item.
                r.w.click(560, 310)
                r.w.wait_trace("addItemInv: 1 items", start=start, timeout=30 * SLOW)
                r.w.key("g")
                r.w.combo(["shift", "1"])  # the item bar
                self.place(r, 380, 200)
                self.place(r, 470, 260)
                r.w.combo(["ctrl", "z"])  # the second furnace goes
                self.save(r)
                self.assertEqual(len(structure_lines(folder)), 3, "after Ctrl+Z one structure is saved")
                r.w.combo(["ctrl", "y"])  # and comes back
                self.save(r)
                lines = structure_lines(folder)
                self.assertEqual(lines[:2], ["vizezuz structures 1", "2"])
                self.assertTrue(all(l.split()[0] == "5" and len(l.split()) == 10 for l in lines[2:]), lines)
                r.w.combo(["shift", "3"])  # back to the start-up bar: no preview follows the pointer
                r.w.move(450, 5)
                r.handled()
                placed = r.settled()
                self.assertGreater(placed.diff(plain, *SCENE), 0.01, "no furnace placed")
                self.assertEqual(r.w.close(), 0)
            with Run(folder) as r:
                self.assertNotIn("trelStructLoad", r.w.trace())
                r.w.key("z")
                r.w.move(450, 5)
                r.handled()
                again = r.settled()
                self.assertLess(again.diff(placed, *SCENE), 0.005, "the structures do not stand where they were")
                self.assertEqual(r.w.close(), 0)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def yellow(self, shot, region):
        """Pixels of the highlight's outline: nothing else in the scene is that yellow."""
        return sum(1 for (r, g, b) in shot.region(*region) if r > 200 and g > 180 and b < 90)

    def wait_saved(self, r, count):
        """C, then the structures file, which must hold count structures."""
        r.w.save()
        lines = structure_lines(r.folder)
        self.assertEqual(int(lines[1]), count, lines)
        return [l.split() for l in lines[2:]]

    def test_a_chosen_model_is_placed_pointed_at_turned_moved_and_removed(self):
        folder = fresh_folder()
        try:
            with Run(folder) as r:
                r.folder = folder
                r.w.key("z")
                # The form as laid out at 600 x 400: its model row 54 to 72 below its top, the picture a square
                # between that row and the Confirm bar (the form's own layout rule).
                fx, fy, fw, fh = Layout(600, 400).form
                side = min(fh - 22 - 4 - 82, fw - 8)
                picture = (fx + (fw - side) // 2, fy + 82, side, side)
                row = (fx + 200, fy + 63)
                r.w.key("g")
                r.w.move(*row)
                r.handled()
                furnace = r.w.screenshot()
                fire = sum(1 for (rr, g, b) in furnace.region(*picture) if rr > 200 and 60 < g < 200 and b < 80)
                self.assertGreater(fire, 10, "the picture shows the furnace's fire")
                for name in ("Wall", "Tree"):
                    start = len(r.w.trace())
                    r.w.click(*row)
                    r.w.wait_trace("clickCreateItem: 200, 63 MODEL", start=start, timeout=30 * SLOW)
                r.handled()
                tree = r.w.screenshot()
                self.assertGreater(tree.diff(furnace, *picture), 0.2, "the picture does not follow the model")
                green = sum(1 for (rr, g, b) in tree.region(*picture) if g > rr + 20 and g > b + 20)
                self.assertGreater(green, 1000, "the picture shows the tree")
                start = len(r.w.trace())
                confirm = (fx + 200, fy + fh - 10)
                r.w.move(*confirm)
                r.handled()
                r.w.click(*confirm)
                r.w.wait_trace("addItemInv: 'Tree' (id 6)", start=start, timeout=30 * SLOW)
                r.w.key("g")
                r.w.combo(["shift", "1"])
                self.place(r, 450, 230)
                rec = self.wait_saved(r, 1)[0]
                self.assertEqual(rec[:2], ["1", "4"], "a tree at its scale: %s" % rec)
                # Pointed at, it is outlined; the pointer elsewhere, it is not.
                near = (330, 40, 240, 240)
                r.w.move(450, 225)
                r.handled()
                self.assertGreater(self.yellow(r.w.screenshot(), near), 200, "no outline on the pointed tree")
                r.w.move(200, 10)
                r.handled()
                self.assertLess(self.yellow(r.w.screenshot(), near), 20, "an outline with the pointer away")
                # . turns it by 15 degrees to the right.
                r.w.move(450, 225)
                r.handled()
                start = len(r.w.trace())
                r.w.key("period")
                r.w.wait_trace("structEdit: turned structure", start=start, timeout=30 * SLOW)
                turned = self.wait_saved(r, 1)[0]
                self.assertAlmostEqual(float(turned[6]) - float(rec[6]), -0.2617994, places=5)
                # M carries it to the next right press.
                start = len(r.w.trace())
                r.w.key("m")
                r.w.wait_trace("structEdit: picked up structure", start=start, timeout=30 * SLOW)
                r.w.move(380, 280)
                r.handled()
                start = len(r.w.trace())
                r.w.click(380, 280, button=3)
                r.w.wait_trace("structEdit: moved structure", start=start, timeout=30 * SLOW)
                r.handled()
                self.assertNotIn("placeStruture()", r.w.trace()[start:], "the press that put it down placed another")
                moved = self.wait_saved(r, 1)[0]
                self.assertNotEqual(moved[2:5], turned[2:5])
                self.assertEqual(moved[5:8], turned[5:8])
                # Delete takes it away; Ctrl+Z brings it back where it was moved to.
                r.w.move(380, 275)
                r.handled()
                start = len(r.w.trace())
                r.w.key("Delete")
                r.w.wait_trace("structEdit: removed structure", start=start, timeout=30 * SLOW)
                self.wait_saved(r, 0)
                start = len(r.w.trace())
                r.w.combo(["ctrl", "z"])
                r.w.wait_trace("Undo: the removal of a structure", start=start, timeout=30 * SLOW)
                self.assertEqual(self.wait_saved(r, 1)[0], moved)
                self.assertEqual(r.w.close(), 0)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_damaged_structures_file_loads_its_good_lines_and_is_kept_aside(self):
        # Its first structure is sound and stands in front of the character; the second line is damaged.
        damaged = b"vizezuz structures 1\n2\n5 3 2 0 6 0 -0.5 0 0 0\n5 1 10 zero 5 0 0 0 0 0\n"
        folder = fresh_folder(damaged)
        clean = fresh_folder()
        kept = os.path.join(folder, "world", "structures.damaged-1")
        try:
            with Run(clean) as r:
                r.w.key("z")
                r.w.move(450, 5)
                r.handled()
                without = r.settled()
                self.assertEqual(r.w.close(), 0)
            with Run(folder) as r:
                want = "trelStructLoad: 'world/structures' line 4: malformed position; the line is skipped"
                r.w.wait_trace(want, timeout=30 * SLOW)
                r.w.wait_trace("kept as 'world/structures.damaged-1'", timeout=30 * SLOW)
                # On screen too: a fault notice (also written to standard error) by file and line.
                self.assertIn("world/structures line 4: malformed position (skipped)", r.w.errors())
                r.w.sync()  # a frame drawn since
                shot = r.w.screenshot(settle=False)
                red = sum(1 for (rr, g, b) in shot.region(0, 0, 600, 400) if rr > 90 and g < 40 and b < 40)
                self.assertGreater(red, 1000, "no fault notice drawn (%s)" % shot.path)
                r.w.key("z")
                r.w.move(450, 5)
                r.handled()
                self.assertGreater(r.settled().diff(without, *SCENE), 0.01, "the sound structure does not stand")
                start = len(r.w.trace())
                r.w.key("v")  # a reload reads it again and reports it again, keeping no second copy
                r.w.wait_trace(want, start=start, timeout=30 * SLOW)
                r.w.wait_trace("kept as 'world/structures.damaged-1'", start=start, timeout=30 * SLOW)
                self.assertEqual(r.w.close(), 0)
            with open(os.path.join(folder, "world", "structures"), "rb") as f:
                self.assertEqual(f.read(), damaged)
            with open(kept, "rb") as f:
                self.assertEqual(f.read(), damaged)
            self.assertFalse(os.path.exists(kept[:-1] + "2"), "a second copy of the same bytes")
        finally:
            shutil.rmtree(folder, ignore_errors=True)
            shutil.rmtree(clean, ignore_errors=True)


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
