"""playing_gui_test: playing the real program under Xvfb with xdotool: walking, turning, jumping, reset, saving,
a Push stroke with the right button, reload, the saving of chunks dropped while walking, and placing a structure.

Run: python3 tests/playing_gui_test.py PROGRAM [unittest names...]
"""

import math
import os
import re
import shutil
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
import atlascells  # noqa: E402
from vizwin import SLOW, TAP, VizWin, folder_difference, pin_threads, send_wm_delete, span, work_folder  # noqa: E402

PROGRAM = None
SCALE = 18.0
HEX_RADIUS = 5  # the loaded hexagon: terrainViewRadius 6 keeps chunks closer than 6
FLAT_CHUNK_BYTES = 16 + 127 * 20 + 216 * 12

UNIT = re.compile(r"gMem->Position \(([^}]*)\}\s*gMem->chunkCoords \{([^}]*)\}\s*gMem->yAngle: (-?[\d.]+)\n")


def chunk_offset(a, b):
    """World offset (x, z) of chunk (a, b), as terToWorldNew gives it."""
    s60 = math.sin(math.pi / 3)
    return SCALE * 0.5 * 3 * a, SCALE * s60 * a + SCALE * s60 * 2 * b


def hexagon(ca, cb, r):
    return {(ca + a, cb + b) for a in range(-r, r + 1) for b in range(-r, r + 1) if abs(a + b) <= r}


def file_name(a, b):
    w = max(len(str(a)), len(str(b)))
    part = lambda v: ("-" + str(-v).zfill(w - 1)) if v < 0 else str(v).zfill(w)
    return part(a) + part(b)


class Session:
    """One run of the program in a fresh folder holding res/ and an empty world/."""

    def __init__(self):
        self.dir = work_folder("playing-")
        os.mkdir(os.path.join(self.dir, "world"))
        self.w = VizWin(PROGRAM, workdir=self.dir)

    def __enter__(self):
        self.w.__enter__()
        self.w.ready()
        self.standing()
        return self

    def standing(self):
        """Waits until two looks in a row find the unit at the same place (it starts 1.0 above the ground)."""
        last = [None]

        def still():
            now, last[0] = self.unit(), last[0]
            same = now == last[0]
            last[0] = now
            return same
        self.w.wait_for(still, "the unit comes to rest")

    def __exit__(self, *exc):
        self.w.__exit__(*exc)
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

    def unit(self):
        """Presses L and reads the unit's position, chunk and heading from the trace. Every event sent
        before it has then been handled (events are dispatched in order)."""
        start = len(self.w.trace())
        self.w.key("l", hold=TAP)
        self.w.wait_trace("gMem->yAngle: ", start=start)
        self.w.wait_for(lambda: UNIT.search(self.w.trace(), start), "the unit's lines after L")
        m = UNIT.search(self.w.trace(), start)
        pos = [float(s) for s in m.group(1).split(",") if s.strip()]
        chunk = [int(s) for s in m.group(2).split(",")]
        return pos, chunk, float(m.group(3))

    def world_pos(self):
        pos, chunk, yaw = self.unit()
        ox, oz = chunk_offset(*chunk)
        return (pos[0] + ox, pos[1], pos[2] + oz), chunk, yaw

    def hold_until(self, key, done, timeout=40):
        """Holds key (None: no key) until done((world position, chunk, heading)) holds; returns that state."""
        if key:
            self.w.keydown(key)
        try:
            deadline = time.monotonic() + span(timeout)
            while time.monotonic() < deadline:
                state = self.world_pos()
                if done(state):
                    return state
        finally:
            if key:
                self.w.keyup(key)
        raise TimeoutError("holding %s never reached the wanted state:\n%s" % (key, self.w.trace()[-2000:]))

    def walk_to_next_chunk(self, timeout=40):
        """Holds W until the unit's chunk changes (the tic rate under Xvfb varies with the machine's load)."""
        _, first, _ = self.unit()
        self.w.keydown("w")
        try:
            deadline = time.monotonic() + span(timeout)
            while time.monotonic() < deadline:
                _, chunk, _ = self.unit()
                if chunk != first:
                    return chunk
        finally:
            self.w.keyup("w")
        raise TimeoutError("the unit never left chunk %s" % first)

    def files(self):
        """world/'s files; read only once the save that wrote them has said it finished."""
        return self.w.folder()

    def count(self, text):
        return self.w.trace().count(text)


