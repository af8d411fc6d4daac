"""session_robust_test: the real program over a world/ holding damaged chunk files, driven through its window.

A first run saves a sound world; four of its chunks around the walk are then replaced by a truncated file, a
file with absurd counts, a file with a face index out of range and a file that is not a chunk at all. A
second run reloads (V), walks into those chunks with saving on, reloads again and saves: it keeps running,
names each bad file once per reload, and leaves every bad file byte for byte as it was.

Run: python3 tests/session_robust_test.py PROGRAM [unittest names...]
"""

import os
import shutil
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session_util import (Run, bug_lines, chunk_file_problem, chunk_offset, file_name,  # noqa: E402
                          hexagon, span)
from vizwin import work_folder  # noqa: E402

PROGRAM = None
GROUND_Y = 0.501
VERTS, FACES = 127, 216  # a generated chunk


def damaged_files(good):
    """The four bad files, by chunk, made from good (chunk name -> bytes of a sound chunk file)."""
    def body(a, b):
        return good[file_name(a, b)]

    truncated = body(0, 3)[:16 + 20 * VERTS + 12 * 100]  # cut in the middle of the face records
    absurd = struct.pack("<2i", 0x7FFFFFFF, 0x7FFFFFFF) + body(1, 2)[8:]
    bad_index = bytearray(body(-1, 3))
    struct.pack_into("<i", bad_index, 16 + 20 * VERTS + 12 * 37 + 4, VERTS)  # one past the last vertex
    not_a_chunk = b"Notes for the next walk: the hill past the river, then left at the big tree.\n" * 3
    return {(0, 3): truncated, (1, 2): absurd, (-1, 3): bytes(bad_index), (0, 7): not_a_chunk}


def names_file(line, name):
    return ("(world/%s)" % name) in line


