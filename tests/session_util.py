"""session_util: shared helpers of the whole-session tests: a run of the program in a given folder, the unit's
state read back through the L key, walking until the chunk changes, and checks of chunk files in world/.

Only the python3 standard library and tests/gui/vizwin.py (xdotool, xwininfo, ImageMagick).
"""

import math
import os
import re
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from vizwin import REPO, SLOW, TAP, VizWin, folder_difference, read_folder, span  # noqa: E402,F401

SCALE = 18.0
HEX_RADIUS = 5  # the loaded hexagon: terrainViewRadius 6 keeps the chunks closer than 6
TURN = math.pi / 20  # one tic of A or D

UNIT = re.compile(r"gMem->Position \(([^}]*)\}\s*gMem->chunkCoords \{([^}]*)\}\s*gMem->yAngle: (-?[\d.]+)\n")


def chunk_offset(a, b):
    """World offset (x, z) of chunk (a, b)'s frame, as terToWorldNew gives it."""
    s60 = math.sin(math.pi / 3)
    return SCALE * 1.5 * a, SCALE * s60 * a + SCALE * s60 * 2 * b


def hexagon(ca, cb, r=HEX_RADIUS):
    return {(ca + a, cb + b) for a in range(-r, r + 1) for b in range(-r, r + 1) if abs(a + b) <= r}


def file_name(a, b):
    """The chunk file name of chunk (a, b): both coordinates signed and zero-padded to one width."""
    w = max(len(str(a)), len(str(b)))
    part = lambda v: ("-" + str(-v).zfill(w - 1)) if v < 0 else str(v).zfill(w)
    return part(a) + part(b)


def chunk_file_problem(name, data):
    """None for a well-formed chunk file called name, else what is wrong with it."""
    if len(data) < 16:
        return "%s: %d bytes, shorter than a header" % (name, len(data))
    nv, nf, a, b = struct.unpack("<4i", data[:16])
    if nv < 0 or nf < 0 or len(data) != 16 + 20 * nv + 12 * nf:
        return "%s: %d bytes, header says %d vertices and %d faces" % (name, len(data), nv, nf)
    if file_name(a, b) != name:
        return "%s: header names chunk (%d, %d)" % (name, a, b)
    faces = struct.unpack("<%di" % (3 * nf), data[16 + 20 * nv:])
    bad = [v for v in faces if v < 0 or v >= nv]
    if bad:
        return "%s: face vertex %d outside 0 to %d" % (name, bad[0], nv - 1)
    return None


def bug_lines(text):
    """Trace lines that report a state that should not happen."""
    return [l for l in text.splitlines() if l.lstrip().startswith(("BUG", "Bug"))]