def well_formed(test, name, data):
    nv, nf, a, b = struct.unpack("<4i", data[:16])
    test.assertEqual(len(data), 16 + 20 * nv + 12 * nf, name)
    test.assertEqual(file_name(a, b), name)


class MovingTest(unittest.TestCase):
    def test_walk_turn_jump_and_reset(self):
        with Session() as s:
            (x0, y0, z0), chunk, yaw = s.world_pos()
            self.assertEqual(chunk, [0, 0])
            self.assertAlmostEqual(y0, 0.501, delta=0.01, msg="the unit stands on the flat ground")
            self.assertEqual(yaw, 0.0)

            # Keys are held until their effect shows: the tic rate under Xvfb varies with the machine's load.
            s.w.hold("w", 1.0)
            (x1, y1, z1), _, _ = s.world_pos()
            self.assertGreater(z1 - z0, 0.5, "W for a second walks forward along +Z at heading 0")
            (x1, y1, z1), _, _ = s.hold_until("w", lambda p: p[0][2] - z0 > 3.0)
            self.assertLess(abs(x1 - x0), 0.05)
            self.assertAlmostEqual(y1, 0.501, delta=0.01)

            _, _, yaw = s.hold_until("a", lambda p: p[2] < -0.4)
            turns = -yaw / (math.pi / 20)
            self.assertAlmostEqual(turns, round(turns), delta=1e-3, msg="A turns in steps of pi/20")

            s.hold_until("space", lambda p: p[0][1] > 1.2)  # Space jumps
            (_, y_land, _), _, _ = s.hold_until(None, lambda p: abs(p[0][1] - 0.501) < 0.002)
            self.assertAlmostEqual(y_land, 0.501, delta=0.01, msg="and the unit lands again")

            s.w.key("r")
            pos, chunk, _ = s.unit()
            self.assertEqual(chunk, [0, 0])
            self.assertAlmostEqual(pos[0], 0.4, delta=1e-4)
            self.assertAlmostEqual(pos[2], 0.4, delta=1e-4)
            self.assertAlmostEqual(pos[1], 0.5, delta=0.01)
            self.assertNotIn("BUG", s.w.trace())
            self.assertEqual(s.files(), {}, "walking with saving off writes nothing")
            self.assertEqual(s.w.close(), 0)


class WorldTest(unittest.TestCase):
    def test_save_push_and_reload(self):
        with Session() as s:
            s.w.save()
            flat = s.files()
            self.assertEqual(set(flat), {file_name(a, b) for a, b in hexagon(0, 0, HEX_RADIUS)})
            for name, data in flat.items():
                well_formed(self, name, data)
                self.assertEqual(len(data), FLAT_CHUNK_BYTES, name)

            # "Push" is the terrain-brush bar's first entry, selected at start. Pixel (300, 215) looks at the
            # ground about 2 units in front of the unit (its feet are drawn near y 240).
            # The press uses the pointer position read at the start of its tic: move there first.
            s.w.move(300, 215)
            s.w.sync(drawn=False)
            start = len(s.w.trace())
            s.w.click(300, 215, button=3)
            s.w.wait_trace("\tterEditList() OVER", start=start)
            self.assertIn("(lowChunk: 0)", s.w.trace()[start:])
            s.w.save()
            edited = s.files()
            self.assertNotEqual(edited["00"], flat["00"], "the pushed chunk is saved with its edit")
            for name, data in edited.items():
                well_formed(self, name, data)

            start = len(s.w.trace())
            s.w.key("v")
            s.w.wait_trace("worldLoaded", start=start)
            t = s.w.trace()[start:]
            self.assertLess(t.index("World Freed"), t.index("reinit"))
            self.assertLess(t.index("reinit"), t.index("worldLoaded"))
            _, chunk, _ = s.unit()
            self.assertEqual(chunk, [0, 0])
            s.w.save()
            self.assertEqual(folder_difference(s.files(), edited), "", "V brings back the same chunks with their edits")
            self.assertNotIn("BUG", s.w.trace())
            self.assertEqual(s.w.close(), 0)

    def test_saving_on_writes_the_chunks_dropped_by_walking(self):
        with Session() as s:
            s.w.key("p")
            start = s.w.mark()
            s.walk_to_next_chunk()
            s.standing()
            _, chunk, _ = s.unit()
            s.w.wait_streamed(chunk, start)  # the chunks dropped on the way in are saved
            dropped = hexagon(0, 0, HEX_RADIUS) - hexagon(chunk[0], chunk[1], HEX_RADIUS)
            files = s.files()
            self.assertTrue(dropped)
            for a, b in dropped:
                self.assertIn(file_name(a, b), files)
            for name, data in files.items():
                well_formed(self, name, data)
                self.assertEqual(len(data), FLAT_CHUNK_BYTES)
            # Off again: walking on drops chunks without writing them.
            s.w.key("p")
            before = set(files)
            start = s.w.mark()
            s.w.wait_streamed(s.walk_to_next_chunk(), start)
            self.assertEqual(set(s.files()), before)
            self.assertEqual(s.w.close(), 0)


