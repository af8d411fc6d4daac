"""session_work_test: a long session in the real window, checked against its own record of the player's work.

The session sculpts in many chunks, walks far away and back with saving off and on, makes an item and places
structures, reloads with V and with the pause menu's Load, answers every quit answer, is killed with SIGKILL
and started again (the recovery panel's Later, then Restore). All along the test keeps a record of every
change the player made (each stroke's chunks, from the program's own "Stroke: changed chunks" line; undo and
redo; placements; items; saves; reloads and the answers given) and checks, after every save and at every
start, that world/ (and, through Restore, what the recovery offers) holds exactly that: every chunk file the
state the record says, byte for byte once that state has been seen in a file, an older state never. After
every replacement of the ground under the walker (a start in a stored world, V, Load, Restore, undo and redo
under it) the walker must come to rest on the ground at its place, above the ground it stood on.

A fault does not end the session: it is noted, the record follows what the program did, and the session goes
on (R brings back a walker that fell); the test fails at the end with every fault seen.

Run: python3 tests/session_work_test.py PROGRAM [unittest names...]
SESSION_WORK_LOG (environment), when set, prints every change the record takes in, for reading a failure.
Waits only on trace lines and on the walker's state; folders are read once the save writing them has finished.
"""

import collections
import os
import re
import shutil
import signal
import struct
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session_util import (REPO, Run, bug_lines, chunk_file_problem, file_name, hexagon,  # noqa: E402
                          span)
from vizwin import AUTOSAVE_INTERVAL, AUTOSAVE_WAIT, read_folder, send_wm_delete  # noqa: E402  (tests/gui)
from layout import PAUSE_LABELS, Layout  # noqa: E402  (tests/gui: where the program puts its panels and buttons)

PROGRAM = None
LOG = bool(os.environ.get("SESSION_WORK_LOG"))
FEET = (300, 245)   # window pixel on the ground at the walker's feet (600 x 400; the camera follows the walker)
AHEAD = (300, 285)  # the ground a little in front of the walker
# Where structures are placed, beside the walker, one after the other: a structure is never placed over one
# that stands (the pointer would be on it), so each placement takes the next spot.
PLACE_AT = [(250, 270), (350, 270), (220, 300), (380, 300)]
FLOOR = -15.0            # lower than any ground this session makes: a walker below it is falling
REST_WAIT = 10           # a walker placed on new ground comes to rest within a few tics [0.3]; scaled
STROKE = re.compile(r"Stroke( \(the same drag\))?: changed chunks((?: \(-?\d+, -?\d+\))+)\n")
PAIR = re.compile(r"\((-?\d+), (-?\d+)\)")


def pause_button(label):
    """The middle of a pause menu button in the 600 x 400 window."""
    L = Layout(600, 400)
    return L.centre(L.button(label))


def confirm_bar():
    """A point of the item form's Confirm bar (the form's last row; a "Furnace" structure item by default)."""
    x, y, w, h = Layout(600, 400).form
    return x + w - 40, y + h - 10


def chunk_of(name):
    """The coordinates of a chunk file name (both halves have one width), or None for another file."""
    if not re.fullmatch(r"-?\d+-?\d+", name) or len(name) % 2:
        return None
    half = len(name) // 2
    try:
        return int(name[:half]), int(name[half:])
    except ValueError:
        return None


def counted(text, word):
    """The number before word ("chunks", "structures", "items") in a prompt's count text; 0 when absent."""
    m = re.search(r"(\d+) (?:unsaved )?%s" % word, text)
    return int(m.group(1)) if m else 0


