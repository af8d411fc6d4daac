"""recovery_gui_test: the real program under Xvfb at 600 x 400: the changed-chunk count, the prompt at quit (by
keys and by clicks), and crash recovery: strokes, the 30-second autosave, SIGKILL, and the start-up panel's
Restore, Discard and Later, with a damaged recovery file among the good ones.

Run: python3 tests/recovery_gui_test.py PROGRAM [unittest names...]
The prompt's picture is kept in RECOVERY_SHOTS when set.
Waits only on trace lines and on the picture; the crash test waits for the real 30-second autosave. A folder is
read only once the program has ended or the save writing it has said it finished.
"""

import collections
import os
import re
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
from layout import Layout  # noqa: E402
from vizwin import SLOW, VizWin, folder_difference, read_folder, send_wm_delete, work_folder  # noqa: E402

PROGRAM = None
TAN = (242, 217, 173)
BUTTON = (230, 228, 227)  # the prompt's buttons
COUNT_BOX = (592, 10)  # inside "Unsaved changes: N chunks", the first status line at the top right
PROMPT_COLUMN = 200  # crosses the prompt's buttons, left of the pause menu


def near(p, q, tol=8):
    return all(abs(a - b) <= tol for a, b in zip(p, q))


def folder_bytes(path):
    return read_folder(path)


def folder_state(path):
    """Names, bytes and modification times: a folder nothing touched keeps all three."""
    return read_folder(path, times=True)


def changed_bodies(files):
    """Chunk files whose records differ from a flat chunk's (the body most files share; headers differ)."""
    bodies = collections.Counter(b[16:] for b in files.values())
    flat = bodies.most_common(1)[0][0]
    return {n for n, b in files.items() if b[16:] != flat}


def new_folder(tag):
    return work_folder("recovery-%s-" % tag)


