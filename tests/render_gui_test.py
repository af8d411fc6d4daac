"""render_gui_test: what the drawing passes put on the screen of the real program under Xvfb: distant ground in
its tile's colour, 2D passes whose programs did not build, the missing-atlas message.

Run: python3 tests/render_gui_test.py PROGRAM [unittest names...]
"""

import hashlib
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import REPO, SLOW, VizWin  # noqa: E402

PROGRAM = None


def settled(w, timeout=90):
    """The picture once two screenshots in a row are identical (the unit starts in the air and lands);
    fails at the deadline."""
    w.wait_trace("gLoop()", timeout=180 * SLOW)
    deadline = time.monotonic() + timeout * SLOW
    last = None
    while time.monotonic() < deadline:
        shot = w.screenshot()
        digest = hashlib.sha1(shot.data).hexdigest()
        # The lower half is ground once frames are drawn: two black frames before the first are no picture.
        if digest == last and shot.stats(0, shot.height // 2)["dark"] < 0.5:
            return shot
        last = digest
        time.sleep(0.1)
    raise AssertionError("the picture did not settle within %d s" % (timeout * SLOW))


def res_copy(drop=(), broken=()):
    """A full copy of res/, less the dropped files and with the broken shaders replaced by a source that
    does not compile (paths relative to res/)."""
    root = tempfile.mkdtemp(prefix="render-res-")
    shutil.copytree(os.path.join(REPO, "res"), os.path.join(root, "res"))
    for name in drop:
        os.remove(os.path.join(root, "res", name))
    for name in broken:
        with open(os.path.join(root, "res", name), "w") as f:
            f.write("#version 430 core\nvoid main() { this is not a shader; }\n")
    return root


def far(a, b):
    return max(abs(a[c] - b[c]) for c in range(3))


class GroundTest(unittest.TestCase):
    def test_distant_ground_keeps_its_tile_colour(self):
        # Start-up ground is flat grass: every face has the same tile and the same light, so the ground at the
        # horizon must have the mean colour of the ground near the unit. When coarse mip levels mix the atlas's
        # nine cells, the far band turns towards the whole atlas's grey-brown (measured: 37 levels off in
        # green); aliasing of the tile's own texels moves a band's mean by a few levels at most.
        with VizWin(PROGRAM, window_timeout=180) as w:
            shot = settled(w)
            self.assertEqual(w.close(), 0)
        x0, x1 = 300, 440  # right of the help panel, left of the tree and the furnace
        horizon = None
        for y in range(0, 150):
            if shot.stats(x0, y, x1 - x0, 1)["dark"] < 0.05:
                horizon = y
                break
        self.assertIsNotNone(horizon, "no ground below the sky in columns %d-%d" % (x0, x1))
        self.assertGreater(horizon, 5, "no sky above the ground: the view is not the start-up view")
        distant = shot.stats(x0, horizon + 3, x1 - x0, 8)["mean"]
        near = shot.stats(320, 255, 180, 35)["mean"]
        self.assertLess(far(distant, near), 10, "distant ground %s, near ground %s" % (distant, near))


class FailedProgramsTest(unittest.TestCase):
    def test_2d_passes_whose_programs_did_not_build_draw_nothing(self):
        # Drawn with program 0, the help panel, the hot bars and their text come out as white boxes.
        broken = ["shader/flatColor.fs", "shader/flatImg.fs", "shader/bmpColor.fs"]
        root = res_copy(broken=broken)
        try:
            with VizWin(PROGRAM, res=os.path.join(root, "res"), window_timeout=180) as w:
                shot = settled(w)
                self.assertEqual(w.close(), 0)
                out = w.trace()
        finally:
            shutil.rmtree(root, ignore_errors=True)
        for name in broken:
            self.assertIn("compiling 'res/%s' failed:" % name, out)
        white = sum(1 for p in shot.region(0, 0, shot.width, shot.height) if min(p) > 235)
        self.assertLess(white / (shot.width * shot.height), 0.002, "white boxes drawn with program 0")
        ground = shot.stats(40, 100, 240, 250)
        self.assertLess(ground["dark"], 0.05, "the 3D scene is still drawn where the help panel was")


class AtlasTest(unittest.TestCase):
    def test_missing_atlas_reports_its_own_load_result(self):
        # The model images load after the atlas: the message must carry the atlas's failure, not their success.
        root = res_copy(drop=["Terrain/atlas4.png"])
        try:
            with VizWin(PROGRAM, res=os.path.join(root, "res"), window_timeout=180) as w:
                w.wait_trace("gLoop()", timeout=180 * SLOW)
                self.assertEqual(w.close(), 0)
                out = w.trace()
        finally:
            shutil.rmtree(root, ignore_errors=True)
        lines = [l for l in out.splitlines() if l.startswith("SOIL loading error: '")]
        self.assertEqual(len(lines), 1, out)
        self.assertNotIn("Image loaded", lines[0])
        self.assertRegex(lines[0], r"^SOIL loading error: '.*(open|find|fail).*'$")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