class Record:
    """What the player made, as the test saw it made. A chunk's state is a version: 0 as generated, each
    stroke a new one; a chunk file holds a version. Bytes are learnt the first time a version is seen in a file,
    and a version seen once must always be seen with the same bytes, and no other version with them."""

    def __init__(self, problem):
        self.problem = problem
        self.version = {}    # chunk -> its version now (absent: 0)
        self.saved = {}      # chunk -> the version world/ holds (absent: no file, which is generated as 0)
        self.known = {}      # (chunk, version) -> bytes
        self.steps = []      # the undo history: each stroke {chunk: (before, after)}
        self.cursor = 0
        self.next = 1
        self.structures = 0          # placed now
        self.structures_saved = 0    # in world/structures
        self.structure_lines = collections.Counter()  # the saved structures' lines, once seen in world/
        self.items = 0
        self.items_saved = 0
        self.flat = None     # the body (after the 16-byte header) every chunk has as generated

    def now(self, c):
        return self.version.get(c, 0)

    def unsaved(self):
        return sorted(c for c in set(self.version) | set(self.saved) if self.now(c) != self.saved.get(c, 0))

    def stroke(self, chunks, joins=False):
        """A stroke over chunks; joins: a further dab of the drag whose one undo step is the last."""
        if LOG:
            print("session_work_test: stroke over %s%s" % (chunks, " (the same drag)" if joins else ""), file=sys.stderr)
        if joins and self.cursor == len(self.steps) and self.steps:
            step = self.steps[-1]
        else:
            del self.steps[self.cursor:]
            step = {}
            self.steps.append(step)
            self.cursor += 1
        for c in chunks:
            step[c] = (step[c][0] if c in step else self.now(c), self.next)
            self.version[c] = self.next
            self.next += 1

    def undo(self):
        self.cursor -= 1
        for c, (before, _) in self.steps[self.cursor].items():
            self.version[c] = before

    def redo(self):
        for c, (_, after) in self.steps[self.cursor].items():
            self.version[c] = after
        self.cursor += 1

    def saved_all(self, loaded):
        """C, Save, "Save and quit": the loaded chunks and every changed one reach world/."""
        for c in set(loaded) | set(self.unsaved()):
            self.saved[c] = self.now(c)
        self.structures_saved = self.structures
        self.items_saved = self.items

    def streamed_out(self, chunks):
        """Saving on: the chunks dropped by a streaming step are written to world/."""
        for c in chunks:
            self.saved[c] = self.now(c)

    def reload(self):
        """V or Load answered Reload, "Quit without saving", a kill: what world/ holds is the world again."""
        self.version = dict(self.saved)
        self.steps, self.cursor = [], 0
        self.structures = self.structures_saved
        self.items = self.items_saved

    def learn(self, c, v, data, where):
        """data is what a file of chunk c holds where version v is expected."""
        problem = chunk_file_problem(file_name(*c), data)
        if problem:
            self.problem("%s: %s" % (where, problem))
            return
        if self.flat is not None and (c, 0) not in self.known:
            # A generated chunk differs from another only in its header's coordinates.
            self.known[(c, 0)] = struct.pack("<4i", *struct.unpack("<2i", self.flat[0]), *c) + self.flat[1]
        if (c, v) in self.known:
            if self.known[(c, v)] != data:
                older = [u for (d, u), b in self.known.items() if d == c and b == data]
                self.problem("%s holds chunk %s %s, not its state now" % (
                    where, c, "as it was %s" % ("before the player's last changes" if older else "in no state seen")))
                self.follow(c, older)
            return
        older = [u for (d, u), b in self.known.items() if d == c and b == data]
        if older:
            self.problem("%s holds chunk %s as it was before the player's last changes: they are lost" % (where, c))
            self.follow(c, older)
            return
        self.known[(c, v)] = data
        if LOG:
            print("session_work_test: %s: chunk %s version %d seen" % (where, c, v), file=sys.stderr)

    def follow(self, c, older):
        """After a loss is noted, the record takes the program's state, so that one loss is told once."""
        if older:
            v = older[0]
            if self.saved.get(c, 0) == self.now(c):
                self.saved[c] = v
            self.version[c] = v

    def check_world(self, files, where):
        """world/ must hold a file of every chunk ever saved, in the version saved, and nothing else."""
        chunks = {chunk_of(n): d for n, d in files.items() if chunk_of(n)}
        if self.flat is None and chunks:
            bodies = collections.Counter(d[16:] for d in chunks.values())
            body = bodies.most_common(1)[0][0]
            first = next(d for d in chunks.values() if d[16:] == body)
            self.flat = (first[:8], body)
        for c in sorted(set(chunks) | set(self.saved)):
            if c not in chunks:
                self.problem("%s: no file of chunk %s, which holds the player's work" % (where, c))
                del self.saved[c]  # the record follows: world/ has none (the edits may still be in memory)
                continue
            if c not in self.saved:
                self.problem("%s: a file of chunk %s that was never saved" % (where, c))
                self.saved[c] = self.now(c)
            self.learn(c, self.saved[c], chunks[c], "%s/%s" % (where, file_name(*c)))
        self.check_lines(files.get("structures"), self.structures_saved, "%s/structures" % where, "structures")
        self.check_lines(files.get("items"), self.items_saved, "%s/items" % where, "items")

    def check_lines(self, data, want, where, what):
        if data is None:
            if want:
                self.problem("%s is missing: %d %s made by the player are not kept" % (where, want, what))
            return
        lines = data.decode(errors="replace").splitlines()
        if len(lines) < 2 or not lines[1].isdigit() or int(lines[1]) != want or len(lines) != want + 2:
            self.problem("%s holds %s; the player made %d %s" % (where, lines[:2], want, what))
        if what == "structures":
            # A structure once saved stands where it was placed: its line stays, whatever is added.
            held = collections.Counter(lines[2:])
            if self.structure_lines - held:
                self.problem("%s lacks the saved structures %s" % (where, sorted(self.structure_lines - held)))
            self.structure_lines = held