class Run:
    """The program in folder; every wait is on its trace or on its picture."""

    def __init__(self, folder):
        self.folder = folder
        self.w = VizWin(PROGRAM, workdir=folder, window_timeout=180)

    def __enter__(self):
        self.w.__enter__()
        self.w.wait_trace("gLoop()", timeout=180 * SLOW)
        return self

    def __exit__(self, *exc):
        self.w.__exit__(*exc)
        return False

    def mark(self):
        return len(self.w.trace())

    def sync(self):
        """L prints the unit's state when handled: every event sent before it has then been dispatched."""
        start = self.mark()
        self.w.key("l")
        self.w.wait_trace("gMem->yAngle", start=start, timeout=60 * SLOW)

    def picture(self, ok, what, timeout=60):
        deadline = time.monotonic() + timeout * SLOW
        while True:
            shot = self.w.screenshot()
            if ok(shot):
                return shot
            if time.monotonic() > deadline:
                raise AssertionError("the picture never showed %s (%s)" % (what, shot.path))

    def stroke(self, bar, digit, x, y):
        """A right press with brush digit of hot bar bar (Shift+bar) at (x, y); waits until it is applied."""
        self.w.combo(["shift", bar])
        self.w.key(digit)
        self.w.move(x, y)
        self.sync()  # the next pass reads the pointer where it now is
        start = self.mark()
        self.w.click(x, y, button=3)
        return self.w.wait_trace("mouseRelease: 1", start=start, timeout=60 * SLOW)

    def chunk(self):
        start = self.mark()
        self.w.key("l")
        self.w.wait_trace("gMem->yAngle", start=start, timeout=60 * SLOW)
        m = re.search(r"gMem->chunkCoords \{ ?(-?\d+), ?(-?\d+)\}", self.w.trace()[start:])
        return int(m.group(1)), int(m.group(2))

    def walk_to_next_chunk(self):
        """Holds W until the unit's chunk changes (read back through L)."""
        first = self.chunk()
        self.w.keydown("w")
        try:
            deadline = time.monotonic() + 60 * SLOW
            while self.chunk() == first:
                if time.monotonic() > deadline:
                    raise AssertionError("W held: the unit stayed in chunk %s" % (first,))
        finally:
            self.w.keyup("w")

    def edit(self):
        self.w.key("z")  # the help panel out of the way
        self.stroke("3", "1", 300, 285)
        self.stroke("3", "1", 250, 300)
        self.stroke("2", "4", 350, 290)
        return self.picture(lambda s: near(s.pixel(*COUNT_BOX), TAN), "the changed-chunk count")

    def save(self):
        """C; returns once every file of the save is in place."""
        done = self.w.save()
        if done.count("saveTerrainFiles()") != 91:
            raise AssertionError("C did not save the 91 chunks:\n" + done[-2000:])

    def prompt_buttons(self):
        """Waits for the prompt and returns its three buttons' centres (x, y), top to bottom, from the picture."""
        def runs(shot):
            # A button starts on its colour (its label starts lower) and runs, label pixels and all, to the tan
            # of the panel below it.
            found, y = [], 0
            while y < shot.height:
                if near(shot.pixel(PROMPT_COLUMN, y), BUTTON, 4):
                    top = y
                    while y < shot.height and not near(shot.pixel(PROMPT_COLUMN, y), TAN, 4):
                        y += 1
                    if y - top >= 10 and y < shot.height:
                        found.append((top + y) // 2)
                y += 1
            return found
        shot = self.picture(lambda s: len(runs(s)) == 3 and near(s.pixel(PROMPT_COLUMN, runs(s)[0] - 14), TAN),
                            "the prompt's three buttons")
        return [(PROMPT_COLUMN + 40, y) for y in runs(shot)], shot

    def prompt_gone(self):
        self.picture(lambda s: not near(s.pixel(PROMPT_COLUMN, 200), BUTTON, 4), "the prompt gone")

    def close(self):
        send_wm_delete(self.w.display, self.w.wid)

    def pause_quit(self):
        self.w.key("Escape")
        qx, qy = Layout(600, 400).centre(Layout(600, 400).button("Quit"))
        self.w.move(qx, qy)
        self.sync()
        self.w.click(qx, qy)


class QuitPromptTest(unittest.TestCase):
    def setUp(self):
        self.dir = new_folder("quit")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def world(self):
        return os.path.join(self.dir, "world")

    def test_pause_quit_with_edits_shows_the_prompt_and_n_quits_leaving_world_untouched(self):
        with Run(self.dir) as r:
            r.save()  # a saved world, to see that nothing touches it
            saved = folder_state(self.world())
            r.edit()
            start = r.mark()
            r.pause_quit()
            r.w.wait_trace("quitPrompt: ", start=start, timeout=60 * SLOW)
            self.assertRegex(r.w.trace()[start:], r"quitPrompt: [1-9]\d* chunks\n")
            _, shot = r.prompt_buttons()
            self.assertTrue(r.w.alive(), "the prompt stops nothing")
            if os.environ.get("RECOVERY_SHOTS"):  # a picture of the prompt, to look at
                r.w.screenshot(os.path.join(os.environ["RECOVERY_SHOTS"], "recovery-quit-prompt.png"))
            r.w.key("n")
            self.assertEqual(r.w.wait(60 * SLOW), 0)
            self.assertIn("quitPrompt: quit without saving", r.w.trace())
        self.assertEqual(folder_difference(folder_state(self.world()), saved), "", "world/ untouched")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "world-recovery")))

    def test_closing_with_edits_then_enter_saves_the_edits_and_quits(self):
        with Run(self.dir) as r:
            r.edit()
            start = r.mark()
            r.close()
            r.w.wait_trace("quitPrompt: ", start=start, timeout=60 * SLOW)
            n = int(re.search(r"quitPrompt: (\d+) chunks", r.w.trace()[start:]).group(1))
            r.prompt_buttons()
            r.w.key("Return")
            self.assertEqual(r.w.wait(60 * SLOW), 0)
        files = folder_bytes(self.world())
        self.assertEqual(len(files), 91)
        self.assertEqual(len(changed_bodies(files)), n, "the files of the %d changed chunks hold the edits" % n)

    def test_escape_cancels_and_while_the_prompt_is_up_its_keys_act_on_it_alone(self):
        with Run(self.dir) as r:
            r.edit()
            start = r.mark()
            r.close()
            r.w.wait_trace("quitPrompt: ", start=start, timeout=60 * SLOW)
            r.prompt_buttons()
            before = r.mark()
            r.w.hold("w", 0.6)  # W, L and C go to the prompt: no walking, no trace, no save
            r.w.key("l")
            r.w.key("c")
            r.w.key("Escape")
            r.w.wait_trace("quitPrompt: cancel", start=before, timeout=60 * SLOW)
            handled = r.w.trace()[before:]
            self.assertNotIn("gMem->Position", handled)
            self.assertNotIn("saveTerrainFiles()", handled)
            r.prompt_gone()
            self.assertTrue(r.w.alive())
            self.assertFalse(os.path.exists(self.world()))
            # Closed again, the prompt comes back; N ends the program.
            start = r.mark()
            r.close()
            r.w.wait_trace("quitPrompt: ", start=start, timeout=60 * SLOW)
            r.w.key("n")
            self.assertEqual(r.w.wait(60 * SLOW), 0)

    def open_prompt(self, r):
        start = r.mark()
        r.close()
        r.w.wait_trace("quitPrompt: ", start=start, timeout=60 * SLOW)
        return int(re.search(r"quitPrompt: (\d+) chunks", r.w.trace()[start:]).group(1))

    def click_button(self, r, buttons, i):
        """A press uses the pointer position read at the start of its pass, and the prompt takes every key
        (no trace to wait on): the pointer is put on the button while the prompt is down, then the prompt is
        opened under it and the button pressed where the pointer already is."""
        r.w.move(*buttons[i])
        r.sync()
        self.open_prompt(r)
        r.prompt_buttons()
        start = r.mark()
        r.w.click(*buttons[i])
        return start

    def test_the_buttons_by_clicks_cancel_quit_without_saving_and_save_and_quit(self):
        with Run(self.dir) as r:
            r.edit()
            self.open_prompt(r)
            buttons, _ = r.prompt_buttons()
            r.w.key("Escape")
            r.prompt_gone()
            start = self.click_button(r, buttons, 2)
            r.w.wait_trace("quitPrompt: cancel", start=start, timeout=60 * SLOW)
            r.prompt_gone()
            r.sync()
            self.assertEqual(r.w.trace()[start:].count("quitPrompt:"), 1, "one click, one answer")
            self.click_button(r, buttons, 1)
            self.assertEqual(r.w.wait(60 * SLOW), 0)
            self.assertEqual(r.w.trace().count("quitPrompt: quit without saving"), 1)
        self.assertFalse(os.path.exists(self.world()))
        with Run(self.dir) as r:
            r.edit()
            n = self.open_prompt(r)
            buttons, _ = r.prompt_buttons()
            r.w.key("Escape")
            r.prompt_gone()
            self.click_button(r, buttons, 0)
            self.assertEqual(r.w.wait(60 * SLOW), 0)
            self.assertEqual(r.w.trace().count("quitPrompt: save and quit"), 1)
        self.assertEqual(len(changed_bodies(folder_bytes(self.world()))), n)

    def test_with_nothing_unsaved_closing_and_pause_quit_stop_at_once(self):
        with Run(self.dir) as r:
            r.close()
            self.assertEqual(r.w.wait(60 * SLOW), 0)
            self.assertNotIn("quitPrompt", r.w.trace())
        with Run(self.dir) as r:
            r.edit()
            r.save()  # saved: nothing unsaved any more
            r.picture(lambda s: not near(s.pixel(*COUNT_BOX), TAN), "the count gone after the save")
            r.pause_quit()
            self.assertEqual(r.w.wait(60 * SLOW), 0)
            self.assertNotIn("quitPrompt", r.w.trace())