class StructureTest(unittest.TestCase):
    def test_a_confirmed_structure_item_is_placed_with_the_right_button(self):
        with Session() as s:
            s.w.key("z")  # the help panel out of the way
            s.w.move(300, 215)
            s.w.sync()
            plain = s.w.screenshot()
            start = len(s.w.trace())
            s.w.key("g")
            s.w.move(560, 310)
            s.w.sync(drawn=False)
            s.w.click(560, 310)  # the form's Confirm bar (the form sits at 360, 40, 281 high): a "Furnace" item
            s.w.wait_trace("addItemInv: 1 items", start=start)
            s.w.key("g")
            s.w.combo(["shift", "1"])  # the item bar
            s.w.move(300, 215)
            s.w.sync()
            preview = s.w.screenshot()
            # The preview is a wireframe of the furnace around the pointer: most of the box around it is
            # untouched ground, but its lines change well over 1 % of it (about 6 % here); nothing else moved.
            self.assertGreater(preview.diff(plain, 250, 150, 100, 100), 0.03, "no wireframe preview")
            # (The sky below the text band along the top, which tells of the item added.)
            self.assertEqual(preview.diff(plain, 0, 40, 200, 60), 0.0, "only the preview changes the picture")
            start = len(s.w.trace())
            s.w.click(300, 215, button=3)
            s.w.wait_trace("placeStruture()", start=start)
            self.assertIn("mouseRelease: 1", s.w.trace()[start:])
            # Pointer over the sky: no preview, the placed furnace stays where it was put.
            s.w.move(300, 5)
            s.w.sync()
            placed = s.w.screenshot()
            self.assertGreater(placed.diff(plain, 250, 150, 100, 100), 0.05, "no furnace placed")
            self.assertEqual(placed.diff(plain, 0, 40, 200, 60), 0.0, "the furnace stands where it was placed")
            # The structure and its item are unsaved changes: closing asks first; N quits without saving.
            start = len(s.w.trace())
            send_wm_delete(s.w.display, s.w.wid)
            s.w.wait_trace("quitPrompt: 1 structures, 1 items", start=start)
            s.w.key("n")
            self.assertEqual(s.w.wait(), 0)


# The flat start-up ground faces straight up: the terrain shader lights it by 0.45 + 0.55 * dot(up, toLight),
# toLight being (2, 4, 3) normalised.
FLAT_SHADE = 0.45 + 0.55 * 4 / 29 ** 0.5
TILE_NAMES = ["Grass", "Dirt", "Stone", "Snow", "Iron"]
NEAR_GROUND = (40, 300, 300, 40)  # the nearest ground left of the hot bars, below the character
TILE_TOLERANCE = 20  # per channel; the drawn ground was 1 to 15 off (texture compression, mipmaps)
# The grey tiles' texture is even, so their drawn brightness follows the light closely: 0.80 to 0.83 of the
# cell's, the flat shade 0.859 less a few percent to mipmaps and compression. Unlit they would draw 0.93 or more.
GREY_TILES = ("Stone", "Snow", "Iron")
GREY_LIGHT = (0.76, 0.89)