class DamagedWorld(unittest.TestCase):
    def setUp(self):
        self.dir = work_folder("session-robust-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def assertOneMessageEach(self, text, names, what):
        """text holds exactly one Bug line naming each of names, and no other Bug line about a chunk file."""
        lines = bug_lines(text)
        for name in names:
            about = [l for l in lines if names_file(l, name)]
            self.assertEqual(len(about), 1, "%s: one message for world/%s, got %s" % (what, name, about))
        others = [l for l in lines if "world/" in l and not any(names_file(l, n) for n in names)]
        self.assertEqual(others, [], what + ": no message about another file")

    def walk_into(self, s, steps, seconds, hole):
        """Turns to steps turns of pi/20 and holds W towards the missing chunk hole, then backs off with S. The
        unit stays on the sound ground all the way, stops at the edge of the hole and can walk away again.
        Checked as sub-tests, so that the checks of the files still run when the walk goes wrong."""
        s.turn_to(steps)
        states = s.walk_for("w", seconds, until_still=True)
        self.assertTrue(s.w.alive())
        for (x, y, z), chunk, _ in states:
            self.assertAlmostEqual(y, GROUND_Y, delta=0.01,
                                   msg="the unit stays on the sound ground (at %s in %s)" % ((x, y, z), chunk))
        (x, _, z), chunk, _ = states[-1]
        cx, cz = chunk_offset(*chunk)
        hx, hz = chunk_offset(*hole)
        d = ((hx - cx) ** 2 + (hz - cz) ** 2) ** 0.5
        reach = ((x - cx) * (hx - cx) + (z - cz) * (hz - cz)) / d  # towards the hole's side of the hexagon
        with self.subTest("walk up to the edge of the missing chunk %s" % (hole,)):
            self.assertGreater(reach, d / 2 - 1.5, "the unit stands in %s at %s" % (chunk, (x, z)))
        try:
            # Well back (about half a second of walking), so that the next walk starts clear of this edge.
            (x2, _, z2), _, _ = s.hold_until("s", lambda st: abs(st[0][0] - x) + abs(st[0][2] - z) > 8.0,
                                             "backing 8 units away", timeout=5)
        except TimeoutError as e:
            x2, z2 = x, z
            with self.subTest("walk away from the edge of the missing chunk %s" % (hole,)):
                self.fail("S held at %s: %s" % ((x, z), e))
        self.assertTrue(s.w.alive())
        return states

    def test_reload_and_walk_into_damaged_chunks(self):
        with Run(PROGRAM, self.dir) as s:
            s.w.save()
            self.assertEqual(s.trace().count("saveTerrainFiles()"), 91)
            status = s.w.close()
            self.assertEqual(status, 0, "closing the window ends with status 0:\n" + s.w.errors()[-4000:])
        good = s.world_files()
        bad = damaged_files(good)
        world = os.path.join(self.dir, "world")
        for (a, b), data in bad.items():
            with open(os.path.join(world, file_name(a, b)), "wb") as f:
                f.write(data)
        bad_names = {file_name(a, b): data for (a, b), data in bad.items()}
        near_start = [file_name(a, b) for a, b in bad if (a, b) in hexagon(0, 0)]
        self.assertEqual(len(near_start), 3)

        with Run(PROGRAM, self.dir) as s:
            self.assertOneMessageEach(s.trace(), near_start, "the start-up hexagon, read from world/")
            self.assertNotIn("ter: ", s.trace(), "start-up makes no stand-ins for the bad files")
            s.w.key("p")  # saving on: dropped chunks are written, and must never be written over a bad file
            start = s.mark()
            s.w.key("v")
            s.w.wait_trace("worldLoaded", start=start, timeout=span(60))
            first = s.since(start)
            self.assertOneMessageEach(first, near_start, "the reload around (0, 0)")
            self.assertNotIn("ter: ", first, "the reload does not make stand-ins for the bad files")
            (_, y, _), chunk, _ = s.world_pos()
            self.assertEqual(chunk, (0, 0))
            self.assertAlmostEqual(y, GROUND_Y, delta=0.01)

            # Straight on (+Z) through (0, 1) and (0, 2) to the edge of (0, 3); then towards (1, 2), then (-1, 3).
            states = self.walk_into(s, 0, 15.0, (0, 3))
            self.assertIn((0, 2), [c for _, c, _ in states], "the walk reaches the chunk beside the bad ones")
            self.walk_into(s, 7, 6.0, (1, 2))
            self.walk_into(s, -7, 6.0, (-1, 3))
            _, chunk, _ = s.world_pos()
            walked = s.since(start)
            for name in bad_names:
                self.assertTrue(any(names_file(l, name) for l in bug_lines(walked)), "world/%s is reported" % name)

            entered = s.path[1:]  # every chunk change streams in the hexagon around the new chunk
            start = s.mark()
            s.w.key("v")
            s.w.wait_trace("worldLoaded", start=start, timeout=span(60))
            # Every chunk of the hexagon is loaded or generated, but for the bad files.
            sound = {file_name(a, b) for a, b in hexagon(*chunk)} - set(bad_names)
            around = [file_name(a, b) for a, b in bad if (a, b) in hexagon(*chunk)]
            self.assertOneMessageEach(s.since(start), around, "the reload around %s" % (chunk,))
            saved = s.w.save().count("saveTerrainFiles()")
            self.assertEqual(saved, len(sound), "C saves the reloaded chunks; the bad files are not loaded")
            (_, y, _), _, _ = s.world_pos()
            self.assertAlmostEqual(y, GROUND_Y, delta=0.01)
            status = s.w.close()
            self.assertEqual(status, 0, "the program ends normally:\n" + s.w.errors()[-4000:])
            trace = s.trace()
        files = s.world_files()
        for name, data in bad_names.items():
            self.assertEqual(files.get(name), data, "world/%s is left byte for byte as it was" % name)
        for name, data in sorted(files.items()):
            if name not in bad_names:
                self.assertIsNone(chunk_file_problem(name, data))
        # A bad file is never loaded, so every load of the hexagon it lies in tries it again and names it once:
        # the start-up and the first reload around (0, 0), the reload around the walk's end, and each chunk
        # change on the walk (the unit moves at most a few units between two looks, a chunk is 27 or more
        # across: none is missed).
        counts = {name: sum(1 for l in bug_lines(trace) if names_file(l, name)) for name in bad_names}
        loads = [(0, 0), (0, 0), chunk] + entered
        want = {file_name(a, b): sum(1 for c in loads if (a, b) in hexagon(*c)) for a, b in bad}
        self.assertEqual(counts, want, "messages per bad file; the unit entered %s" % entered)
        others = [l for l in bug_lines(trace) if not any(names_file(l, n) for n in bad_names)]
        self.assertEqual(others, [], "no other BUG line")


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
