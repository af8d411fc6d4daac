"""session_play_test: one whole play session of the real program under Xvfb, driven only through its window.

Walks across chunk borders and back, turns, strafes and jumps, pushes, pulls, smooths and paints the ground,
makes a structure item and places it, walks away with chunk saving on, saves, quits through the pause menu,
starts again in the same folder and reloads: the edits and the saved chunks come back.

Run: python3 tests/session_play_test.py PROGRAM SCREENSHOT [unittest names...]
SCREENSHOT is where a picture of the running program is written (for the README); its path is printed.
SESSION_SHOTS (environment), when set, names a folder that keeps the pictures of every stage.
"""

import math
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session_util import (REPO, TURN, Run, bug_lines, chunk_file_problem, file_name, hexagon,  # noqa: E402
                          folder_difference, span)
import atlascells  # noqa: E402  (tests/gui, on the path through session_util)
from layout import Layout  # noqa: E402

PROGRAM = None
SCREENSHOT = None
GROUND_Y = 0.501  # the unit's centre standing on flat ground
FLAT_CHUNK_BYTES = 16 + 127 * 20 + 216 * 12
TAN = (242, 217, 173)

# Picture regions, in window pixels of the 600 x 400 window.
SCENE = (290, 0, 310, 290)  # right of the help panel, above the hot bars
GROUND = (120, 245, 430, 50)  # the ground in front of the unit, below the character, above the bars
BESIDE_FURNACE = (330, 245, 220, 50)  # GROUND right of where the furnace is placed
SAVING_TEXT = (68, 2, 528, 18)  # the status row of the text band along the top, where the status lines go
# When the count ("Unsaved changes: 1 chunks, 1 structures, 1 items") leaves it too little room there, the saving
# line goes to the band's next status row, below the notice row.
SAVING_TEXT_BELOW = (68, 40, 528, 18)
SNOW_PATCH = (420, 295, 100, 45)  # inside the Snow stroke at (400, 285), on ground the other strokes left flat

# The picture checks. Each compares settled pictures (the screenshot waits until two frames are identical),
# and the software renderer draws an unchanged scene identically, so "the same" is exact. Each "changes"
# threshold is about half of what the change measures on a correct build (in brackets), so that a stroke
# that does nothing, or a much smaller one, fails.
PUSH_PULL_SMOOTH = {"Push": 0.04, "Pull": 0.025, "Smooth": 0.006}  # of GROUND [0.076, 0.047, 0.010]
PAINTED = 0.3  # of GROUND, the Snow stroke and all edits [0.61]
WALKED = 0.015  # of SCENE, three chunks away [0.033]
FURNACE = 0.06  # of the box around the placed furnace [0.126]
RELOADED = 0.3  # of GROUND, the stored edits against the flat ground [0.61]
RELOADED_MOVED = 0.12  # of BESIDE_FURNACE: stored edits against the edits as made, the unit settled anew [0.086]
SNOW_SHARE = 0.05  # the share of snow-white GROUND pixels, stored against as made [0.608 and 0.608 to 0.632]
# Flat ground is lit by 0.45 + 0.55 * dot(up, toLight), toLight being (2, 4, 3) normalised; the drawn
# Snow was 16 to 19 darker than its atlas cell so lit (texture compression and mipmaps), the nearest other
# cell (5) is over 60 away in blue, and Dirt, which a swapped atlas column and row draws, over 100.
FLAT_SHADE = 0.45 + 0.55 * 4 / 29 ** 0.5
TILE_TOLERANCE = 25
SNOW = 3


def count(text, what):
    return text.count(what)


def furnace_pixels(shot):
    """Grey stone pixels where the furnace is placed: the ground there is green or snow-white."""
    return sum(1 for (r, g, b) in shot.region(170, 180, 160, 110)
               if abs(r - g) < 14 and abs(g - b) < 14 and 40 < r < 160)

