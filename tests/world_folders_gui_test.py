"""world_folders_gui_test: worlds chosen with --world under the real program (Xvfb, xdotool): two worlds side
by side edited in turn keep their own files; the pause menu's Export writes the loaded ground beside its world.

Run: python3 tests/world_folders_gui_test.py PROGRAM [unittest names...]
"""

import math
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from layout import Layout  # noqa: E402
from vizwin import SLOW, VizWin, folder_difference, read_folder, send_wm_delete, work_folder  # noqa: E402

PROGRAM = None
CHUNK_NAME = re.compile(r"^-?\d+-?\d+$")
EXPORT_BUTTON = Layout(600, 400).centre(Layout(600, 400).button("Export"))  # the pause menu's Export at 600 x 400


class Run:
    """The program in folder with args; every wait is on its trace."""

    def __init__(self, folder, args):
        self.folder = folder
        self.w = VizWin(PROGRAM, workdir=folder, window_timeout=180, args=args)

    def __enter__(self):
        self.w.__enter__()
        self.w.wait_trace("gLoop()", timeout=180 * SLOW)
        self.sync()
        return self

    def __exit__(self, *exc):
        self.w.__exit__(*exc)
        return False

    def mark(self):
        return len(self.w.trace())

    def sync(self):
        start = self.mark()
        self.w.key("l")
        self.w.wait_trace("gMem->yAngle", start=start, timeout=60 * SLOW)

    def stroke(self, bar, digit, x, y):
        """A right press with brush digit of hot bar bar (Shift+bar) at (x, y); waits until it is applied."""
        self.w.combo(["shift", bar])
        self.w.key(digit)
        self.w.move(x, y)
        self.sync()  # the next pass reads the pointer where it now is
        start = self.mark()
        self.w.click(x, y, button=3)
        self.w.wait_trace("\tterEditList() OVER", start=start, timeout=60 * SLOW)
        self.w.wait_trace("mouseRelease: 1", start=start, timeout=60 * SLOW)

    def save(self):
        """C, and the wait for the save's end: every loaded chunk is written by then."""
        self.assertSaved(self.w.save())

    @staticmethod
    def assertSaved(text):
        if text.count("saveTerrainFiles()") != 91:
            raise AssertionError("C did not save the 91 chunks:\n" + text[-2000:])


def chunk_files(folder):
    """The chunk files of a folder the program has finished writing (read_folder refuses one mid-save)."""
    return {n: b for n, b in read_folder(folder).items() if CHUNK_NAME.match(n)}


class TwoWorldsTest(unittest.TestCase):
    def setUp(self):
        self.dir = work_folder("world-folders-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def play(self, world, strokes):
        """One run in world: the strokes, C, closing; returns the world's chunk files."""
        with Run(self.dir, ["--world", world]) as r:
            self.assertIn("World: %s/%s/ (autosaves in %s/%s-recovery/)" % (os.path.realpath(self.dir), world,
                                                                           os.path.realpath(self.dir), world),
                          r.w.trace())
            r.w.key("z")  # the help panel out of the way
            for s in strokes:
                r.stroke(*s)
            r.save()
            self.assertEqual(r.w.close(60 * SLOW), 0)
        return chunk_files(os.path.join(self.dir, world))

    def test_two_worlds_edited_in_turn_keep_their_own_files(self):
        push = ("3", "1", 300, 285)
        pull = ("3", "2", 250, 300)
        a1 = self.play("isle", [push, push])
        self.assertEqual(len(a1), 91)
        b1 = self.play("worlds/mesa", [pull])  # a deeper folder, made when missing
        self.assertEqual(len(b1), 91)
        self.assertEqual(folder_difference(chunk_files(os.path.join(self.dir, "isle")), a1), "",
                         "the other world's run leaves it alone")
        differ = {n for n in a1 if a1[n] != b1[n]}
        self.assertIn("00", differ, "each world holds its own edit of chunk (0, 0)")

        a2 = self.play("isle", [])  # its stored ground comes back at start-up: C rewrites it as it was
        self.assertEqual(folder_difference(a2, a1), "")
        a3 = self.play("isle", [("2", "4", 350, 290)])  # paint: only the isle changes
        self.assertNotEqual(folder_difference(a3, a1), "")
        self.assertEqual(folder_difference(chunk_files(os.path.join(self.dir, "worlds", "mesa")), b1), "")
        self.assertEqual(sorted(os.listdir(self.dir)), ["isle", "res", "stderr.txt", "stdout.txt", "worlds"],
                         "no world/ in the working folder")


class ExportButtonTest(unittest.TestCase):
    def setUp(self):
        self.dir = work_folder("world-export-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_export_writes_the_loaded_ground_with_its_edits_beside_the_world(self):
        with Run(self.dir, ["--world", "isle"]) as r:
            r.w.key("z")
            r.stroke("3", "1", 300, 285)  # an edit not saved: the export shows it
            r.w.key("Escape")
            r.w.move(*EXPORT_BUTTON)
            r.sync()
            start = r.mark()
            r.w.click(*EXPORT_BUTTON)
            at = r.w.wait_trace("Export: ", start=start, timeout=60 * SLOW)
            line = r.w.trace()[at:].splitlines()[0]
            self.assertIn("pauseButton: Export", r.w.trace()[start:])
            m = re.match(r"(\d+) chunks, (\d+) triangles written to (.*)$", line)
            self.assertTrue(m, line)
            self.assertEqual(int(m.group(1)), 91)
            self.assertEqual(m.group(3), os.path.realpath(self.dir) + "/isle.obj")
            triangles = int(m.group(2))
            r.w.key("Escape")
            start = r.mark()
            send_wm_delete(r.w.display, r.w.wid)
            r.w.wait_trace("quitPrompt: ", start=start, timeout=60 * SLOW)  # the edit is not saved: it asks
            r.w.key("n")
            self.assertEqual(r.w.wait(60 * SLOW), 0)
        self.assertEqual(chunk_files(os.path.join(self.dir, "isle")), {}, "the export saves nothing")
        for name in ("isle.obj", "isle.mtl", "isle.png"):
            self.assertTrue(os.path.exists(os.path.join(self.dir, name)), name)
        faces, lifted, objects = 0, 0, 0
        with open(os.path.join(self.dir, "isle.obj")) as f:
            current = None
            for l in f:
                if l.startswith("o "):
                    current = l.split()[1]
                    objects += 1
                elif l.startswith("f "):
                    faces += 1
                elif l.startswith("v ") and current == "chunk_0_0" and abs(float(l.split()[2])) > 0.05:
                    lifted += 1
        self.assertEqual(objects, 91)
        self.assertEqual(faces, triangles)
        self.assertGreater(lifted, 0, "the pushed ground is in the export")
        a = subprocess.run(["assimp", "info", "isle.obj", "--show-log"], cwd=self.dir, capture_output=True,
                           text=True, timeout=120)
        self.assertEqual(a.returncode, 0, a.stdout[-2000:] + a.stderr)
        self.assertIn("\nFaces:              %d\n" % triangles, a.stdout)
        self.assertNotIn("\nError", a.stdout)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