class Run:
    """One run of the program in folder (which holds res/ and whatever world/ it has)."""

    def __init__(self, program, folder):
        self.folder = folder
        self.w = VizWin(program, workdir=folder)
        self.path = []  # the chunks the unit was seen in, in order, each change once (see unit())

    def __enter__(self):
        self.w.__enter__()
        self.w.ready()
        self.standing()  # the unit starts above the ground and lands within a few tics
        return self

    def standing(self):
        """Waits until two looks in a row find the unit at the same place and heading."""
        last = [None]

        def still():
            now = self.unit()
            same, last[0] = now == last[0], now
            return same
        self.w.wait_for(still, "the unit comes to rest")

    def __exit__(self, *exc):
        self.w.__exit__(*exc)
        return False

    def trace(self):
        return self.w.trace()

    def mark(self):
        return len(self.w.trace())

    def since(self, start):
        return self.w.trace()[start:]

    def unit(self):
        """Presses L and reads the unit's position, chunk and heading from the trace. Every event sent
        before it has then been handled (events are dispatched in order)."""
        start = self.mark()
        self.w.key("l", hold=TAP)
        self.w.wait_trace("gMem->yAngle: ", start=start)
        self.w.wait_for(lambda: UNIT.search(self.w.trace(), start), "the unit's lines after L")
        m = UNIT.search(self.w.trace(), start)
        pos = [float(s) for s in m.group(1).split(",") if s.strip()]
        chunk = tuple(int(s) for s in m.group(2).split(","))
        if not self.path or self.path[-1] != chunk:
            self.path.append(chunk)
        return pos, chunk, float(m.group(3))

    def world_pos(self):
        pos, chunk, yaw = self.unit()
        ox, oz = chunk_offset(*chunk)
        return (pos[0] + ox, pos[1], pos[2] + oz), chunk, yaw

    def settle(self, drawn=True):
        """The events sent so far handled, and (drawn) a frame showing them swapped."""
        self.w.sync(drawn=drawn)

    def walk_chunks(self, key, n, timeout=60):
        """Holds key until the unit has changed chunk n times; returns the chunks passed, first the start."""
        _, chunk, _ = self.unit()
        seen = [chunk]
        self.w.keydown(key)
        try:
            deadline = time.monotonic() + span(timeout)
            while len(seen) <= n:
                if time.monotonic() > deadline:
                    raise TimeoutError("%s held: the unit went through %s only" % (key, seen))
                _, chunk, _ = self.unit()
                if chunk != seen[-1]:
                    seen.append(chunk)
        finally:
            self.w.keyup(key)
        return seen

    def walk_for(self, key, seconds, until_still=False, still_for=1.2):
        """Holds key for about seconds (times SLOW), reading the unit's state all along; returns the states.
        until_still: let go early once the unit has not moved for still_for seconds (times SLOW): a unit
        that stands at a chunk border while the next chunks stream in is not yet stopped."""
        states = []
        moved_at = time.monotonic()
        self.w.keydown(key)
        try:
            end = time.monotonic() + span(seconds)
            while time.monotonic() < end:
                states.append(self.world_pos())
                if len(states) < 2 or states[-1] != states[-2]:
                    moved_at = time.monotonic()
                elif until_still and time.monotonic() - moved_at > span(still_for):
                    break
        finally:
            self.w.keyup(key)
        return states

    def hold_until(self, key, done, what, timeout=30):
        """Holds key until done((world position, chunk, heading)) holds; returns that state."""
        self.w.keydown(key)
        try:
            deadline = time.monotonic() + span(timeout)
            while True:
                state = self.world_pos()
                if done(state):
                    return state
                if time.monotonic() > deadline:
                    raise TimeoutError("%s held %.0f s: %s never happened (at %s)" % (key, span(timeout), what, state))
        finally:
            self.w.keyup(key)

    def wait_state(self, done, what, timeout=30):
        """Reads the unit's state until done(state) holds; returns that state."""
        deadline = time.monotonic() + span(timeout)
        while True:
            state = self.world_pos()
            if done(state):
                return state
            if time.monotonic() > deadline:
                raise TimeoutError("%s: not within %.0f s (at %s)" % (what, span(timeout), state))

    def turn_to(self, steps):
        """Turns the unit with short taps of A and D until its heading is steps turns of pi/20. A tap shorter
        than a tic spans at most one tic start, so it never overshoots."""
        for _ in range(200):
            _, _, yaw = self.unit()
            now = yaw / TURN
            left = steps - now
            if abs(left) < 0.01:
                return yaw
            self.w.key("d" if left > 0 else "a", hold=0.04)
        raise AssertionError("the heading did not reach %d turns (at %f)" % (steps, now))

    def right_click(self, x, y):
        # A press uses the pointer position read at the start of its tic: the pointer gets there first.
        self.w.move(x, y)
        self.settle(drawn=False)
        self.w.click(x, y, button=3)

    def left_click(self, x, y):
        self.w.move(x, y)
        self.settle(drawn=False)
        self.w.click(x, y)

    def world_files(self):
        """world/'s files: read once the program has ended or the save writing them has said it finished."""
        return read_folder(os.path.join(self.folder, "world"))