class CrashRecoveryTest(unittest.TestCase):
    """One run edits, waits for the autosave and is killed; copies of its folder then start again."""

    @classmethod
    def setUpClass(cls):
        cls.base = tempfile.mkdtemp(prefix="recovery-crash-")
        cls.crashed = new_folder("crashed")
        with Run(cls.crashed) as r:
            r.save()  # the world as saved before the edits
            r.edit()
            r.walk_to_next_chunk()  # and edits in a second chunk
            start = r.stroke("3", "2", 300, 285)
            # The autosave runs every 30 s of play: this waits for the real one.
            r.w.wait_autosave(start)
            m = re.search(r"Recovery: (\d+) chunks written to world-recovery/\n", r.w.trace()[start:])
            cls.count = int(m.group(1))
            cls.recovered = folder_bytes(os.path.join(cls.crashed, "world-recovery"))
            r.w.proc.send_signal(signal.SIGKILL)
            r.w.wait(60)
        cls.world = folder_bytes(os.path.join(cls.crashed, "world"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base, True)
        shutil.rmtree(cls.crashed, True)

    def copy(self, tag):
        d = os.path.join(self.base, tag)
        shutil.copytree(self.crashed, d, symlinks=True)
        for f in ("stdout.txt", "stderr.txt"):
            if os.path.exists(os.path.join(d, f)):
                os.remove(os.path.join(d, f))
        return d

    def test_the_autosave_holds_the_changed_chunks(self):
        self.assertGreater(self.count, 1)
        self.assertEqual(len(self.recovered), self.count)
        self.assertEqual(sorted(self.recovered), sorted(changed_bodies(dict(self.world, **self.recovered))))

    def test_restore_then_c_writes_the_autosaved_chunks_byte_for_byte(self):
        d = self.copy("restore")
        with Run(d) as r:
            t = r.w.wait_trace("recoveryPanel: Recovered edits from ", timeout=60 * SLOW)
            self.assertRegex(r.w.trace()[t:], r"^\d\d:\d\d, %d chunks\n" % self.count)
            r.prompt_buttons()
            start = r.mark()
            r.w.key("Return")
            r.w.wait_trace("recoveryPanel: restore %d chunks" % self.count, start=start, timeout=60 * SLOW)
            r.picture(lambda s: near(s.pixel(*COUNT_BOX), TAN), "the restored chunks counted as changed")
            self.assertEqual(folder_difference(folder_bytes(os.path.join(d, "world")), self.world), "",
                             "Restore alone writes nothing")
            r.save()
            r.picture(lambda s: not near(s.pixel(*COUNT_BOX), TAN), "the count gone after the save")
            r.close()
            self.assertEqual(r.w.wait(60 * SLOW), 0, "nothing unsaved: the window closes at once")
        world = folder_bytes(os.path.join(d, "world"))
        for name, data in self.recovered.items():
            self.assertEqual(world[name], data, "world/%s holds the autosaved edits" % name)
        self.assertFalse(os.path.exists(os.path.join(d, "world-recovery")), "the save made them stale")

    def test_discard_leaves_no_recovery_files(self):
        d = self.copy("discard")
        with Run(d) as r:
            r.w.wait_trace("recoveryPanel: Recovered edits from ", timeout=60 * SLOW)
            r.prompt_buttons()
            r.w.key("n")
            r.w.wait_trace("recoveryPanel: discard %d chunks" % self.count, timeout=60 * SLOW)
            r.prompt_gone()
            r.sync()  # the answer's handler has returned: its removals are done
            self.assertFalse(os.path.exists(os.path.join(d, "world-recovery")))
            r.close()
            self.assertEqual(r.w.wait(60 * SLOW), 0)
        self.assertEqual(folder_difference(folder_bytes(os.path.join(d, "world")), self.world), "")

    def test_a_damaged_recovery_file_is_reported_and_skipped_and_later_keeps_them_all(self):
        d = self.copy("damaged")
        bad = sorted(self.recovered)[0]
        path = os.path.join(d, "world-recovery", bad)
        with open(path, "r+b") as f:
            f.truncate(1000)
        with open(path, "rb") as f:
            damaged = f.read()
        offered = {n: b for n, b in self.recovered.items() if n != bad}
        with Run(d) as r:
            r.w.wait_trace("recoveryPanel: Recovered edits from ", timeout=60 * SLOW)
            trace = r.w.trace()
            self.assertIn("Recovery: world-recovery/%s failed the chunk file checks; it is left as it is" % bad, trace)
            self.assertRegex(trace, r"recoveryPanel: Recovered edits from [^\n]*, %d chunks\n" % (self.count - 1))
            self.assertFalse([l for l in trace.splitlines() if l.startswith("BUG")])
            r.prompt_buttons()
            r.w.key("Escape")
            r.w.wait_trace("recoveryPanel: later", timeout=60 * SLOW)
            r.prompt_gone()
            r.close()
            self.assertEqual(r.w.wait(60 * SLOW), 0)
        # Later keeps every file: the offered ones apart in later/, where the autosave never writes; the
        # damaged one where it was.
        self.assertEqual(folder_difference(folder_bytes(os.path.join(d, "world-recovery")), {bad: damaged}), "")
        self.assertEqual(folder_difference(folder_bytes(os.path.join(d, "world-recovery", "later")), offered), "",
                         "Later keeps them all")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