class WorkKept(unittest.TestCase):
    def setUp(self):
        base = tempfile.mkdtemp(prefix="session-work-")
        self.addCleanup(shutil.rmtree, base, True)
        self.dir = os.path.join(base, "work")
        os.mkdir(self.dir)
        os.symlink(os.path.join(REPO, "res"), os.path.join(self.dir, "res"))
        self.problems = []
        self.traces = []
        self.record = Record(self.problem)
        self.stage = ""
        self.s = None
        self.addCleanup(self.stop)

    def problem(self, text):
        self.problems.append("[%s] %s" % (self.stage, text))
        print("session_work_test: %s" % self.problems[-1], file=sys.stderr, flush=True)

    # -- runs of the program ------------------------------------------------------------------------------
    def start(self, panel=False):
        """A run in the session's folder. With the recovery panel up (panel) no L is sent: it takes every key."""
        self.s = Run(PROGRAM, self.dir)
        self.s.w.__enter__()
        self.s.w.wait_trace("gLoop()", timeout=span(60))
        if not panel:
            self.s.w.sync()
        return self.s

    def stop(self):
        if self.s is not None:
            self.traces.append(self.s.trace())
            self.s.__exit__(None, None, None)
            self.s = None

    def world(self):
        return read_folder(os.path.join(self.dir, "world"))

    # -- the walker -----------------------------------------------------------------------------------
    def at_rest(self, what, near=None, least=None):
        """After a replacement of the ground: the walker comes to rest at its place, above FLOOR (and at least
        at height least when given). A walker that does not is noted and brought back with R."""
        s = self.s
        deadline = time.monotonic() + span(REST_WAIT)
        looks = []
        while True:
            (x, y, z), chunk, yaw = s.world_pos()
            looks.append((x, y, z))
            if len(looks) >= 3 and looks[-1] == looks[-2] == looks[-3] and y > FLOOR:
                break
            if y < FLOOR or time.monotonic() > deadline:
                self.problem("%s: the walker does not stand on the ground: %s" % (
                    what, "falling, at y %.0f" % y if y < FLOOR else "still moving at %s" % (looks[-1],)))
                s.w.key("r")
                s.standing()
                return s.world_pos()
        if near is not None and ((x - near[0]) ** 2 + (z - near[2]) ** 2) ** 0.5 > 3.0:
            self.problem("%s: the walker was moved from %s to %s" % (what, near, (x, y, z)))
        if least is not None and y < least:
            self.problem("%s: the walker stands at y %.2f, under the ground it stood on (%.2f)" % (what, y, least))
        return (x, y, z), chunk, yaw

    def here(self):
        return self.s.world_pos()[0]

    # -- the player's actions ---------------------------------------------------------------------------
    def brush(self, bar, digit):
        self.s.w.combo(["shift", bar])
        self.s.w.key(digit)

    def stroke(self, at, times=1):
        """Right presses at a window point with the chosen brush; every stroke's chunks go to the record.
        Returns the trace offset after the last one's own line (for a wait on the autosave)."""
        s = self.s
        end = s.mark()
        for _ in range(times):
            start = s.mark()
            s.right_click(*at)
            end = s.w.wait_trace("mouseRelease: 1", start=start)
            strokes = STROKE.findall(s.trace()[start:end])
            if not strokes:
                self.problem("a stroke at %s changed nothing" % (at,))
            for joins, chunks in strokes:
                self.record.stroke([(int(a), int(b)) for a, b in PAIR.findall(chunks)], joins=bool(joins))
        return end

    def walk(self, key, n, saving=False):
        """Holds key across n chunk borders; with saving on, the chunks each step drops reach world/."""
        s = self.s
        start = s.mark()
        try:
            path = s.walk_chunks(key, n)
        except TimeoutError as e:
            # Stopped at a border, by ground that no longer matches its neighbour's: back to the start with R.
            self.problem("walking: %s" % e)
            s.standing()
            _, stuck, _ = s.unit()
            start = s.mark()
            s.w.key("r")
            s.w.wait_streamed((0, 0), start)
            s.standing()
            if saving:
                self.record.streamed_out(hexagon(*stuck) - hexagon(0, 0))
            return (0, 0)
        s.standing()
        _, end, _ = s.unit()
        if end != path[-1]:
            path.append(end)
        s.w.wait_streamed(end, start)
        if saving:
            for a, b in zip(path, path[1:]):
                self.record.streamed_out(hexagon(*a) - hexagon(*b))
        return end

    def save(self):
        s = self.s
        done = s.w.save()
        if "saveTerrainFiles()" not in done:
            self.problem("C saved nothing")
        _, chunk, _ = s.unit()
        self.record.saved_all(hexagon(*chunk))
        self.record.check_world(s.w.folder(), "world (after C)")

    def place(self):
        """Places a structure with the first item of the item bar; makes the item first when there is none."""
        s, r = self.s, self.record
        s.w.combo(["shift", "1"])
        start = s.mark()
        s.w.key("1")
        s.unit()
        if "len: 0" in s.since(start):
            if r.items:
                self.problem("the item bar is empty: the %d items made are gone" % r.items)
                r.items = r.items_saved = 0
            s.w.key("g")
            s.settle()
            start = s.mark()
            s.left_click(*confirm_bar())
            s.w.wait_trace("addItemInv: ", start=start)
            s.w.key("g")
            r.items += 1
            s.w.key("1")
        start = s.mark()
        self.placed_at = getattr(self, "placed_at", -1) + 1
        s.right_click(*PLACE_AT[self.placed_at % len(PLACE_AT)])
        end = s.w.wait_trace("placeStruture()", start=start)
        r.structures += 1
        s.w.combo(["shift", "3"])
        return end

    def reload(self, how, answer):
        """V or the pause menu's Load. With unsaved changes it asks first: answer "Return" reloads, "Escape"
        keeps everything. Returns True when the ground was replaced."""
        s, r = self.s, self.record
        want = r.unsaved()
        start = s.mark()
        if how == "V":
            s.w.key("v")
        else:
            s.w.key("Escape")
            s.left_click(*pause_button("Load"))
            s.w.wait_trace("buttonIndex: %d" % PAUSE_LABELS.index("Load"), start=start)
        self.prompt_or_handled(start, "reloadPrompt: ")
        t = s.since(start)
        asked = re.search(r"reloadPrompt: ([^\n]*)\n", t)
        if LOG:
            print("session_work_test: %s: %r, unsaved %s" % (how, asked and asked.group(1), want), file=sys.stderr)
        replaced = False
        if asked:
            if not want:
                self.problem("%s asks %r with nothing unsaved" % (how, asked.group(1)))
            elif counted(asked.group(1), "chunks") != len(want):
                self.problem("%s asks %r; %d chunks are unsaved" % (how, asked.group(1), len(want)))
            start = s.mark()
            s.w.key(answer)
            s.w.wait_trace("reloadPrompt: %s" % ("reload" if answer == "Return" else "cancel"), start=start)
            s.w.sync(drawn=False)
            replaced = answer == "Return"
        else:
            if want:
                self.problem("%s with %d unsaved chunks reloads at once, without a question" % (how, len(want)))
            replaced = True
        if replaced:
            r.reload()
        if how == "Load":
            s.w.key("Escape")  # the pause menu closes
            s.w.sync(drawn=False)
        return replaced

    def prompt_or_handled(self, start, prompt):
        """After a command that may raise a prompt: L, then either the prompt's line (a prompt takes every key,
        L too) or L's own answer (the command was handled without a prompt)."""
        s = self.s
        s.w.key("l")
        deadline = time.monotonic() + span(30)
        while prompt not in s.since(start) and "gMem->yAngle" not in s.since(start):
            if time.monotonic() > deadline or not s.w.alive():
                self.fail("neither %r nor L's answer after the command:\n%s" % (prompt, s.since(start)[-2000:]))
            time.sleep(0.05)

    def quit_prompt(self, how, why):
        """Closing the window ("close") or the pause menu's Quit ("quit") with unsaved work: the prompt, with
        its count text; None when the program stopped at once (noted: the run has ended)."""
        s = self.s
        start = s.mark()
        if how == "close":
            send_wm_delete(s.w.display, s.w.wid)
        else:
            s.w.key("Escape")
            s.left_click(*pause_button("Quit"))
        deadline = time.monotonic() + span(30)
        while "quitPrompt: " not in s.since(start):
            if not s.w.alive():
                self.problem("%s with %s stopped at once, without a question" % (how, why))
                s.w.wait()
                return None
            if time.monotonic() > deadline:
                self.fail("no quit prompt and no exit after %s:\n%s" % (how, s.since(start)[-3000:]))
            time.sleep(0.05)
        text = re.search(r"quitPrompt: ([^\n]*)\n", s.since(start)).group(1)
        if LOG:
            print("session_work_test: quit prompt %r, unsaved %s" % (text, self.record.unsaved()), file=sys.stderr)
        if counted(text, "chunks") != len(self.record.unsaved()):
            self.problem("the quit prompt says %r; %d chunks are unsaved" % (text, len(self.record.unsaved())))
        return text

    def kill_after_autosave(self, after, what):
        """Waits for the autosave of every change before trace offset after, checks what it wrote against the
        record, and kills the program."""
        s, r = self.s, self.record
        try:
            s.w.wait_autosave(after)
        except TimeoutError:
            self.problem("%s: no autosave of the changes within %.0f s" % (what, AUTOSAVE_INTERVAL + span(AUTOSAVE_WAIT)))
        else:
            recovered = s.w.folder("world-recovery")
            for c in r.unsaved():
                name = file_name(*c)
                if name in recovered:
                    r.learn(c, r.now(c), recovered[name], "world-recovery/" + name)
                else:
                    self.problem("%s: the autosave lacks chunk %s" % (what, c))
            if r.structures != r.structures_saved and "structures" not in recovered:
                self.problem("%s: the autosave lacks the placed structures" % what)
        s.w.proc.send_signal(signal.SIGKILL)
        s.w.wait()
        self.stop()

    # -- the session ------------------------------------------------------------------------------------
    def test_every_change_is_kept_or_asked_about(self):
        for stage in (self.new_world, self.walks, self.structures, self.reloads, self.undo_redo, self.save_and_quit,
                      self.quit_without_saving, self.crash, self.later, self.restore):
            stage()
        print("session_work_test: %d strokes over %d chunks; %d chunk states checked byte for byte in files; "
              "%d structures, %d items" % (self.record.next - 1, len(set(self.record.version) | set(self.record.saved)),
                                           len(self.record.known), self.record.structures, self.record.items),
              file=sys.stderr)
        bugs = collections.Counter(line.strip() for trace in self.traces for line in bug_lines(trace))
        for line, n in sorted(bugs.items()):
            self.problem("%d times: %s" % (n, line))
        self.assertEqual(self.problems, [], "\n" + "\n".join(self.problems))

    def new_world(self):
        self.stage = "a new world"
        self.start()
        self.home, _, _ = self.at_rest("start-up in a new world")
        self.save()  # every chunk of the hexagon as generated: their bytes are known from here on
        self.s.w.key("z")  # the help panel out of the way
        self.brush("3", "2")  # Pull
        self.stroke(FEET, 10)  # a mound under the walker, over the start point
        self.save()  # stored: every later start begins over it

    def walks(self):
        self.stage = "walking away with saving off and back"
        self.brush("2", "4")  # Snow on the mound
        self.stroke(FEET)
        self.walk("w", 6)  # (0, 0) streams out, unsaved
        self.brush("3", "1")  # Push
        self.stroke(AHEAD, 2)
        self.walk("s", 6)  # back; now the far chunk streams out unsaved
        self.save()  # C writes every changed chunk: the mound and the far edits
        self.stage = "walking away with saving on"
        self.brush("2", "3")  # Stone
        self.stroke(FEET)
        self.s.w.key("p")
        self.walk("w", 6, saving=True)  # the painted (0, 0) streams out and is written
        self.walk("s", 6, saving=True)
        self.s.w.key("p")
        self.record.check_world(self.s.w.folder(), "world (after walking with saving on)")

    def structures(self):
        self.stage = "an item and structures"
        self.place()
        self.save()
        self.place()  # the only unsaved change now
        text = self.quit_prompt("close", "a newly placed structure as the only change")
        if text is None:  # the structure is lost; the session goes on in a new run
            self.record.reload()
            self.record.check_world(self.world(), "world (after closing)")
            self.stop()
            self.stage = "start-up in a stored world with a mound over the start point"
            self.start()
            self.at_rest("start-up over a stored mound", near=self.home)
            self.s.w.key("z")
            return
        if counted(text, "structures") == 0:
            self.problem("the quit prompt does not count the placed structure: %r" % text)
        start = self.s.mark()
        self.s.w.key("Escape")
        self.s.w.wait_trace("quitPrompt: cancel", start=start)

    def reloads(self):
        self.stage = "V in a pit"
        self.s.w.key("r")
        self.s.standing()
        top = self.here()
        self.brush("3", "1")
        self.stroke(FEET, 5)  # a pit under the walker
        pit = self.here()
        if self.reload("V", "Escape"):  # no question: the ground was replaced at once
            self.at_rest("V in a pit", near=pit, least=top[1] - 1.0)
        else:
            self.at_rest("V answered Cancel", near=pit)
            if self.reload("V", "Return"):
                self.at_rest("V in a pit", near=pit, least=top[1] - 1.0)
        self.stage = "Load"
        before = self.here()
        self.brush("2", "2")  # Dirt, which nothing painted before
        self.stroke(FEET)
        if self.reload("Load", "Return"):
            self.at_rest("Load", near=before, least=before[1] - 1.0)

    def undo_redo(self):
        self.stage = "undo and redo under the walker"
        top = self.here()
        self.brush("3", "1")
        self.stroke(FEET)
        pit = self.here()
        self.s.w.combo(["ctrl", "z"])
        self.record.undo()
        self.at_rest("Ctrl+Z of a pit under the walker", near=pit, least=top[1] - 0.2)
        self.s.w.combo(["ctrl", "y"])
        self.record.redo()
        self.at_rest("Ctrl+Y of a pit under the walker", near=pit, least=pit[1] - 0.2)

    def save_and_quit(self):
        self.stage = "Save and quit"
        _, chunk, _ = self.s.unit()
        if self.quit_prompt("close", "a pit") is not None:
            self.s.w.key("Return")
            self.assertEqual(self.s.w.wait(), 0)
            self.record.saved_all(hexagon(*chunk))
        else:
            self.record.reload()
        self.stop()
        self.record.check_world(self.world(), "world (after Save and quit)")

    def quit_without_saving(self):
        self.stage = "start-up in a stored world with a mound over the start point"
        self.start()
        self.at_rest("start-up over a stored mound", near=self.home)
        self.s.w.key("z")
        self.stage = "Quit without saving"
        self.brush("3", "2")
        self.stroke(AHEAD)
        self.place()  # with the item made before the restart
        self.walk("w", 1)
        self.brush("2", "3")  # Stone in the next chunk
        self.stroke(AHEAD)
        if self.quit_prompt("quit", "strokes in two chunks") is not None:
            self.s.w.key("n")
            self.assertEqual(self.s.w.wait(), 0)
        self.record.reload()
        self.stop()
        self.record.check_world(self.world(), "world (after Quit without saving)")

    def crash(self):
        r = self.record
        self.stage = "a crash"
        self.start()
        self.at_rest("start-up over a stored mound", near=self.home)
        self.s.w.key("z")
        self.brush("3", "2")
        self.stroke(FEET, 4)  # the mound grows, unsaved
        self.walk("w", 1)
        self.brush("3", "1")
        self.stroke(AHEAD, 2)
        self.s.w.key("r")
        self.s.standing()
        self.top = self.here()  # on the grown mound
        placed = self.place()
        self.walk("w", 7)  # both edited chunks are left behind, unsaved, when the autosave comes
        self.kill_after_autosave(placed, "the crash")
        self.kept = dict((c, r.now(c)) for c in r.unsaved())
        self.kept_structures = r.structures
        r.reload()

    def later(self):
        r = self.record
        self.stage = "Later, then new edits in a kept chunk"
        self.start(panel=True)
        self.answer_panel("Escape", len(self.kept))
        self.at_rest("start-up after Later")
        self.s.w.key("z")
        self.walk("w", 1)
        self.brush("2", "4")
        self.kill_after_autosave(self.stroke(AHEAD), "new edits after Later")
        self.newer = dict((c, r.now(c)) for c in r.unsaved())
        r.reload()

    def restore(self):
        r = self.record
        self.stage = "Restore"
        want = dict(self.kept)
        want.update(self.newer)  # the newest state of every changed chunk
        self.start(panel=True)
        self.answer_panel("Return", len(want))
        r.version.update(want)
        r.structures = self.kept_structures
        self.at_rest("Restore over a lower ground", near=self.home, least=self.top[1] - 1.0)
        self.save()
        start = self.s.mark()
        send_wm_delete(self.s.w.display, self.s.w.wid)
        if self.s.w.wait() != 0 or "quitPrompt" in self.s.since(start):
            self.problem("closing with everything saved did not stop at once with status 0")
        self.stop()
        r.check_world(self.world(), "world (at the end)")

    def answer_panel(self, key, count):
        """The start-up recovery panel: its offer counted, then answered with key."""
        s = self.s
        t = s.w.wait_trace("recoveryPanel: Recovered edits from ", timeout=span(60))
        line = s.trace()[t:].splitlines()[0]
        if counted(line, "chunks") != count:
            self.problem("the recovery panel offers %r; %d chunks were changed" % (line, count))
        s.w.key(key)
        s.w.wait_trace("recoveryPanel: %s" % ("restore" if key == "Return" else "later"), start=t)
        s.w.sync()


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
