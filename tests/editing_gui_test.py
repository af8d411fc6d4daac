"""editing_gui_test: sculpting in the real program under Xvfb: the brush outline on the ground under the pointer
(its size from the bracket keys, red beyond the reach), the brush line, right-button drags, and undo and redo of
a stroke or a whole drag with Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z, checked in the saved chunk files.

Run: python3 tests/editing_gui_test.py PROGRAM [unittest names...]
Every wait is on a trace line or on the picture settling; the screenshots are kept in EDITING_SHOTS when set.
"""

import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import SLOW, VizWin, folder_difference, work_folder  # noqa: E402

PROGRAM = None
SHOTS = os.environ.get("EDITING_SHOTS")
FLAT_CHUNK_BYTES = 16 + 127 * 20 + 216 * 12
POINTER = (300, 215)     # the ground about 2 units in front of the unit
AREA = (0, 0, 600, 340)  # the view above the hot bars' row along the bottom edge


FEW = 20  # gold pixels that the scene shows without any ring (a far entity's texture has a few)


def ring_pixels(shot, x, y, w, h):
    """Pixels of the outline's gold in the box: hardly anything else in the start-up view is that colour."""
    return [(x + i % w, y + i // w) for i, p in enumerate(shot.region(x, y, w, h))
            if p[0] > 200 and 150 < p[1] < 240 and p[2] < 110]


def far_ring_pixels(shot, x, y, w, h):
    """Pixels of the outline's red, drawn where the ground is beyond the brush's reach."""
    return [(x + i % w, y + i // w) for i, p in enumerate(shot.region(x, y, w, h))
            if p[0] > 170 and p[1] < 100 and p[2] < 100]


def ring_width(shot):
    """The outline's width on screen where it crosses the pointer's row (a far entity's few gold pixels lie
    elsewhere)."""
    xs = [x for x, _ in ring_pixels(shot, 0, POINTER[1] - 6, 600, 12)]
    return max(xs) - min(xs) if xs else 0


class Session:
    """One run of the program in a fresh folder holding res/ and an empty world/."""

    def __init__(self):
        self.dir = work_folder("editing-")
        os.mkdir(os.path.join(self.dir, "world"))
        self.w = VizWin(PROGRAM, workdir=self.dir, window_timeout=180)
        self.shots = 0

    def __enter__(self):
        self.w.__enter__()
        self.w.wait_trace("gLoop()", timeout=180 * SLOW)
        self.w.move(*POINTER)
        self.settled()  # the unit starts above the ground and lands within a few tics
        return self

    def __exit__(self, *exc):
        self.w.__exit__(*exc)
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

    def shot(self, name=None):
        self.shots += 1
        path = os.path.join(SHOTS, "%02d-%s.png" % (self.shots, name)) if SHOTS and name else None
        return self.w.screenshot(path)

    def settled(self, name=None, timeout=60, until=None):
        """Screenshots until two in a row agree (and until(shot) holds, when given); returns the last."""
        deadline = time.monotonic() + timeout * SLOW
        shot = self.shot()
        while time.monotonic() < deadline:
            later = self.shot()
            if later.diff(shot) < 0.003 and (until is None or until(later)):
                return self.shot(name) if name else later
            shot = later
        raise TimeoutError("the picture never settled%s" % (" as wanted" if until else ""))

    def command(self, keys, trace):
        """Sends a key or a key combination and waits for the trace line it prints; returns the text after."""
        start = len(self.w.trace())
        if len(keys) == 1:
            self.w.key(keys[0])
        else:
            self.w.combo(keys)
        end = self.w.wait_trace(trace, start=start, timeout=30 * SLOW)
        return self.w.trace()[start:end]

    def chunk_file(self):
        """Saves with C and returns the bytes of world/00 once the save has finished."""
        return self.world_files()["00"]

    def world_files(self):
        """Saves with C and returns every file of world/ by name once the save has finished."""
        self.w.save()
        return self.w.folder()


class OutlineTest(unittest.TestCase):
    def test_ring_under_the_pointer_while_a_brush_is_chosen(self):
        with Session() as s:
            s.w.key("z")  # the help panel covers the left of the view
            s.w.combo(["shift", "1"])  # the item bar: no brush, no ring
            plain = s.settled("item-bar", until=lambda sh: len(ring_pixels(sh, *AREA)) < FEW)
            s.w.combo(["shift", "3"])  # the terrain-brush bar, Push chosen
            ringed = s.settled("push", until=lambda sh: len(ring_pixels(sh, *AREA)) > 150)
            self.assertGreater(ringed.diff(plain, *AREA), 0.01)
            first = ring_pixels(ringed, *AREA)
            # The ring surrounds the pointer: gold on both sides of it, left and right, above and below.
            px, py = POINTER
            self.assertTrue(any(x < px - 40 for x, _ in first) and any(x > px + 40 for x, _ in first))
            self.assertTrue(any(y < py - 10 for _, y in first) and any(y > py + 10 for _, y in first))
            self.assertFalse([p for p in first if abs(p[0] - px) < 15 and abs(p[1] - py) < 8],
                             "the middle of the ring is the ground itself")

            # It follows the pointer from tic to tic.
            s.w.move(px + 60, py + 40)
            def mean_x(pixels):
                return sum(x for x, _ in pixels) / max(1, len(pixels))
            moved = s.settled("moved", until=lambda sh: len(ring_pixels(sh, *AREA)) > 150 and
                              mean_x(ring_pixels(sh, *AREA)) > mean_x(first) + 20)
            self.assertGreater(moved.diff(ringed, *AREA), 0.01)

            # A texture brush has a ring too.
            s.w.move(px, py)
            s.w.combo(["shift", "2"])
            s.settled("texture", until=lambda sh: len(ring_pixels(sh, *AREA)) > 150)

            # Over the sky there is nothing to draw on.
            s.w.move(px, 3)
            sky = s.settled("sky", until=lambda sh: len(ring_pixels(sh, *AREA)) < FEW)
            self.assertLess(len(ring_pixels(sky, *AREA)), FEW)
            self.assertEqual(s.w.close(), 0)


    def test_the_ring_turns_red_beyond_the_reach_and_a_press_there_says_so(self):
        # Ground far ahead of the unit is out of the brush's reach: a stroke there changes nothing, so the ring
        # is red there (and dashed), and a press says why nothing happens. Near the unit the ring is gold again.
        far = (300, 70)
        with Session() as s:
            s.w.key("z")
            s.w.combo(["shift", "3"])
            s.settled("near", until=lambda sh: len(ring_pixels(sh, *AREA)) > 150)
            s.w.move(*far)
            red = s.settled("far", until=lambda sh: len(ring_pixels(sh, *AREA)) < FEW and
                            len(far_ring_pixels(sh, *AREA)) > 60)
            self.assertTrue(any(abs(x - far[0]) > 40 for x, _ in far_ring_pixels(red, *AREA)), "a ring, not a dot")
            start = len(s.w.trace())
            s.w.click(*far, button=3)
            s.w.wait_trace("Too far to sculpt: walk closer", start=start, timeout=30 * SLOW)
            # The line shows on screen, in the notice band along the top, for a while.
            s.settled("told", timeout=10, until=lambda sh: sh.diff(red, 0, 0, 600, 40) > 0.01)
            s.command(["l"], "gMem->yAngle")  # every event before it has been handled, the stroke included
            said = s.w.trace()[start:]
            self.assertIn("lowFace:", said, "the pointer is over the ground")
            self.assertNotIn("faceToList4()", said, "the stroke beyond reach changed the ground")
            s.w.move(*POINTER)
            s.settled("near-again", until=lambda sh: len(ring_pixels(sh, *AREA)) > 150)
            self.assertEqual(s.w.close(), 0)

    def test_brackets_size_the_ring_and_the_brush_line_names_it(self):
        with Session() as s:
            s.w.key("z")
            s.w.combo(["shift", "3"])
            seven = s.settled("r7", until=lambda sh: len(ring_pixels(sh, *AREA)) > 150)
            wide7 = ring_width(seven)
            self.assertGreater(wide7, 100)
            for _ in range(4):
                s.w.key("bracketright")
            s.w.wait_trace("Brush: radius 11, strength 1.0", timeout=30 * SLOW)
            eleven = s.settled("r11", until=lambda sh: ring_width(sh) > 1.3 * wide7)
            # The brush line above the hot bars changed with the radius ("Push  r 7" to "Push  r 11").
            self.assertGreater(eleven.diff(seven, 0, 300, 600, 44), 0.002)
            for _ in range(8):
                s.w.key("bracketleft")
            s.w.wait_trace("Brush: radius 3, strength 1.0", timeout=30 * SLOW)
            three = s.settled("r3", until=lambda sh: 0 < ring_width(sh) < 0.7 * wide7)
            start = len(s.w.trace())
            s.w.combo(["shift", "bracketright"])
            s.w.wait_trace("Brush: radius 3, strength 1.5", start=start, timeout=30 * SLOW)
            # One digit of the line changes ("s 1.0" to "s 1.5"): a few dozen pixels.
            strong = s.settled("s15", until=lambda sh: sh.diff(three, 0, 300, 600, 44) > 0.0003)
            self.assertLess(abs(ring_width(strong) - ring_width(three)), 4,
                            "the strength leaves the ring as it was")
            self.assertEqual(s.w.close(), 0)


class DragTest(unittest.TestCase):
    def test_a_right_drag_dabs_along_its_path_and_is_one_undo_step(self):
        with Session() as s:
            s.w.key("z")
            s.w.key("7")  # Raise, the terrain-brush bar's seventh entry
            flat = s.world_files()
            start = len(s.w.trace())
            px, py = POINTER
            s.w.press(3, px, py)
            for i in range(1, 9):
                s.w.move(px + 6 * i, py)
                time.sleep(0.06)
            s.w.release(3)
            s.w.wait_trace("mouseRelease: 1", start=start, timeout=30 * SLOW)
            s.command(["l"], "gMem->yAngle")
            dabs = s.w.trace()[start:].count("brushVertical()")
            self.assertGreater(dabs, 3, "a held button keeps raising")
            dragged = s.world_files()
            self.assertTrue(dragged != flat, "the drag changed the ground")
            said = s.command(["ctrl", "z"], "Undo: stroke over")
            self.assertIn("Undo: stroke over", said)
            self.assertEqual(folder_difference(s.world_files(), flat), "",
                             "one undo gives back every chunk file as it was at the press")
            s.command(["ctrl", "z"], "Undo: nothing to undo")
            s.command(["ctrl", "y"], "Redo: stroke over")
            self.assertEqual(folder_difference(s.world_files(), dragged), "", "redo gives the drag's files again")
            self.assertEqual(s.w.close(), 0)


class UndoKeysTest(unittest.TestCase):
    def test_ctrl_z_undoes_and_ctrl_y_redoes_a_stroke(self):
        with Session() as s:
            help_area = (40, 50, 230, 330)
            before = s.settled("help-shown")
            said = s.command(["ctrl", "z"], "Undo: nothing to undo")
            self.assertNotIn("Undo: stroke", said)
            after = s.settled("ctrl-z-empty")
            self.assertLess(after.diff(before, *help_area), 0.01, "Ctrl+Z must not toggle the help panel")

            flat = s.chunk_file()
            self.assertEqual(len(flat), FLAT_CHUNK_BYTES)
            start = len(s.w.trace())
            s.w.click(*POINTER, button=3)  # Push, the terrain-brush bar's first entry, chosen at start
            s.w.wait_trace("\tterEditList() OVER", start=start, timeout=30 * SLOW)
            pushed = s.chunk_file()
            self.assertNotEqual(pushed, flat)

            self.assertIn("Undo: stroke over", s.command(["ctrl", "z"], "Undo: stroke over"))
            self.assertEqual(s.chunk_file(), flat, "undo gives back the chunk as it was")
            s.command(["ctrl", "y"], "Redo: stroke over")
            self.assertEqual(s.chunk_file(), pushed, "redo gives the stroke again")
            s.command(["ctrl", "z"], "Undo: stroke over")
            s.command(["ctrl", "shift", "z"], "Redo: stroke over")
            self.assertEqual(s.chunk_file(), pushed)

            # A reload clears the history.
            s.command(["v"], "worldLoaded")
            s.command(["ctrl", "z"], "Undo: nothing to undo")

            # Z alone still toggles the help panel.
            shown = s.settled()
            s.w.key("z")
            hidden = s.settled("help-hidden", until=lambda sh: sh.diff(shown, *help_area) > 0.05)
            self.assertGreater(hidden.diff(shown, *help_area), 0.05)
            self.assertEqual(s.w.close(), 0)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
