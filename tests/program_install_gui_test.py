"""program_install_gui_test: cmake --install into a temporary prefix, then the installed program started from
another folder (no res/ there) under Xvfb: it reads its installed resources, says so, draws, saves its world.

Run: python3 tests/program_install_gui_test.py PROGRAM BUILD_DIR [unittest names...]
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import REPO, SLOW, VizWin  # noqa: E402

PROGRAM = None
BUILD = None


def res_files(root):
    out = []
    for d, _, files in os.walk(root):
        out += [os.path.relpath(os.path.join(d, f), root) for f in files]
    return sorted(out)


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.prefix = os.path.realpath(tempfile.mkdtemp(prefix="install-prefix-"))
        self.play = os.path.realpath(tempfile.mkdtemp(prefix="install-play-"))
        for d in (self.prefix, self.play):
            self.addCleanup(shutil.rmtree, d, True)

    def test_the_installed_program_runs_from_another_folder(self):
        r = subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix], capture_output=True, text=True,
                           timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        program = os.path.join(self.prefix, "bin", "vizezuz")
        share = os.path.join(self.prefix, "share", "vizezuz")
        self.assertTrue(os.access(program, os.X_OK), program)
        want = res_files(os.path.join(REPO, "res"))
        self.assertEqual(res_files(share), want, "every resource under share/vizezuz/")
        _, differ, missing = filecmp.cmpfiles(os.path.join(REPO, "res"), share, want, shallow=False)
        self.assertEqual((differ, missing), ([], []))

        with VizWin(program, res=False, workdir=self.play, window_timeout=180,
                    args=["--world", "isle", "--window", "800x600"]) as w:
            w.wait_trace("gLoop()", timeout=180 * SLOW)
            out = w.trace()
            self.assertIn("Resources: %s/ (the installed share folder of %s)\n" % (share, program), out)
            compiled = [l[len("Compiling shader : "):] for l in out.splitlines() if l.startswith("Compiling shader : ")]
            self.assertEqual(len(compiled), 14)
            self.assertTrue(all(c.startswith(share + "/shader/") for c in compiled), compiled)
            for fault in ("cannot read shader source", "SOIL loading error", "trelReadModel:", "FontError",
                          "is not usable"):
                self.assertNotIn(fault, out)
            self.assertEqual(w.geometry(), (65, 24, 800, 600))
            w.ready()
            shot = w.screenshot()
            # The ground in front of the unit, right of the help panel and above the hot bars: lit and textured.
            ground = shot.stats(420, 300, 330, 180)
            self.assertLess(ground["dark"], 0.05, "ground is black")
            self.assertGreater(ground["distinct"], 200, "ground is one flat colour")
            self.assertEqual(w.save().count("saveTerrainFiles()"), 91)
            self.assertEqual(w.close(60 * SLOW), 0)
            saved = w.folder("isle")
        self.assertEqual(sorted(os.listdir(self.play)), ["isle", "stderr.txt", "stdout.txt"])
        self.assertEqual(len(saved), 91)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    BUILD = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
