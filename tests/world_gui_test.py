"""world_gui_test: the stored world under the real program, driven through its window under Xvfb.

Edits the ground, saves with C and quits; starts again in the same folder: the edited ground is there without
any key, C rewrites byte-identical files, and walking away with saving on leaves every stored file unchanged.

Run: python3 tests/world_gui_test.py PROGRAM [unittest names...]
"""

import os
import re
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import SLOW, VizWin, folder_difference, work_folder  # noqa: E402

PROGRAM = None
GROUND = (120, 245, 430, 50)  # window pixels: the ground in front of the unit, below the character
CHUNK_NAME = re.compile(r"^-?\d+-?\d+$")
UNIT = re.compile(r"gMem->Position \(([^}]*)\}\s*gMem->chunkCoords \{([^}]*)\}\s*gMem->yAngle: (-?[\d.]+)\n")


class Run:
    """One run of the program in folder; every wait polls the trace or the picture, none is a fixed sleep."""

    def __init__(self, folder):
        self.folder = folder
        self.w = VizWin(PROGRAM, workdir=folder, window_timeout=180)

    def __enter__(self):
        self.w.__enter__()
        self.w.wait_trace("gLoop()", timeout=180 * SLOW)
        self.standing()
        return self

    def __exit__(self, *exc):
        self.w.__exit__(*exc)
        return False

    def unit(self):
        """Presses L and reads the unit's position and chunk; every event sent before it is then handled."""
        start = len(self.w.trace())
        self.w.key("l")
        deadline = time.monotonic() + 30 * SLOW
        while time.monotonic() < deadline:
            m = UNIT.search(self.w.trace(), start)
            if m:
                pos = tuple(float(s) for s in m.group(1).split(",") if s.strip())
                return pos, tuple(int(s) for s in m.group(2).split(","))
            if not self.w.alive():
                break
        raise TimeoutError("no unit lines after L:\n" + self.w.trace()[-3000:])

    def standing(self):
        """Waits until the unit (which starts above the ground) has landed and stays put."""
        seen = []
        deadline = time.monotonic() + 60 * SLOW
        while time.monotonic() < deadline:
            seen.append(self.unit())
            if len(seen) >= 3 and seen[-1] == seen[-2] == seen[-3]:
                return seen[-1]
        raise TimeoutError("the unit never came to rest: %s" % seen[-5:])

    def steady_shot(self, name):
        """A picture once two in a row agree on the ground: the events are handled and the frame is drawn.
        WORLD_SHOTS (environment), when set, names a folder that keeps it as name.png."""
        last = self.w.screenshot()
        for _ in range(40):
            shot = self.w.screenshot()
            if shot.diff(last, *GROUND) == 0:
                keep = os.environ.get("WORLD_SHOTS")
                if keep:
                    os.makedirs(keep, exist_ok=True)
                    shutil.copy(shot.path, os.path.join(keep, name + ".png"))
                return shot
            last = shot
        raise AssertionError("the picture never held still")

    def count(self, text):
        return self.w.trace().count(text)

    def save(self):
        """C, waited for until the save has finished; returns the stored chunk files."""
        done = self.w.save()
        if done.count("saveTerrainFiles()") != 91:
            raise AssertionError("C did not save the 91 chunks:\n" + done[-2000:])
        return self.files()

    def files(self):
        """The chunk files of world/: read once the save writing them has said it finished."""
        return {n: b for n, b in self.w.folder().items() if CHUNK_NAME.match(n)}

    def walk_to_next_chunk(self):
        _, first = self.unit()
        self.w.keydown("w")
        try:
            deadline = time.monotonic() + 60 * SLOW
            while time.monotonic() < deadline:
                _, chunk = self.unit()
                if chunk != first:
                    return chunk
        finally:
            self.w.keyup("w")
        raise TimeoutError("the unit never left chunk %s" % (first,))


def bug_lines(text):
    return [l for l in text.splitlines() if l.lstrip().startswith(("BUG", "Bug"))]


class StoredWorldTest(unittest.TestCase):
    def setUp(self):
        self.dir = work_folder("world-gui-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def push_ground(self, s):
        s.w.combo(["shift", "3"])  # the terrain brushes; 1 is Push
        s.w.key("1")
        for _ in range(3):
            # A press uses the pointer position read at the start of its tic: the pointer gets there first.
            s.w.move(300, 285)
            s.unit()
            start = len(s.w.trace())
            s.w.click(300, 285, button=3)
            s.w.wait_trace("mouseRelease: 1",
                           start=s.w.wait_trace("\tterEditList() OVER", start=start, timeout=60 * SLOW),
                           timeout=30 * SLOW)

    def test_the_stored_world_comes_back_and_walking_away_keeps_it(self):
        with Run(self.dir) as s:
            s.w.key("z")  # the help panel out of the way of the pictures
            s.unit()
            flat = s.steady_shot("flat")
            self.push_ground(s)
            s.unit()
            edited = s.steady_shot("edited")
            self.assertGreater(edited.diff(flat, *GROUND), 0.005, "Push changes the ground's picture")
            saved = s.save()
            self.assertEqual(len(saved), 91)
            self.assertEqual(s.w.close(60 * SLOW), 0)
        bodies = [data[16:] for data in saved.values()]
        flat_body = max(set(bodies), key=bodies.count)  # most chunks are untouched flat ones
        self.assertNotEqual(saved["00"][16:], flat_body, "the pushed chunk (0, 0) is stored with its edit")

        with Run(self.dir) as s:
            start_trace = s.w.trace()
            self.assertIn("initTers()", start_trace)
            self.assertEqual(bug_lines(start_trace), [])
            s.w.key("z")
            s.unit()
            again = s.steady_shot("restart")
            self.assertGreater(again.diff(flat, *GROUND), 0.005, "the start shows the stored edits, not flat ground")
            self.assertLess(again.diff(edited, *GROUND), 0.15, "the ground as it was left")

            self.assertEqual(folder_difference(s.save(), saved), "", "C rewrites the stored world byte for byte")

            s.w.key("p")  # saving on: the chunks dropped by walking are saved, and hold what their files hold
            s.unit()
            start = s.w.mark()
            chunk = s.walk_to_next_chunk()
            self.assertNotEqual(chunk, (0, 0))
            s.w.wait_streamed(chunk, start)
            self.assertGreaterEqual(s.count("saveTerrainFiles()"), 91 + 11, "the dropped chunks went through a save")
            self.assertEqual(folder_difference(s.files(), saved), "", "walking away leaves every stored file as it was")
            self.assertEqual(bug_lines(s.w.trace()), [])
            self.assertEqual(s.w.close(60 * SLOW), 0)


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