def set_tiles(folder, k, sprinkle=None):
    """Every vertex of every chunk file in folder gets texture index k; with sprinkle, a scattered set of
    vertices, no two on one face, gets texture index sprinkle instead."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            data = bytearray(f.read())
        nv, nf = struct.unpack_from("<2i", data, 0)
        faces = [struct.unpack_from("<3i", data, 16 + 20 * nv + 12 * f) for f in range(nf)]
        odd = set()
        if sprinkle is not None:
            near = {v: set() for v in range(nv)}
            for face in faces:
                for v in face:
                    near[v].update(face)
            for v in range(nv):
                if not (near[v] - {v}) & odd:
                    odd.add(v)
        for v in range(nv):
            tile = sprinkle if v in odd else k
            struct.pack_into("<i", data, 16 + 20 * v + 16, tile)  # vertex record: exists, x, y, z, texture
        with open(path, "wb") as f:
            f.write(data)


def reload_tiles(s, k, sprinkle=None):
    set_tiles(os.path.join(s.dir, "world"), k, sprinkle)
    start = s.w.mark()
    s.w.key("v")
    s.w.wait_trace("worldLoaded", start=start)
    s.w.sync()
    return s.w.screenshot()


class TileTest(unittest.TestCase):
    def test_each_texture_index_draws_its_atlas_cell(self):
        """Ground whose every vertex carries texture index k is drawn in the colour of atlas cell k: the mean
        of the nearest ground, over the flat light, is within TILE_TOLERANCE of the mean of the cell's sample
        triangle and nearer to it than to any other cell's (the closest other cell is 10 away for Stone,
        over 25 for the rest; a swapped column and row draws Snow as Dirt, 100 off)."""
        cells = [atlascells.tile_colour(c) for c in range(9)]
        with Session() as s:
            s.w.key("z")  # the help panel out of the way
            s.w.save()
            for k, name in enumerate(TILE_NAMES):
                mean = reload_tiles(s, k).stats(*NEAR_GROUND)["mean"]
                lit = tuple(c / FLAT_SHADE for c in mean)
                with self.subTest(name):
                    self.assertEqual(atlascells.nearest(lit, cells), k,
                                     "%s (%d) drawn as %s; cells %s" % (name, k, lit, cells))
                    far = max(abs(a - b * FLAT_SHADE) for a, b in zip(mean, cells[k]))
                    self.assertLessEqual(far, TILE_TOLERANCE, "%s: drawn %s, cell %s" % (name, mean, cells[k]))
                    if name in GREY_TILES:
                        light = sum(mean) / sum(cells[k])
                        self.assertTrue(GREY_LIGHT[0] <= light <= GREY_LIGHT[1], "%s lit by %.3f" % (name, light))
            # Each face takes the tile most of its corners carry: Dirt everywhere, with a scattered Snow
            # vertex on some faces (never two on one face), draws Dirt only, whichever corner the Snow is at.
            shot = reload_tiles(s, TILE_NAMES.index("Dirt"), sprinkle=TILE_NAMES.index("Snow"))
            white = sum(1 for p in shot.region(*NEAR_GROUND) if min(p) > 140)
            self.assertEqual(white, 0, "a face with one Snow corner is drawn as Snow")
            self.assertEqual(atlascells.nearest(tuple(c / FLAT_SHADE for c in shot.stats(*NEAR_GROUND)["mean"]),
                                                cells), TILE_NAMES.index("Dirt"))
            self.assertEqual(s.w.close(), 0)


# The texture bar's rows in the 600 x 400 window (the bars in one row along the bottom): the current one at
# x 394 on light grey with black text, the previous and next ones 8 pixels further right on tan with dark grey
# text; the first 32 columns of each label are compared.
TAN = (242, 217, 173)
ROWS = {"current": (394, 365, False), "previous": (402, 349, True), "next": (402, 381, True)}


def row_ink(shot, row):
    """The label's pixels in a bar row, relative to the label's corner."""
    x0, y0, on_tan = ROWS[row]
    ink = (lambda p: max(abs(a - b) for a, b in zip(p, TAN)) > 60) if on_tan else (lambda p: max(p) < 100)
    return {(x - x0, y - y0) for x in range(x0, x0 + 32) for y in range(y0, y0 + 14) if ink(shot.pixel(x, y))}


def overlap(a, b):
    return len(a & b) / max(1, len(a | b))


class WheelTest(unittest.TestCase):
    def test_wheel_zooms_and_shift_wheel_steps_the_selected_bar_once_per_tic(self):
        with Session() as s:
            s.w.key("z")
            s.w.move(300, 150)
            s.w.sync()
            plain = s.w.screenshot()
            # A notch away from the user brings the camera closer: the character grows, the picture changes
            # (3 % of it for two notches); notches back restore it exactly.
            s.w.wheel(2)
            s.w.sync()
            near = s.w.screenshot()
            self.assertGreater(near.diff(plain, 0, 0, 600, 340), 0.015, "the wheel zooms")
            body = lambda shot: sum(1 for p in shot.region(250, 180, 100, 90) if p[2] > p[1] + 40)  # blue shirt
            self.assertGreater(body(near), body(plain) * 1.2, "closer, the character is bigger")
            s.w.wheel(-2)
            s.w.sync()
            # (Below the text band along the top, where each sync's L tells the walker's place.)
            back = s.w.screenshot()
            self.assertEqual(back.region(0, 40, 600, 360), plain.region(0, 40, 600, 360),
                             "zoomed back, the picture is the same")

            # Shift+wheel steps the selected bar (the texture brushes: Grass, Dirt, Stone, ...) and does not zoom.
            s.w.combo(["shift", "2"])
            s.w.sync()
            labels = [s.w.screenshot()]
            for notch, want in ((-1, 1), (-1, 2), (1, 1)):
                s.w.shift_wheel(notch, 300, 150)
                s.w.sync()
                labels.append(s.w.screenshot())
                start = s.w.mark()
                s.w.click(300, 285, button=3)  # the ground in front: a stroke with the current brush
                s.w.wait_trace("mouseRelease: 1", start=start)
                self.assertIn("Texture Brush: %d" % want, s.w.trace()[start:], "after a Shift+wheel notch %d" % notch)
            s.w.move(300, 150)
            s.w.sync()
            shifted = s.w.screenshot()
            # The far scene left of the brush ring and below no panel or status text shows where the camera is.
            self.assertEqual(shifted.diff(plain, 64, 40, 150, 70), 0.0, "Shift+wheel leaves the camera where it was")
            self.assertGreater(shifted.diff(plain, 394, 347, 96, 48), 0.1, "the texture bar shows another row")
            # The bar's rows show the right labels: after a step down, the previous row shows what the current
            # row showed before and the current row what the next row showed (the same glyphs: their ink
            # overlaps by over 0.9 here, different labels by under 0.3).
            for before, after in ((labels[0], labels[1]), (labels[1], labels[2])):
                self.assertGreater(overlap(row_ink(before, "current"), row_ink(after, "previous")), 0.75,
                                   "the current label moves up to the previous row")
                self.assertGreater(overlap(row_ink(before, "next"), row_ink(after, "current")), 0.75,
                                   "the next label becomes the current one")
                self.assertLess(overlap(row_ink(before, "current"), row_ink(after, "current")), 0.5,
                                "the current row shows another label")
            # The strokes left unsaved changes: closing asks first, and N quits without saving.
            start = s.w.mark()
            send_wm_delete(s.w.display, s.w.wid)
            s.w.wait_trace("quitPrompt: ", start=start)
            s.w.key("n")
            self.assertEqual(s.w.wait(), 0)


BETWEEN = 1.25  # pictures per tic, at the least, while the walker walks


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


class FramesTest(unittest.TestCase):
    """The picture changes at the display's rate (60 a second under Xvfb, which has no vertical sync) while the
    walker walks, between tics that stay 20 a second. Counted from outside: the window's middle is grabbed as
    fast as the X server answers and every change counts. A picture drawn only at the tics changes at most once
    a tic, so the pictures must come at least a quarter more often than the tics counted in the same walk: that
    fails the old picture clearly (20 against 25 and more) and does not hang on the machine's speed (a 2-core
    machine under load, another GUI test beside, drew 38 a second). How fast frames are drawn is the frame
    benchmark's concern; the figures are printed. The sanitizer build walks the same frames for the sanitizers
    and checks only the tics: a frame there costs several times more, and on two loaded cores it drew 19
    pictures a second at 16 tics, a count that says how busy the machine is, not whether frames come between
    tics."""

    def walk_and_count(self, s, what):
        """Holds W for 6 s, counting pictures in the middle 3 s; returns (pictures per second, tics per second),
        the tics from the distance walked at the walking speed, 1.0 a tic."""
        (x0, _, z0), _, _ = s.world_pos()
        began = time.monotonic()
        s.w.keydown("w")
        try:
            time.sleep(1.5)
            frames, grabs = s.w.count_frames(3.0)
            time.sleep(1.5)
        finally:
            s.w.keyup("w")
            held = time.monotonic() - began
        s.standing()
        (x1, _, z1), _, _ = s.world_pos()
        walked = math.hypot(x1 - x0, z1 - z0)
        # Speed 0.6 in the first tic held, then 1.0; the tic after the release brakes to 0.4 and the next stops:
        # n tics held walk n.
        tics = walked
        print("%s: %.1f pictures a second (%.0f grabs a second), %.2f tics a second (%.1f walked in %.2f s), "
              "load %s" % (what, frames, grabs, tics / held, walked, held, load_average()))
        return frames, tics / held

    def test_pictures_between_tics_while_walking_and_20_tics_a_second(self):
        with Session() as s:
            frames, rate = self.walk_and_count(s, "600 x 400")
            # The key's press and release each land within a tic of the clock read here: +-2 tics in about 120.
            if SLOW == 1:
                self.assertGreaterEqual(frames, BETWEEN * rate, "the picture changes only with the tics")
                self.assertAlmostEqual(rate, 20.0, delta=0.6)
            else:
                # The loop does not make up tics it was too late for, and the sanitizer build on two loaded cores
                # is late often (16.6 a second measured there): only a rate above 20 is a fault there, or one far
                # below it.
                self.assertLessEqual(rate, 20.6, "more than 20 tics a second")
                self.assertGreaterEqual(rate, 10.0, "the tics come at half their rate or less")
            # Standing still nothing moves: the picture holds (one picture a tic is drawn, all alike).
            still, _ = s.w.count_frames(1.0)
            self.assertLess(still, 1.5, "the picture changes while nothing moves")

    def test_pictures_between_tics_on_two_cores(self):
        cpus = sorted(os.sched_getaffinity(0))
        if len(cpus) < 2 or SLOW != 1:
            self.skipTest("needs two CPUs and a normal build")
        with Session() as s:
            pin_threads(s.w.proc.pid, set(cpus[:2]))
            frames, rate = self.walk_and_count(s, "600 x 400 on cores %s" % cpus[:2])
            self.assertGreaterEqual(frames, BETWEEN * rate, "the picture changes only with the tics")
            self.assertAlmostEqual(rate, 20.0, delta=0.6)


class PauseTest(unittest.TestCase):
    def test_with_the_menu_open_held_keys_move_nothing(self):
        with Session() as s:
            before = s.world_pos()
            s.w.key("Escape")
            # W, A (turning the walker and the camera) and Space, held while the menu is open.
            s.w.keydown("w")
            s.w.keydown("a")
            try:
                time.sleep(0.3)
                frames, _ = s.w.count_frames(1.0)
                s.w.key("space")
            finally:
                s.w.keyup("a")
                s.w.keyup("w")
            self.assertEqual(s.world_pos(), before, "the walker moved while paused")
            self.assertLess(frames, 1.5, "the picture moved while paused")
            # Escape again: the game goes on, and a held W walks.
            s.w.key("Escape")
            s.w.hold("w", 0.5)
            (x, _, z), _, _ = s.world_pos()
            self.assertGreater(math.hypot(x - before[0][0], z - before[0][2]), 2.0, "W walks after Escape")


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
