"""program_command_run_test: the real program's command line, without a window: exit statuses and messages
for a table of argument lists, and --export-obj end to end, read back as text and by assimp.

Run: python3 tests/program_command_run_test.py PROGRAM [unittest names...]
"""

import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import EXIT_WAIT, REPO, span, work_folder  # noqa: E402

PROGRAM = None
SCALE = 18.0
USAGE_FIRST = "Usage: vizezuz [--world DIR] [--window WxH] [--fullscreen] [--quiet] [--help] [--version]\n"


def run(args, cwd, extra=None):
    """The program with args in cwd, without a display: none of these may need one."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(extra or {})
    return subprocess.run([PROGRAM] + args, cwd=cwd, env=env, capture_output=True, text=True,
                          timeout=span(EXIT_WAIT))


def file_name(a, b):
    w = max(len(str(a)), len(str(b)))
    part = lambda v: ("-" + str(-v).zfill(w - 1)) if v < 0 else str(v).zfill(w)
    return part(a) + part(b)


def chunk_offset(a, b):
    s60 = math.sin(math.pi / 3)
    return SCALE * 1.5 * a, SCALE * s60 * a + SCALE * s60 * 2 * b


# A small chunk a save could have written: a quad of two upward faces, corners at their own heights.
QUAD = [(0.0, 0.0, 0.0), (2.0, 0.5, 0.0), (0.0, 1.0, 2.0), (2.0, 1.5, 2.0)]
FACES = [(0, 2, 1), (1, 2, 3)]


def chunk_bytes(a, b, tiles):
    data = struct.pack("<4i", len(QUAD), len(FACES), a, b)
    for (x, y, z), t in zip(QUAD, tiles):
        data += struct.pack("<i3fi", 1, x, y, z, t)
    for f in FACES:
        data += struct.pack("<3i", *f)
    return data


def face_tile(t0, t1, t2):
    return (t1 if t1 == t2 else t0) % 9


def read_obj(path):
    """Objects of an OBJ in file order: name -> (vertex lines as floats, faces as (v, vt) corner lists)."""
    objects, order, verts, current = {}, [], [], None
    with open(path) as f:
        for line in f:
            p = line.split()
            if not p:
                continue
            if p[0] == "o":
                current = p[1]
                order.append(current)
                objects[current] = ([], [])
            elif p[0] == "v":
                verts.append(tuple(float(x) for x in p[1:4]))
                objects[current][0].append(verts[-1])
            elif p[0] == "f":
                objects[current][1].append([tuple(int(i) for i in c.split("/")) for c in p[1:]])
    return order, objects, verts


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.dir = work_folder("command-run-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        with open(os.path.join(self.dir, "afile"), "w") as f:
            f.write("not a folder")

    def test_argument_lists_give_their_status_and_messages(self):
        usage = run(["--help"], self.dir).stdout
        self.assertTrue(usage.startswith(USAGE_FIRST), usage)
        bad = lambda line: "^" + re.escape("vizezuz: " + line + "\n" + usage) + "$"
        cases = [
            # (arguments, status, standard output, standard error), as regular expressions
            (["--help"], 0, "^" + re.escape(usage) + "$", "^$"),
            (["-h", "--bogus"], 0, "^" + re.escape(usage) + "$", "^$"),
            (["--version"], 0, r"^vizezuz \d+\.\d+\.\d+\n$", "^$"),
            (["--bogus"], 2, "^$", bad("unknown option '--bogus'")),
            (["--quiet", "--bogus=1"], 2, "^$", bad("unknown option '--bogus'")),
            (["worlds"], 2, "^$", bad("unexpected argument 'worlds'")),
            (["--world"], 2, "^$", bad("--world needs a value (DIR)")),
            (["--world", ""], 2, "^$", bad("--world needs a folder, not an empty text")),
            (["--window", "599x400"], 2, "^$",
             bad("bad value '599x400' for --window: give WIDTHxHEIGHT, at least 600x400 and at most 16384x16384")),
            (["--window=800"], 2, "^$",
             bad("bad value '800' for --window: give WIDTHxHEIGHT, at least 600x400 and at most 16384x16384")),
            (["--fullscreen=no"], 2, "^$", bad("--fullscreen takes no value (given 'no')")),
            (["--export-obj"], 2, "^$", bad("--export-obj needs a value (OUT.obj)")),
            (["--world", "/"], 2, "^$",
             bad("bad value '/' for --world: the world needs a folder of its own, not the root")),
            (["--world", "afile"], 1, "^$", r"^vizezuz: the world folder 'afile' is not a folder\n$"),
            (["--export-obj", "o.obj"], 1, "^$", r"^vizezuz: no world folder world/ to export\n$"),
            (["--export-obj", "o.obj", "--world", "none"], 1, "^$",
             r"^vizezuz: no world folder 'none' to export: No such file or directory\n$"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                r = run(args, self.dir)
                self.assertEqual(r.returncode, status, r.stdout + r.stderr)
                self.assertRegex(r.stdout, out)
                self.assertRegex(r.stderr, err)
                self.assertEqual(sorted(os.listdir(self.dir)), ["afile", "res"], "nothing made")

    def test_quiet_leaves_the_trace_out_but_a_failed_start_on_standard_error(self):
        for env, said in ((None, "No display to show the window on: SDL fell back to its "),
                          ({"SDL_VIDEODRIVER": "no-such-driver"}, "SDL could not initialize! SDL Error: ")):
            with self.subTest(said):
                r = run(["--quiet"], self.dir, env)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stdout, "")
                self.assertRegex(r.stderr, "(?m)^" + re.escape(said))  # (below what a library may say)
                loud = run([], self.dir, env)
                self.assertTrue(loud.stdout.startswith("Resources: res/ in the working folder\n"), loud.stdout)
                self.assertIn(said, loud.stdout)

    def test_without_resources_here_or_installed_it_says_where_it_looked(self):
        bare = tempfile.mkdtemp(prefix="command-bare-")
        self.addCleanup(shutil.rmtree, bare, True)
        os.mkdir(os.path.join(bare, "world"))
        r = run(["--export-obj", "o.obj"], bare)
        self.assertEqual(r.returncode, 1)
        bindir = os.path.dirname(os.path.realpath(PROGRAM))
        self.assertFalse(os.path.isdir(os.path.join(bindir, "..", "share", "vizezuz")), "a build tree has no share/")
        self.assertEqual(r.stderr, "vizezuz: no resources: neither %s/res/ nor %s/../share/vizezuz/ is a folder\n"
                         % (os.path.realpath(bare), bindir))


class ExportTest(unittest.TestCase):
    """Chunk files (and a damaged one) exported by the real program, checked against the files' own bytes."""

    CHUNKS = {(0, 0): [0, 1, 1, 2], (-1, 1): [3, 3, 4, 4], (2, -3): [5, 6, 7, 8], (10, 7): [8, 0, 2, 2]}

    def setUp(self):
        self.dir = work_folder("command-export-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.world = os.path.join(self.dir, "isle")
        os.mkdir(self.world)
        for (a, b), tiles in self.CHUNKS.items():
            with open(os.path.join(self.world, file_name(a, b)), "wb") as f:
                f.write(chunk_bytes(a, b, tiles))
        with open(os.path.join(self.world, "05"), "wb") as f:
            f.write(chunk_bytes(0, 5, [0, 0, 0, 0])[:-5])  # cut short
        os.mkdir(os.path.join(self.dir, "out"))

    def export(self, *extra):
        return run(["--export-obj", "out/t.obj", "--world", "isle"] + list(extra), self.dir)

    def test_every_chunk_in_one_frame_with_the_damaged_file_named(self):
        r = self.export()
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        world = os.path.realpath(self.world) + "/"
        self.assertIn("Exported 4 chunks (8 triangles, 16 vertices) of %s to out/t.obj, with out/t.mtl and out/t.png\n"
                      % world, r.stdout)
        self.assertIn("Skipped 1 damaged chunk files (named on standard error)\n", r.stdout)
        self.assertIn("Export: skipped the damaged chunk file %s05\n" % world, r.stderr)
        self.assertEqual(sorted(os.listdir(os.path.join(self.dir, "out"))), ["t.mtl", "t.obj", "t.png"])

        order, objects, verts = read_obj(os.path.join(self.dir, "out", "t.obj"))
        self.assertEqual(order, ["chunk_%d_%d" % c for c in sorted(self.CHUNKS)], "in coordinate order")
        first = 1
        for (a, b) in sorted(self.CHUNKS):
            vs, fs = objects["chunk_%d_%d" % (a, b)]
            ox, oz = chunk_offset(a, b)
            for got, (x, y, z) in zip(vs, QUAD):
                self.assertAlmostEqual(got[0], x + ox, places=4)
                self.assertAlmostEqual(got[1], y, places=5)
                self.assertAlmostEqual(got[2], z + oz, places=4)
            tiles = self.CHUNKS[(a, b)]
            self.assertEqual(len(fs), 2)
            for face, want in zip(fs, FACES):
                self.assertEqual([c[0] for c in face], [first + i for i in want], "corners in the chunk's order")
                t = face_tile(*[tiles[i] for i in want])
                self.assertEqual([c[1] for c in face], [3 * t + 1, 3 * t + 2, 3 * t + 3], "the face's tile")
            first += len(vs)
        with open(os.path.join(self.dir, "out", "t.mtl")) as f:
            self.assertIn("map_Kd t.png\n", f.read())
        with open(os.path.join(self.dir, "out", "t.png"), "rb") as f, \
                open(os.path.join(REPO, "res", "Terrain", "atlas4.png"), "rb") as g:
            self.assertEqual(f.read(), g.read())

        a = subprocess.run(["assimp", "info", "out/t.obj", "--show-log"], cwd=self.dir, capture_output=True,
                           text=True, timeout=60)
        self.assertEqual(a.returncode, 0, a.stdout + a.stderr)
        counts = dict(re.findall(r"^(Meshes|Faces|Vertices|Materials):\s+(\d+)$", a.stdout, re.M))
        self.assertEqual(counts, {"Meshes": "4", "Faces": "8", "Vertices": "24", "Materials": "1"}, a.stdout)
        self.assertEqual([l for l in a.stdout.splitlines() if l.startswith(("Error", "Warn"))], [], a.stdout)
        self.assertIn("'t.png'", a.stdout)

    def test_quiet_keeps_standard_output_empty_and_faults_on_standard_error(self):
        r = self.export("--quiet")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, "")
        self.assertIn("Export: skipped the damaged chunk file %s/05\n" % os.path.realpath(self.world), r.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.dir, "out", "t.obj")))

    def test_a_failed_export_is_a_fault_and_keeps_the_last_one(self):
        self.assertEqual(self.export().returncode, 0)
        with open(os.path.join(self.dir, "out", "t.obj"), "rb") as f:
            last = f.read()
        os.remove(os.path.join(self.dir, "res"))
        os.mkdir(os.path.join(self.dir, "res"))  # a res/ here without the atlas
        r = self.export()
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stderr.endswith("\nvizezuz: export failed: cannot read the terrain atlas "
                                          "res/Terrain/atlas4.png: No such file or directory\n"), r.stderr)
        with open(os.path.join(self.dir, "out", "t.obj"), "rb") as f:
            self.assertEqual(f.read(), last)
        self.assertEqual(sorted(os.listdir(os.path.join(self.dir, "out"))), ["t.mtl", "t.obj", "t.png"])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
