"""program_gui_test: the real program in its window under Xvfb: window, picture, drawing modes, closing,
missing resources and a context without storage buffers.

Run: python3 tests/program_gui_test.py PROGRAM [unittest names...]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
import atlascells  # noqa: E402
from vizwin import EXIT_WAIT, POLL, REPO, START_WAIT, VizWin, span  # noqa: E402

PROGRAM = None


SHADER_ORDER = ["flatColor.vs", "flatColor.fs", "flatImg.vs", "flatImg.fs", "bmpColor.vs", "bmpColor.fs",
                "model.vs", "model.fs", "mod1.vertexshader", "mod1.fragmentshader", "terrain.vs", "terrain.fs",
                "SSBO1.vs", "SSBO1.fs"]


def settle(w):
    """Waits for the loop and its first frames."""
    w.ready()


def drawn(w):
    """Waits for the loop and for the picture to hold still (the unit starts 1.0 above the ground and lands
    within a few tics); returns the settled picture. The screenshot fails when it never holds still."""
    w.ready()
    return w.screenshot()


def world_files(w):
    folder = os.path.join(w.workdir, "world")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


class WindowTest(unittest.TestCase):
    def test_window_picture_and_close(self):
        with VizWin(PROGRAM) as w:
            self.assertEqual(w.title(), "Ogl (VizEzuz)")
            self.assertEqual(w.geometry(), (65, 24, 600, 400))
            shot = drawn(w)
            # The lower half looks at the ground in front of the unit: lit, textured, never flat black.
            # (Right of the character and left of the hot bars, where no panel is drawn.)
            ground = shot.stats(330, 200, 220, 200)
            self.assertLess(ground["dark"], 0.05, "ground is black")
            self.assertGreater(ground["distinct"], 200, "ground is one flat colour")
            # The character stands in the middle of the lower half: its pixels differ from the ground's
            # seen in the same rows to its left and right.
            body = shot.stats(285, 215, 30, 70)
            left = shot.stats(5, 215, 30, 70)
            right = shot.stats(420, 215, 30, 70)
            far = lambda a, b: max(abs(a["mean"][c] - b["mean"][c]) for c in range(3))
            self.assertGreater(far(body, left), 12, "no character left of centre? %s %s" % (body, left))
            self.assertGreater(far(body, right), 12, "no character right of centre? %s %s" % (body, right))
            self.check_hot_square(shot)
            self.assertEqual(w.close(), 0)
            self.assertEqual(world_files(w), [], "closing must not save the world")
            out = w.trace()
            # Every program is built once at start-up, the 2D ones first, and the atlas loads.
            compiled = [l[len("Compiling shader : "):] for l in out.splitlines() if l.startswith("Compiling shader : ")]
            self.assertEqual(compiled, ["res/shader/" + n for n in SHADER_ORDER])
            self.assertEqual(out.count("Linking program"), 7)
            self.assertNotIn("SOIL loading error", out)
            self.assertNotIn("loadShaders:", out)

    def check_hot_square(self, shot):
        """The hot square (the window's top-left 64 x 64) shows the middle cell of the atlas's bottom row (its
        box u 0.33 to 0.66, v 0 to 0.33): its pixels differ from that box scaled to 64 x 64 by 19 on average
        (mipmaps), from every other cell by 31 or more. Allowed: 25, and every other cell at least 1.5 times
        as far."""
        square = shot.region(0, 0, 64, 64)
        apart = lambda crop: sum(abs(a[c] - b[c]) for a, b in zip(square, crop.region(0, 0, 64, 64))
                                 for c in range(3)) / (64 * 64 * 3)
        far = {(col, row): apart(atlascells.cell_crop(col, row, 64)) for row in range(3) for col in range(3)
               if (col, row) != (1, 2)}
        mine = apart(atlascells.uv_crop(0.33, 0.0, 0.66, 0.33, 64))
        self.assertLess(mine, 25, "the hot square against its cell: %s, the others %s" % (mine, far))
        self.assertGreater(min(far.values()), 1.5 * mine, "the hot square is nearer another cell: %s, %s" % (mine, far))

    def test_sigterm_ends_with_status_0(self):
        with VizWin(PROGRAM) as w:
            settle(w)
            self.assertEqual(w.terminate(), 0)


class ModesTest(unittest.TestCase):
    def test_wireframe_and_gap_change_the_picture(self):
        with VizWin(PROGRAM) as w:
            plain = drawn(w)
            w.key("f")
            w.sync()
            wire = w.screenshot()
            # Lines over black; the storage-buffer test triangle (solid orange from the centre to the top and
            # right edges) is a debug switch's, not the player's.
            self.assertGreater(wire.stats(0, 210, 600, 190)["dark"], 0.3, "no wireframe")
            quarter = wire.region(300, 0, 300, 200)
            orange = [p for p in quarter if p[0] > 200 and 90 < p[1] < 190 and p[2] < 90]
            self.assertLess(len(orange), 30, "the test triangle is drawn over the wireframe (%s)" % wire.path)
            self.assertGreater(wire.stats(300, 0, 300, 200)["dark"], 0.3, "the upper right quarter shows lines on black")
            self.assertGreater(wire.diff(plain), 0.3)
            w.key("f")
            w.sync()
            back = w.screenshot()
            self.assertLess(back.diff(plain), 0.02, "wireframe off restores the picture")
            w.key("x")
            w.sync()
            gap = w.screenshot()
            # Chunks move apart: seams open (black sky shows through). The far ground is all one tile's colour,
            # so the seams are what changes: about 0.5 % of the upper half (600 px), nothing when they stay shut.
            self.assertGreater(gap.diff(plain, 0, 0, 600, 200), 0.0025, "the gap mode changes nothing")
            self.assertGreater(gap.stats(0, 0, 600, 200)["dark"], plain.stats(0, 0, 600, 200)["dark"] + 0.001,
                               "no seams open")
            self.assertEqual(w.close(), 0)


def res_copy(drop=(), empty=(), broken=()):
    """A res/ folder with the shaders only, less the dropped ones, the emptied ones truncated and the broken
    ones replaced by a source that does not compile."""
    root = tempfile.mkdtemp(prefix="program-res-")
    shutil.copytree(os.path.join(REPO, "res", "shader"), os.path.join(root, "res", "shader"))
    for name in drop:
        os.remove(os.path.join(root, "res", "shader", name))
    for name in empty:
        open(os.path.join(root, "res", "shader", name), "w").close()
    for name in broken:
        with open(os.path.join(root, "res", "shader", name), "w") as f:
            f.write("#version 430 core\nvoid main() { this is not a shader; }\n")
    font = os.path.join(REPO, "res", "UbuntuMono-R.ttf")
    if os.path.exists(font):
        shutil.copy(font, os.path.join(root, "res"))
    return root


class MissingResourcesTest(unittest.TestCase):
    def test_missing_images_models_and_shaders_are_reported(self):
        root = res_copy(drop=["model.fs"], empty=["SSBO1.vs"], broken=["terrain.fs"])
        try:
            with VizWin(PROGRAM, res=os.path.join(root, "res")) as w:
                plain = drawn(w)
                w.key("f")  # the test triangle's program did not build: its draw is left out
                w.sync()
                wire = w.screenshot()
                self.assertTrue(w.alive())
                status = w.close()
                out = w.trace()
        finally:
            shutil.rmtree(root, ignore_errors=True)
        self.assertEqual(status, 0)
        # The loop still draws: the panels (the help panel's red close mark, at y 41 to 48 with the panel at its
        # own place; the texture bar's current row) are there. The terrain's
        # program is refused and the test triangle's did not build, so wireframe on draws exactly the same
        # picture: no triangle, no lines.
        self.assertEqual(plain.pixel(275, 45), (255, 0, 0), "the help panel's close mark")
        grey = plain.pixel(470, 371)
        self.assertTrue(all(abs(c - 179) <= 3 for c in grey), "the texture bar's current row: %s" % (grey,))
        self.assertEqual(wire.data, plain.data, "a draw with a refused program is left out")
        self.assertEqual(out.count("SOIL loading error: '"), 1)
        self.assertIn("cannot read shader source 'res/shader/model.fs'", out)
        self.assertIn("cannot read shader source 'res/shader/SSBO1.vs'", out)
        # A compile error comes with the compiler's own log, and its program is refused.
        self.assertIn("compiling 'res/shader/terrain.fs' failed:", out)
        self.assertRegex(out, r"compiling 'res/shader/terrain.fs' failed:\n.*error", "the compile log")
        self.assertIn("the program of 'res/shader/terrain.vs' and 'res/shader/terrain.fs' is not usable", out)
        self.assertEqual(out.count("Compiling shader : "), 14)
        self.assertEqual(out.count("Linking program"), 7)


class ContextTest(unittest.TestCase):
    def test_context_without_storage_buffers_exits_nonzero(self):
        env = {"MESA_GL_VERSION_OVERRIDE": "4.1", "MESA_GLSL_VERSION_OVERRIDE": "410",
               "MESA_EXTENSION_OVERRIDE": "-GL_ARB_shader_storage_buffer_object"}
        with VizWin(PROGRAM, env=env, wait_window=False) as w:
            status = w.wait()
            out = w.trace()
        self.assertNotEqual(status, 0)
        self.assertIn("; asking for a compatibility context", out)  # the second request lacks it too
        self.assertRegex(out, r"The OpenGL context \(version .*\) lacks .*, which the terrain drawing needs\.\n")
        self.assertIn("Failed to initialize!", out)
        self.assertNotIn("gLoop()", out)


def run_bare(env, timeout):
    """Runs the program in a fresh folder holding res/, with exactly env; returns (completed run, files made)."""
    work = tempfile.mkdtemp(prefix="program-novideo-")
    try:
        os.symlink(os.path.join(REPO, "res"), os.path.join(work, "res"))
        r = subprocess.run([PROGRAM], cwd=work, env=env, capture_output=True, text=True, timeout=timeout)
        return r, sorted(os.listdir(work))
    finally:
        shutil.rmtree(work, ignore_errors=True)


# What start-up says before it starts SDL: where the resources and the world are.
START_LINES = r"^Resources: res/ in the working folder\nWorld: world/ \(autosaves in world-recovery/\)\n"


def unused_display():
    """A display number no X server uses: no socket and no lock file."""
    for n in range(300, 1000):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise RuntimeError("no free display number between 300 and 999")


class NoVideoTest(unittest.TestCase):
    def test_video_that_cannot_start_ends_start_up_cleanly(self):
        env = dict(os.environ, SDL_VIDEODRIVER="no-such-driver")
        r, made = run_bare(env, timeout=span(EXIT_WAIT))
        self.assertEqual(r.returncode, 1, "a start that failed is not a success:\n" + r.stderr[-3000:])
        self.assertRegex(r.stdout, START_LINES + r"SDL could not initialize! SDL Error: .+\nFailed to initialize!\n$")
        self.assertEqual(made, ["res"])


class NoDisplayTest(unittest.TestCase):
    """With no X server to show the window on, SDL falls back to a driver that shows nothing: the program
    must say so and stop at once, not run blind."""

    def test_no_display_exits_nonzero_at_once_with_the_reason(self):
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
        cases = [("DISPLAY unset", base, "(unset)"), ("nothing listens", dict(base, DISPLAY=unused_display()), None)]
        limit = span(10)  # start-up without a window takes well under a second
        for what, env, shown in cases:
            with self.subTest(what):
                began = time.monotonic()
                try:
                    r, made = run_bare(env, timeout=limit)
                except subprocess.TimeoutExpired:
                    self.fail("%s: still running after %.0f s: the program runs blind" % (what, limit))
                took = time.monotonic() - began
                self.assertEqual(r.returncode, 1, "%s:\n%s\n%s" % (what, r.stdout[-2000:], r.stderr[-2000:]))
                want = env.get("DISPLAY", shown)
                self.assertRegex(r.stdout, START_LINES + r"No display to show the window on: SDL fell back to its "
                                           r"'(offscreen|dummy)' video driver \(SDL Error: .*; DISPLAY=%s\)\n"
                                           r"Failed to initialize!\n$" % re.escape(want))
                self.assertNotIn("gLoop()", r.stdout)
                self.assertEqual(made, ["res"])
                self.assertLess(took, limit)

    def test_a_driver_asked_for_by_name_is_used(self):
        # Offscreen on purpose (SDL_VIDEODRIVER) is the user's choice: the program starts its loop.
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        env.pop("DISPLAY", None)
        # stdbuf works through LD_PRELOAD, which a sanitizer build would otherwise refuse to start with.
        env["ASAN_OPTIONS"] = ":".join(o for o in (env.get("ASAN_OPTIONS"), "verify_asan_link_order=0") if o)
        work = tempfile.mkdtemp(prefix="program-offscreen-")
        try:
            os.symlink(os.path.join(REPO, "res"), os.path.join(work, "res"))
            with open(os.path.join(work, "out.txt"), "wb") as out:
                p = subprocess.Popen(["stdbuf", "-oL", PROGRAM], cwd=work, env=env, stdout=out,
                                     stderr=subprocess.DEVNULL)
                try:
                    deadline = time.monotonic() + span(START_WAIT)
                    text = ""
                    while "gLoop()" not in text and p.poll() is None and time.monotonic() < deadline:
                        time.sleep(POLL)
                        with open(os.path.join(work, "out.txt"), "rb") as f:
                            text = f.read().decode(errors="replace")
                finally:
                    p.terminate()
                    p.wait(timeout=span(EXIT_WAIT))
        finally:
            shutil.rmtree(work, ignore_errors=True)
        self.assertIn("gLoop()", text)
        self.assertNotIn("No display", text)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
