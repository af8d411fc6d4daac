"""harness_gui_test: the GUI harness itself (tests/gui/vizwin.py) fails fast and clearly, and survives a display
that is not there: bounded Xvfb start, a retry on a new Xvfb, the program's early exit, a window that never
comes, a pointer that cannot arrive and a picture that never holds still; a folder read while a save still
writes it is refused, and folders are compared by name.

Run: python3 tests/harness_gui_test.py PROGRAM [unittest names...]
"""

import os
import shutil
import stat
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gui"))
import vizwin  # noqa: E402
from vizwin import VizWin, span  # noqa: E402

PROGRAM = None


def unused_display():
    for n in range(300, 1000):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise RuntimeError("no free display number between 300 and 999")


class StandIns(unittest.TestCase):
    """Stand-ins for Xvfb and the program, as small shell scripts."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="harness-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        saved = (vizwin.XVFB, vizwin.XVFB_WAIT)
        self.addCleanup(lambda: (setattr(vizwin, "XVFB", saved[0]), setattr(vizwin, "XVFB_WAIT", saved[1])))

    def script(self, name, body):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        return path

    def fake_xvfb(self, body):
        # Xvfb is called as: Xvfb -displayfd FD ...; $2 is the descriptor to write the number to.
        vizwin.XVFB = self.script("Xvfb", body)
        vizwin.XVFB_WAIT = 1

    def start_fails(self, program, *texts, limit, **kw):
        began = time.monotonic()
        with self.assertRaises(RuntimeError) as caught:
            with VizWin(program, **kw):
                pass
        took = time.monotonic() - began
        for text in texts:
            self.assertIn(text, str(caught.exception))
        self.assertLess(took, limit, "the start failed only after %.1f s" % took)
        return str(caught.exception)

    def test_an_xvfb_that_writes_no_good_number_fails_fast_with_its_output(self):
        cases = [  # (what, the stand-in's body, texts the failure names)
            ("silent", "echo 'stand-in: not listening' >&2; sleep 30", ["wrote no display number within 1 s",
                                                                       "stand-in: not listening"]),
            ("empty", 'echo "" >&"$2"; sleep 30', ["wrote '', not a display number"]),
            ("not a number", 'echo "x7" >&"$2"; sleep 30', ["wrote 'x7', not a display number"]),
            ("dies", "echo 'stand-in: cannot open the lock file' >&2; exit 3",
             ["ended before it wrote its display number", "status 3", "cannot open the lock file"]),
        ]
        for what, body, texts in cases:
            with self.subTest(what):
                self.fake_xvfb(body)
                message = self.start_fails(PROGRAM, *texts, limit=8)
                self.assertIn("after 2 starts", message, "a start without a display is tried twice")

    def test_an_early_exit_is_reported_with_the_last_lines_and_not_retried(self):
        program = self.script("early", "echo 'loading the world'; echo 'cannot read res/x' ; exit 3")
        message = self.start_fails(program, "status 3", "before its window appeared", "cannot read res/x", limit=8)
        self.assertNotIn("after 2 starts", message)

    def test_a_window_that_never_comes_is_retried_once_then_fails(self):
        program = self.script("blind", "echo 'running without a window'; sleep 60")
        limit = 2 * span(1) + 10
        message = self.start_fails(program, "no window 'Ogl (VizEzuz)'", "running without a window",
                                   "after 2 starts", limit=limit, window_timeout=1)


    def test_a_folder_a_save_is_still_writing_is_refused_and_folders_compare_by_name(self):
        folder = os.path.join(self.dir, "world")
        os.mkdir(folder)
        flat = bytes(5148)
        for i in range(2000):
            with open(os.path.join(folder, "%04d" % i), "wb") as f:
                f.write(flat)
        whole = vizwin.read_folder(folder)
        self.assertEqual(len(whole), 2000)
        for name in ("-404.tmp", "00.stage"):  # the chunk save's and the autosave's files before their renames
            with self.subTest(name):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(flat)
                with self.assertRaisesRegex(AssertionError, r"temporary files \[%r\]" % name):
                    vizwin.read_folder(folder)
                os.remove(os.path.join(folder, name))
        self.assertEqual(vizwin.read_folder(os.path.join(self.dir, "none")), {})
        # Folders of megabytes that differ: the text names the files and comes at once (unittest's own diff of
        # the dicts took minutes).
        other = dict(whole)
        other["0007"] = flat[:100] + b"\1" + flat[101:]
        del other["0011"]
        other["0-1"] = flat
        began = time.monotonic()
        text = vizwin.folder_difference(other, whole)
        self.assertLess(time.monotonic() - began, 2)
        self.assertEqual(text.splitlines(), ["0-1: not expected", "0007: 5148 bytes, 5148 expected; first difference "
                                             "at byte 100", "0011: missing"])
        self.assertEqual(vizwin.folder_difference(whole, dict(whole)), "")
        timed = vizwin.read_folder(folder, times=True)
        later = dict(timed, **{"0003": (flat, timed["0003"][1] + 1)})
        self.assertEqual(vizwin.folder_difference(later, timed), "0003: the same bytes, written again")


class RealProgram(unittest.TestCase):
    def test_a_first_start_on_a_display_that_is_not_there_is_retried_on_a_new_xvfb(self):
        missing = unused_display()
        with VizWin(PROGRAM, first_display=missing) as w:
            self.assertEqual(w.retries, 1)
            self.assertNotEqual(w.display, missing)
            self.assertEqual(w.title(), "Ogl (VizEzuz)")
            w.wait_trace("gLoop()", timeout=span(vizwin.START_WAIT))
            self.assertNotIn("No display", w.trace(), "the trace is the second start's")
            self.assertEqual(w.close(), 0)

    def test_a_clean_start_needs_no_retry_and_waits_fail_when_they_cannot_succeed(self):
        with VizWin(PROGRAM) as w:
            self.assertEqual(w.retries, 0)
            w.wait_trace("gLoop()", timeout=span(vizwin.START_WAIT))
            with self.assertRaisesRegex(RuntimeError, "the pointer did not reach window point"):
                w.move(4000, 4000)  # off the screen
            with self.assertRaisesRegex(TimeoutError, r"no 'never printed' in the trace within 1 s"):
                w.wait_trace("never printed", timeout=1)
            # Walking, the picture changes every tic: a screenshot cannot settle and fails at its deadline. (On
            # a machine so loaded that no frame comes within SETTLE_GAP, two grabs can match: a few tries.)
            w.keydown("w")
            try:
                w.sync(drawn=False)  # the walk has begun
                failures = 0
                for _ in range(3):
                    try:
                        w.screenshot(timeout=1.5)
                    except TimeoutError as e:
                        self.assertIn("the picture did not hold still", str(e))
                        failures += 1
                self.assertGreater(failures, 0, "a moving picture passed for a settled one three times")
            finally:
                w.keyup("w")
            still = w.screenshot()  # standing again, it settles
            self.assertEqual((still.width, still.height), (600, 400))
            self.assertEqual(w.close(), 0)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    os.environ.pop("VIZWIN_RETRY_LOG", None)  # the retries made here on purpose are not the suite's
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
