"""keeping_gui_test: the real program under Xvfb at 600 x 400 keeps what the player makes: a start in a saved
world whose start point lies under a mound stands the walker on it; edits left behind by a walk with saving off
are written by C; V asks before it reloads over unsaved edits.

Run: python3 tests/keeping_gui_test.py PROGRAM [unittest names...]
Waits only on trace lines and on the picture.
"""

import collections
import os
import re
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import VizWin, read_folder, span, work_folder  # noqa: E402

PROGRAM = None
TAN = (242, 217, 173)
FEET = (300, 290)  # the ground just in front of the walker's feet in the start view
UNIT = re.compile(r"gMem->Position \(([^}]*)\}\s*gMem->chunkCoords \{([^}]*)\}")


def near(p, q, tol=8):
    return all(abs(a - b) <= tol for a, b in zip(p, q))


def world_files(folder):
    return read_folder(os.path.join(folder, "world"))


def prompt_shown(shot):
    """A prompt's tan panel across the middle of the window: tan rows above, between and below its buttons."""
    return sum(near(shot.pixel(300, y), TAN) for y in range(120, 280)) >= 8


def edited(files):
    """Chunk files whose records differ from a flat chunk's (the body most files share)."""
    chunks = {n: b for n, b in files.items() if re.fullmatch(r"[-0-9]+", n)}
    flat = collections.Counter(b[16:] for b in chunks.values()).most_common(1)[0][0]
    return {n for n, b in chunks.items() if b[16:] != flat}


class Run:
    def __init__(self, folder):
        self.w = VizWin(PROGRAM, workdir=folder)

    def __enter__(self):
        self.w.__enter__()
        self.w.ready()
        return self

    def __exit__(self, *exc):
        self.w.__exit__(*exc)
        return False

    def unit(self):
        """The walker's position and chunk, read back with L."""
        start = self.w.mark()
        self.w.key("l")
        self.w.wait_trace("gMem->yAngle", start=start)
        m = UNIT.search(self.w.trace()[start:])
        pos = [float(v) for v in m.group(1).replace(",", " ").split()]
        chunk = tuple(int(v) for v in m.group(2).replace(",", " ").split())
        return pos, chunk

    def strokes(self, digit, n, at=FEET):
        """n right presses at `at` with terrain brush digit (Shift+3 chooses the terrain-brush bar)."""
        self.w.combo(["shift", "3"])
        self.w.key(digit)
        self.w.move(*at)
        self.w.sync()
        for _ in range(n):
            start = self.w.mark()
            self.w.click(at[0], at[1], button=3)
            self.w.wait_trace("mouseRelease: 1", start=start)

    def save(self):
        return self.w.save()  # C, and the save's own word that it finished

    def picture(self, ok, what):
        deadline = time.monotonic() + span(60)
        while True:
            shot = self.w.screenshot()
            if ok(shot):
                return shot
            if time.monotonic() > deadline:
                raise AssertionError("the picture never showed %s (%s)" % (what, shot.path))


class KeepingTest(unittest.TestCase):
    def setUp(self):
        self.dir = work_folder("keeping-")
        os.mkdir(os.path.join(self.dir, "world"))
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_a_start_under_a_mound_stands_the_walker_on_it(self):
        with Run(self.dir) as r:
            r.w.key("z")  # the help panel out of the way
            r.strokes("2", 10)  # Pull, ten times at the walker's feet
            r.save()
            self.assertEqual(r.w.close(), 0, "all saved: the window closes at once")
        with Run(self.dir) as r:
            (_, y0, _), chunk = r.unit()
            time.sleep(2)  # two seconds of tics: a walker that falls is far below by then
            (_, y1, _), _ = r.unit()
            self.assertGreater(y0, 2.0, "the walker starts on the mound, not under it")
            # It may slide down the mound's side, never below the flat ground around it.
            self.assertGreater(y1, 0.45, "and stays on the ground: %.1f then %.1f" % (y0, y1))
            self.assertEqual(r.w.close(), 0)

    def test_edits_left_behind_by_a_walk_are_written_by_c(self):
        with Run(self.dir) as r:
            r.w.key("z")
            r.strokes("2", 3)
            r.w.hold("w", 12)  # saving off: the edited chunks stream out
            _, chunk = r.unit()
            self.assertGreaterEqual(max(abs(chunk[0]), abs(chunk[1]), abs(chunk[0] + chunk[1])), 6, chunk)
            r.w.key("r")
            r.save()
            files = world_files(self.dir)
            self.assertTrue(edited(files), "world/ holds the strokes made before the walk")
            self.assertEqual(r.w.close(), 0, "all saved: the window closes at once")

    def test_v_asks_before_it_reloads_over_unsaved_edits(self):
        with Run(self.dir) as r:
            r.w.key("z")
            r.save()
            r.strokes("2", 2)
            start = r.w.mark()
            r.w.key("v")
            r.w.wait_trace("reloadPrompt: ", start=start)
            self.assertRegex(r.w.trace()[start:], r"reloadPrompt: [1-9]\d* unsaved chunks\n")
            r.picture(prompt_shown, "the reload prompt")
            self.assertNotIn("World Freed", r.w.trace()[start:], "nothing reloaded before the answer")
            r.w.key("Escape")
            r.w.wait_trace("reloadPrompt: cancel", start=start)
            r.picture(lambda s: not prompt_shown(s), "the prompt gone")
            self.assertNotIn("World Freed", r.w.trace()[start:])
            start = r.w.mark()
            r.w.key("v")
            r.w.wait_trace("reloadPrompt: ", start=start)
            r.w.key("Return")
            r.w.wait_trace("worldLoaded", start=start)
            self.assertEqual(r.w.close(), 0, "the edits given up: nothing unsaved, the window closes at once")
        self.assertFalse(edited(world_files(self.dir)), "nothing was saved by the reload")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