class PlaySession(unittest.TestCase):
    def setUp(self):
        base = tempfile.mkdtemp(prefix="session-")
        self.addCleanup(shutil.rmtree, base, True)
        # The program's working folder holds only res/ (and what the program makes there).
        self.dir = os.path.join(base, "work")
        os.mkdir(self.dir)
        os.symlink(os.path.join(REPO, "res"), os.path.join(self.dir, "res"))
        # SESSION_SHOTS names a folder that keeps the pictures of each stage for inspection.
        self.shots = os.environ.get("SESSION_SHOTS") or os.path.join(base, "shots")
        os.makedirs(self.shots, exist_ok=True)

    def shot(self, run, name):
        run.settle()
        return run.w.screenshot(os.path.join(self.shots, name + ".png"))

    def assertDiffers(self, a, b, region, least, what):
        d = a.diff(b, *region)
        self.assertGreater(d, least, "%s: only %.4f of the pixels changed" % (what, d))

    def assertSame(self, a, b, region, most, what):
        d = a.diff(b, *region)
        self.assertLess(d, most, "%s: %.4f of the pixels differ" % (what, d))

    def assertSnow(self, shot, what):
        """The Snow patch is drawn in Snow's atlas cell: nearest of all cells, within TILE_TOLERANCE."""
        cells = [atlascells.tile_colour(c) for c in range(9)]
        mean = shot.stats(*SNOW_PATCH)["mean"]
        lit = tuple(c / FLAT_SHADE for c in mean)
        self.assertEqual(atlascells.nearest(lit, cells), SNOW, "%s: drawn %s, cells %s" % (what, mean, cells))
        far = max(abs(a - b * FLAT_SHADE) for a, b in zip(mean, cells[SNOW]))
        self.assertLessEqual(far, TILE_TOLERANCE, "%s: drawn %s, Snow's cell %s" % (what, mean, cells[SNOW]))

    def snow_share(self, shot):
        px = shot.region(*GROUND)
        return sum(1 for p in px if min(p) > 140) / len(px)

    def assertStep(self, run, start, *texts):
        t = run.since(start)
        for text in texts:
            self.assertIn(text, t, "trace of the step")

    def assertOnGround(self, y, what):
        self.assertAlmostEqual(y, GROUND_Y, delta=0.01, msg=what)

    def assertWellFormed(self, files):
        for name, data in sorted(files.items()):
            self.assertIsNone(chunk_file_problem(name, data))

    # -- the stages ---------------------------------------------------------------------------------
    def walk_there_and_back(self, s):
        """W across three chunk borders along +Z, then S back to chunk (0, 0); every chunk that comes into
        the hexagon is generated (nothing is saved yet)."""
        start = s.mark()
        path = s.walk_chunks("w", 3)
        s.settle()
        _, end, _ = s.unit()
        far = end[1]
        self.assertEqual(path + [end] if end != path[-1] else path, [(0, k) for k in range(far + 1)],
                         "heading 0 walks along +Z, through chunks (0, 1), (0, 2), ...")
        self.assertGreaterEqual(far, 3)
        self.assertEqual(count(s.since(start), "ter: "), 11 * far, "each border brings 11 new chunks")
        far_shot = self.shot(s, "walked_away")
        back = s.mark()
        path = s.walk_chunks("s", far)
        s.settle()
        (_, y, _), chunk, _ = s.world_pos()
        self.assertEqual(chunk, (0, 0), "S walks back to the start chunk (passing %s)" % path)
        self.assertEqual(count(s.since(back), "ter: "), 11 * far)
        self.assertOnGround(y, "walking on flat ground keeps the unit on it")
        self.assertEqual(s.world_files(), {}, "walking with saving off writes nothing")
        return far_shot

    def turn_strafe_jump(self, s):
        (x0, _, z0), _, yaw0 = s.world_pos()
        self.assertEqual(yaw0, 0.0)
        s.hold_until("a", lambda st: st[2] / TURN <= -3, "A turns left by several tics")
        s.standing()
        _, _, yaw = s.world_pos()
        turns = yaw / TURN
        self.assertAlmostEqual(turns, round(turns), delta=1e-3, msg="in steps of pi/20")
        (x1, _, z1), _, _ = s.world_pos()
        s.hold_until("q", lambda st: (st[0][0] - x1) ** 2 + (st[0][2] - z1) ** 2 > 9.0, "Q strafes 3 units")
        s.standing()
        (x2, y2, z2), _, _ = s.world_pos()
        dx, dz = x2 - x1, z2 - z1
        length = (dx * dx + dz * dz) ** 0.5
        self.assertGreater(length, 3.0, "Q strafes")
        want = (-math.cos(yaw), math.sin(yaw))
        self.assertGreater((dx * want[0] + dz * want[1]) / length, 0.99, "Q moves towards (-cos, sin) of the heading")
        self.assertOnGround(y2, "strafing keeps the unit on the ground")
        s.turn_to(0)
        # Held, the unit jumps again on each landing, so the looks catch it in the air.
        s.hold_until("space", lambda st: st[0][1] > GROUND_Y + 0.7, "Space jumps")
        (_, y_land, _), _, _ = s.wait_state(lambda st: abs(st[0][1] - GROUND_Y) < 0.01, "the unit lands again")
        s.standing()
        self.assertOnGround(y_land, "and the unit lands again")
        self.assertLess(abs(x0 - x2) + abs(z0 - z2), 50)

    def edit_ground(self, s):
        """Back at the start place: push, pull, smooth and paint the ground in front of the unit."""
        s.w.key("r")
        pos, chunk, yaw = s.unit()
        self.assertEqual(chunk, (0, 0))
        self.assertEqual(yaw, 0.0)
        s.w.key("z")  # the help panel out of the way of the pictures
        flat = self.shot(s, "before_edits")
        again = self.shot(s, "before_edits_again")
        # (Below the text band along the top, where each settle's L tells the walker's place.)
        self.assertEqual(flat.region(0, 40, 600, 360), again.region(0, 40, 600, 360), "the standing scene is steady")

        s.w.combo(["shift", "3"])  # terrain brushes: Push, Pull, Smooth, ...
        steps = [("1", (300, 285), "Push"), ("2", (200, 285), "Pull"), ("3", (300, 285), "Smooth")]
        shot = flat
        for digit, (x, y), name in steps:
            s.w.key(digit)
            for _ in range(3):
                start = s.mark()
                s.right_click(x, y)
                s.w.wait_trace("mouseRelease: 1", start=s.w.wait_trace("\tterEditList() OVER", start=start,
                                                                      timeout=span(60)))
                self.assertStep(s, start, "grandBrush()", "lowFace: ")
            after = self.shot(s, "after_" + name.lower())
            self.assertDiffers(after, shot, GROUND, PUSH_PULL_SMOOTH[name], name + " changes the ground's picture")
            shot = after
        pushed_pulled = shot

        s.w.combo(["shift", "2"])  # texture brushes: Grass, Dirt, Stone, Snow, Iron
        s.w.key("4")
        start = s.mark()
        s.right_click(400, 285)
        s.w.wait_trace("\tterEditList() OVER", start=start, timeout=span(60))
        self.assertStep(s, start, "Texture Brush: 3")
        painted = self.shot(s, "after_paint")
        self.assertDiffers(painted, pushed_pulled, GROUND, PAINTED, "Snow paints the ground")
        self.assertDiffers(painted, flat, GROUND, PAINTED, "the edits show")
        self.assertSnow(painted, "the painted ground")
        return flat, painted

    def make_and_place_structure(self, s, before):
        s.w.key("g")
        s.settle()
        start = s.mark()
        s.left_click(540, 310)  # the form's Confirm bar (at 600 x 400 the form sits at 360, 40, 281 high, a Furnace)
        s.w.wait_trace("addItemInv: 1 items", start=start)
        self.assertStep(s, start, "CONFIRM", "addItemInv: 'Furnace' (id 6)")
        s.w.key("g")
        s.w.combo(["shift", "1"])
        start = s.mark()
        s.w.key("1")
        s.unit()
        self.assertStep(s, start, "len: 1", "myUis.itemScroll.index: 0")
        start = s.mark()
        s.right_click(250, 270)
        s.w.wait_trace("placeStruture()", start=start)
        self.assertStep(s, start, "mouseRelease: 1")
        s.w.combo(["shift", "3"])  # the preview goes with the item bar; the placed furnace stays
        s.w.move(590, 10)
        placed = self.shot(s, "structure_placed")
        self.assertDiffers(placed, before, (170, 180, 160, 110), FURNACE, "the furnace stands where it was placed")
        return placed

    def saving_on_walk_away_and_save(self, s):
        quiet = self.shot(s, "saving_off")
        s.w.key("p")
        s.w.key("z")  # the help panel back, for the picture of the whole program
        loud = self.shot(s, "saving_on")
        if quiet.stats(*SAVING_TEXT)["dark"] < 0.5:  # black text shows only where the scene behind is not dark
            row = max((SAVING_TEXT, SAVING_TEXT_BELOW), key=lambda r: loud.diff(quiet, *r))
            self.assertDiffers(loud, quiet, row, 0.05, "'Saving Unloaded Chunks' shows")
        if SCREENSHOT:
            os.makedirs(os.path.dirname(os.path.abspath(SCREENSHOT)), exist_ok=True)
            shutil.copyfile(loud.path, SCREENSHOT)
            print("screenshot of the running program: %s" % os.path.abspath(SCREENSHOT))
        start = s.mark()
        s.walk_chunks("w", 3)
        s.settle()
        _, end, _ = s.unit()
        s.w.wait_streamed(end, start)  # the chunks dropped on the way are in world/
        far = end[1]
        dropped = hexagon(0, 0) - hexagon(0, far)
        files = s.world_files()
        self.assertEqual(set(files), {file_name(a, b) for a, b in dropped},
                         "with saving on, exactly the dropped chunks are written")
        self.assertEqual(count(s.since(start), "saveTerrainFiles()"), len(dropped))
        self.assertWellFormed(files)
        self.assertEqual(count(s.w.save(), "saveTerrainFiles()"), 91, "C saves every loaded chunk")
        files = s.world_files()
        # C saves the placed furnace with the chunks, in a file of its own.
        structures = files.get("structures", b"").decode().splitlines()
        self.assertEqual(structures[:2], ["vizezuz structures 1", "1"], "the placed furnace is saved")
        # And the item the furnace came from, in the items file.
        items = files.get("items", b"").decode().splitlines()
        self.assertEqual(items[:2], ["vizezuz items 2", "1"], "the created item is saved")
        self.assertTrue(items[2].startswith("6 ") and items[2].endswith(" Furnace"), items)
        chunks = {n: d for n, d in files.items() if n not in ("structures", "items")}
        self.assertEqual(set(chunks), {file_name(a, b) for a, b in hexagon(0, 0) | hexagon(0, far)})
        self.assertWellFormed(chunks)
        flat_body = files[file_name(0, far + 5)][16:]
        self.assertEqual(len(flat_body) + 16, FLAT_CHUNK_BYTES)
        edited = sorted(n for n, d in chunks.items() if d[16:] != flat_body)
        self.assertTrue(edited, "the edited chunks are saved with their edits")
        for name in edited:
            self.assertIn(name, {file_name(a, b) for a, b in hexagon(0, 0, 1)}, "edits near the start place only")
        return far, files, edited

    def quit_through_pause_menu(self, s):
        s.w.key("Escape")
        menu = self.shot(s, "pause_menu")
        L = Layout(600, 400)
        self.assertTrue(all(abs(a - b) <= 3 for a, b in zip(menu.pixel(L.pause[0] + 2, L.pause[1] + 2), TAN)),
                        "the pause menu shows")
        qx, qy = L.centre(L.button("Quit"))
        s.w.move(qx, qy)  # inside the Quit button
        s.settle(drawn=False)
        start = s.mark()
        s.w.click(qx, qy)  # the button acts on the release over it
        status = s.w.wait()
        self.assertIn("pauseButton: Quit", s.since(start), "the click lands on the Quit button")
        self.assertEqual(status, 0, "quitting through the pause menu ends with status 0:\n" + s.w.errors()[-4000:])

    # -- the session --------------------------------------------------------------------------------
    def test_play_save_quit_restart_reload(self):
        with Run(PROGRAM, self.dir) as s:
            start_shot = self.shot(s, "start")
            (_, y, _), chunk, yaw = s.world_pos()
            self.assertEqual((chunk, yaw), ((0, 0), 0.0))
            self.assertOnGround(y, "the unit lands on the start-up ground")
            self.assertIn("initTers()", s.trace())
            far_shot = self.walk_there_and_back(s)
            self.assertDiffers(far_shot, start_shot, SCENE, WALKED, "the scene changes as the unit walks away")
            self.turn_strafe_jump(s)
            flat, edited = self.edit_ground(s)
            placed = self.make_and_place_structure(s, edited)
            self.assertGreater(furnace_pixels(placed), 10 * furnace_pixels(flat), "the furnace's stone is grey")
            far, saved, edited_names = self.saving_on_walk_away_and_save(s)
            self.quit_through_pause_menu(s)
            first_trace = s.trace()
        self.assertEqual(bug_lines(first_trace), [], "no BUG on intact ground")
        self.assertEqual(folder_difference(s.world_files(), saved), "", "nothing is saved at shut-down")

        with Run(PROGRAM, self.dir) as s:
            s.w.key("r")
            s.w.key("z")
            pos, chunk, yaw = s.unit()
            self.assertEqual((chunk, yaw), ((0, 0), 0.0))
            fresh = self.shot(s, "restart")
            # The stored edits come back at start-up, without any key; the unit settles again on the edited
            # ground, so the camera may stand a little apart: the same ground nearly everywhere, as much of it
            # snow, and the snow drawn as Snow.
            self.assertDiffers(fresh, flat, GROUND, RELOADED, "a start reads world/: not the flat ground")
            self.assertSame(fresh, edited, BESIDE_FURNACE, RELOADED_MOVED, "the stored edits come back at start-up")
            self.assertAlmostEqual(self.snow_share(fresh), self.snow_share(edited), delta=SNOW_SHARE)
            self.assertSnow(fresh, "the ground at start-up")
            # The placed furnace stands again where it was, the stored structures read at start-up too (the unit
            # settles a little apart, so its grey stone is looked for, not the same pixels).
            self.assertGreater(furnace_pixels(fresh), furnace_pixels(placed) // 2, "no furnace after a restart")
            start = s.mark()
            s.w.key("v")
            s.w.wait_trace("worldLoaded", start=start, timeout=span(60))
            t = s.since(start)
            self.assertLess(t.index("World Freed"), t.index("reinit"))
            self.assertLess(t.index("reinit"), t.index("worldLoaded"))
            self.assertNotIn("ter: ", t, "every chunk of the hexagon comes from its file")
            reloaded = self.shot(s, "reloaded")
            self.assertSame(reloaded, edited, BESIDE_FURNACE, RELOADED_MOVED, "V brings back the edits as made")
            self.assertAlmostEqual(self.snow_share(reloaded), self.snow_share(edited), delta=SNOW_SHARE)
            self.assertSnow(reloaded, "the reloaded ground")
            start = s.mark()
            path = s.walk_chunks("w", far)
            self.assertNotIn("ter: ", s.since(start), "walking back, the saved chunks are loaded, not generated")
            self.assertEqual(path[-1], (0, far))
            self.assertEqual(count(s.w.save(), "saveTerrainFiles()"), 91)
            self.assertEqual(folder_difference(s.world_files(), saved), "",
                             "the loaded chunks are the saved ones, byte for byte")
            self.assertEqual(bug_lines(s.trace()), [])
            status = s.w.close()
            self.assertEqual(status, 0, "closing the window ends with status 0:\n" + s.w.errors()[-4000:])
        # Besides world/ the program leaves nothing behind (no log files with the trace switches off);
        # stdout.txt and stderr.txt are the harness's captures.
        self.assertEqual(sorted(os.listdir(self.dir)), ["res", "stderr.txt", "stdout.txt", "world"])


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    SCREENSHOT = sys.argv[2] if len(sys.argv) > 2 and not sys.argv[2].startswith("Play") else None
    rest = sys.argv[3:] if SCREENSHOT else sys.argv[2:]
    unittest.main(argv=[sys.argv[0], "-v"] + rest)
