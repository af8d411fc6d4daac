"""editing_gui_test: sculpting in the real program under Xvfb: the brush outline on the ground under the pointer,
and undo and redo of a stroke with Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z, checked in the saved chunk file.

Run: python3 tests/editing_gui_test.py PROGRAM [unittest names...]
Every wait is on a trace line or on the picture settling; the screenshots are kept in EDITING_SHOTS when set.
"""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import REPO, SLOW, VizWin  # noqa: E402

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


class Session:
    """One run of the program in a fresh folder holding res/ and an empty world/."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="editing-")
        os.symlink(os.path.join(REPO, "res"), os.path.join(self.dir, "res"))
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
        self.w.save()
        return self.w.folder()["00"]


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


    def test_no_ring_where_the_brush_cannot_reach(self):
        # Ground far ahead of the unit is out of the brush's reach: a stroke there changes nothing, so no ring
        # may promise one. Near the unit the ring is back.
        far = (300, 70)
        with Session() as s:
            s.w.key("z")
            s.w.combo(["shift", "3"])
            s.settled("near", until=lambda sh: len(ring_pixels(sh, *AREA)) > 150)
            s.w.move(*far)
            s.settled("far", until=lambda sh: len(ring_pixels(sh, *AREA)) < FEW)
            start = len(s.w.trace())
            s.w.click(*far, button=3)
            s.command(["l"], "gMem->yAngle")  # every event before it has been handled, the stroke included
            said = s.w.trace()[start:]
            self.assertIn("lowFace:", said, "the pointer is over the ground")
            self.assertNotIn("faceToList4()", said, "the stroke beyond reach changed the ground")
            s.w.move(*POINTER)
            s.settled("near-again", until=lambda sh: len(ring_pixels(sh, *AREA)) > 150)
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
