"""vizwin: drive the real program "Ogl (VizEzuz)" under a private Xvfb, for the GUI tests and benchmarks.

Uses only the python3 standard library, ctypes on libX11 (for WM_DELETE_WINDOW), xdotool, xwininfo
and ImageMagick (import, convert).

    from vizwin import VizWin
    with VizWin(program="build/vizezuz") as w:       # starts Xvfb and the program, waits for the window
        w.wait_trace("gLoop()")                      # wait for a line of the program's standard output
        w.key("f")                                   # press and release a key (held 80 ms)
        w.sync()                                     # L, and its trace: every event before it is handled
        w.hold("w", 1.5)                             # hold a key for 1.5 s
        w.combo(["shift", "2"])                      # press keys in order, release in reverse order
        shot = w.screenshot("after.png")             # waits until the picture holds still; also a Shot
        r, g, b = shot.pixel(300, 200)               # window coordinates, (0, 0) top-left
        w.click(300, 250, button=3)                  # press and release a button at a window point
        w.wheel(-1, x=300, y=200)                    # one notch towards the user (button 5); +1 away (4)
        w.shift_wheel(1, x=300, y=200)               # the same with shift held around the notch
        status = w.close()                           # WM_DELETE_WINDOW, wait, return the exit status
    # leaving the block kills what is left (program, Xvfb) and removes the temporary folder

VizWin(program, res=None, workdir=None, env=None, screen="1280x1024x24", window_timeout=None, keep=False,
       wait_window=True, first_display=None, args=None)
    program   path of the executable (made absolute).
    res       the res/ folder to offer the program; default: res/ of the repository holding this file.
              res=False offers none (to test missing resources).
    workdir   folder to run in; default a fresh temporary folder holding a symlink "res" to res.
    env       extra environment variables for the program (the test's own environment is passed on,
              sanitizer options included).
    window_timeout  seconds one start waits for the window (default WINDOW_WAIT; at most WINDOW_WAIT_MAX),
              times SLOW. The window appears before any GL work, so a start that has none by then
              never will: it is retried once on a new Xvfb, then the start fails.
    keep      keep the temporary folder (its path is w.workdir) for inspection.
    wait_window  False: start() returns once the program runs, without waiting for its window (for a
              program expected to stop during start-up; then use wait()). No retry then.
    args      the program's command-line arguments (a list), e.g. ["--world", "w2", "--window", "800x600"].
    first_display  for the harness's own test: the first start runs the program on this display instead
              of its Xvfb (a display that is not there), so the retry path runs.
Sanitizer builds (found with ldd) run with Mesa's software driver preloaded behind the sanitizer runtime,
    so the leak check at exit can see and name it (tests/lsan.supp); stdbuf's preload is allowed for.
Durations: every wait of the harness and of the GUI tests comes from the constants below, in seconds on
    a normal build; span(seconds) scales one by SLOW (from the environment variable VIZWIN_SLOW, default 1;
    sanitizer builds set it). Each wait is a few times its normal duration and raises when it runs out.
Saves: a test never reads a folder the program may still be writing. Each save prints a line once every
    file it writes is in place (or its failure reported): SAVE_FINISHED for C, the pause menu's Save and "Save
    and quit", AUTOSAVE_FINISHED for the autosave into world-recovery/ (after AUTOSAVE_BEGUN, when its copy
    is taken), STREAM_FINISHED for a streaming step (saving on: the dropped chunks are in world/; off: the
    changed ones are held in memory). save(), wait_saved(), wait_autosave() and wait_streamed() wait for
    them; folder() reads a folder.
Retries: a start whose display does not answer or whose window does not appear is retried once on a new
    Xvfb; w.retries counts them, and each is noted on standard error and appended to the file named by
    VIZWIN_RETRY_LOG when that is set.
Attributes: w.display (":N"), w.wid (X window id, int), w.proc (subprocess.Popen, the program itself:
    stdbuf execs it), w.workdir (the program's working folder: its world/ lands there),
    w.trace_path (the program's standard output, line-buffered), w.err_path (standard error), w.retries.
Methods:
    start()                        called by __enter__: Xvfb, program, window, focus.
    geometry() -> (x, y, w, h)     the window's position on the screen and its size (xwininfo).
    title() -> str                 the window's name.
    trace() -> str                 everything the program has printed so far (standard output).
    errors() -> str                its standard error so far (sanitizer reports land here).
    mark() -> int                  the trace's length now, a start for wait_trace.
    wait_trace(text, timeout=None, start=0) -> int
                                   waits until text appears in the trace at or after offset start and
                                   returns the offset just after it; raises TimeoutError (with the trace).
    wait_for(done, what, timeout=None)  polls done() until it is true; raises TimeoutError naming what.
    sync(timeout=None, drawn=True) presses L twice (once: drawn=False), waiting each time for the unit's state in the trace:
                                   every event sent before has then been handled and a frame showing it
                                   drawn (events are dispatched in order). Not while the name field takes
                                   typing (L would be typed).
    ready(timeout=None)            waits for "gLoop()" and syncs: the window shows the program's picture.
    alive() -> bool                the program is still running.
    focus()                        gives the window the X input focus and checks it (also done before
                                   every key, so a full-screen switch cannot take the keys elsewhere).
    keydown(k), keyup(k)           xdotool key names ("w", "shift", "space", "Escape", "2").
    key(k, hold=KEY_HOLD), hold(k, seconds), combo(keys, hold=KEY_HOLD)
    move(x, y)                     pointer to a window point; raises when it does not get there.
    press(button, x=None, y=None), release(button), click(x, y, button=1, hold=KEY_HOLD)
    wheel(notches, x=None, y=None) positive = away from the user (button 4), negative = button 5.
    shift_wheel(notches, x=None, y=None)  the same with shift held around the notches.
    drag(x0, y0, x1, y1, button=1, steps=10)
    grab(region) -> Shot           one quick grab of a region of the window (XGetImage), its corner (0, 0).
    count_frames(seconds, region=(150, 125, 300, 150)) -> (pictures per second, grabs per second)
                                   distinct pictures in a region of the window, grabbed from outside.
    screenshot(path=None, settle=True, timeout=None) -> Shot
                                   the window's pixels (from the root window, cropped). settle: waits
                                   until two frames SETTLE_GAP apart are identical and raises at the
                                   deadline; settle=False takes one frame as it is (a moving scene).
    save(timeout=None) -> str      presses C and waits until the save has finished (SAVE_FINISHED); returns
                                   the trace from the press to that line.
    wait_saved(start=0, timeout=None) -> int
                                   waits for the end of a save asked for otherwise (the pause menu's Save,
                                   "Save and quit": then wait() for the exit as well).
    wait_autosave(start=0, timeout=None) -> int
                                   waits for the end of an autosave that began at or after offset start: its
                                   copy holds every change whose trace ends before start. Pass the offset
                                   wait_trace returned for the last change's own line, not a later mark():
                                   an autosave begun in between would be missed, and the next may never come
                                   (the autosave runs every AUTOSAVE_INTERVAL s of play, only when something
                                   is unsaved that it has not written).
    wait_streamed(chunk, start=0, timeout=None) -> int
                                   waits for the end of the streaming step that made chunk (a, b) the unit's
                                   own: every chunk it dropped is saved (or kept) by then.
    folder(name="world") -> dict   {file name: bytes} of a folder of the program's working folder ({} when it
                                   is missing). Raises when it holds a save's temporary file: read a folder only
                                   once the program has ended or one of the waits above has returned.
    close(timeout=None) -> int     sends WM_DELETE_WINDOW and waits; returns the exit status.
    terminate(timeout=None) -> int SIGTERM (SDL turns it into a quit event) and waits.
    wait(timeout=None) -> int      waits for the program to end by itself.
    cleanup()                      called by __exit__.
Functions: read_folder(path, times=False) -> {name: bytes}; folder_difference(got, want) -> str, '' when the
    same (compare folders with it: assertEqual on two such dicts diffs megabytes for minutes on a mismatch).
Time-outs: ctest passes each GUI test's own limit as VIZWIN_TIMEOUT; shortly before it runs out, the stacks of
    every thread are written to standard error, so a test that ran out of time says where it was.
Shot: .path (a PNG, written on first use when none was asked for), .width, .height, .pixel(x, y) -> (r, g, b),
    .region(x, y, w, h) -> list of (r, g, b),
    .stats(x, y, w, h) -> dict(mean=(r, g, b), distinct=int, dark=fraction of pixels with r+g+b < 30),
    .diff(other, x, y, w, h) -> fraction of pixels that differ by more than 24 in any channel.
"""

import ctypes
import ctypes.util
import faulthandler
import glob
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zlib

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TITLE = "Ogl (VizEzuz)"
SLOW = float(os.environ.get("VIZWIN_SLOW", "1") or 1)
XVFB = "Xvfb"  # the server's executable; the harness's own test points it at stand-ins

# Every duration, in seconds on a normal build (its normal length in brackets). Waits that depend on the
# program's speed are scaled by span(); the X server's and the tools' are not.
XVFB_WAIT = 10          # Xvfb writes its display number [0.1]
CLIENT_WAIT = 10        # a real X client connects to it and reads the screen size [0.02]
TOOL_WAIT = 20          # one xdotool, xwininfo or import call [0.01 to 0.1]
WINDOW_WAIT = 8         # the window appears after the program starts [0.4]; scaled
WINDOW_WAIT_MAX = 30    # the most a caller's window_timeout can ask for; scaled
START_WAIT = 40         # "gLoop()" after the window [0.1; 2 under the sanitizers]; scaled
TRACE_WAIT = 30         # a trace line the program prints in answer to an input [0.05]; scaled
EXIT_WAIT = 30          # the program ends after a close request [0.2]; scaled
SETTLE_WAIT = 20        # the picture holds still [0.2]; scaled
SETTLE_GAP = 0.12       # two identical frames at least this far apart (more than two 50 ms tics); scaled
FOCUS_WAIT = 5          # the window takes the input focus [0.01]
POINTER_WAIT = 6        # the pointer arrives where it was sent [0.01]
POINTER_RESEND = 0.5    # a pointer move is sent again after this long without arriving
POLL = 0.02             # between two looks of a wait
KEY_HOLD = 0.08         # a key or button held this long is seen by a loop that polls every 50 ms tic
TAP = 0.02              # a command key acts on its press: a tap this short is enough (L, the sync key)
KEY_GAP = 0.03          # after a release, before the next input
WHEEL_GAP = 0.06        # between two wheel notches
SHIFT_LEAD = 0.1        # shift held this long before and after a wheel notch (wheel events carry no shift)
SAVE_WAIT = 60          # a save of the loaded chunks ends [0.03 to 0.3; longer on a busy disk]; scaled
AUTOSAVE_INTERVAL = 30  # the autosave runs every 30 s of play: a wait for it is at least this long (not scaled)
AUTOSAVE_WAIT = 60      # beyond the interval: the tic that starts it, its staged writes and renames [1]; scaled

# The lines that end each kind of save (see "Saves" above).
SAVE_FINISHED = "Save: finished\n"
AUTOSAVE_BEGUN = "Recovery: autosave begun"
AUTOSAVE_FINISHED = "Recovery: autosave finished\n"
STREAM_FINISHED = "Streaming: finished around (%d, %d)\n"
# Names a save gives its files while writing them; the chunk files are renamed over afterwards.
TEMPORARY = re.compile(r"\.(tmp|stage)$")


def _arm_watchdog():
    """ctest kills a test at its time-out without a word: shortly before, say where every thread is."""
    try:
        limit = float(os.environ.get("VIZWIN_TIMEOUT", "0") or 0)
    except ValueError:
        return
    if limit > 0:
        faulthandler.dump_traceback_later(max(limit - 10, limit * 0.9), exit=False)


_arm_watchdog()


def span(seconds):
    """A duration that depends on the program's speed, for this build."""
    return seconds * SLOW


def read_folder(path, times=False):
    """{file name: bytes} of the files in path ({} when it is missing); times: {file name: (bytes, modification
    time in ns)}, for a folder that must not even be rewritten. A save's temporary file there means a save is
    still writing (or one was cut off by a crash): that raises instead of giving a half-written folder."""
    if not os.path.isdir(path):
        return {}
    names = sorted(os.listdir(path))
    busy = [n for n in names if TEMPORARY.search(n)]
    if busy:
        raise AssertionError("%s holds a save's temporary files %s: read it once the save has finished" % (path, busy))
    out = {}
    for name in names:
        full = os.path.join(path, name)
        if os.path.isfile(full):
            with open(full, "rb") as f:
                out[name] = f.read()
            if times:
                out[name] = (out[name], os.stat(full).st_mtime_ns)
    return out


def folder_difference(got, want):
    """'' when two folders read by read_folder ({name: bytes}, or any comparable values) hold the same files the
    same way; otherwise a short text naming what differs. Compare folders with it, never with assertEqual on
    the dicts themselves: on a mismatch unittest diffs their printed forms, megabytes of bytes, for minutes."""
    lines = []
    for name in sorted(set(got) | set(want)):
        if name not in got:
            lines.append("%s: missing" % name)
        elif name not in want:
            lines.append("%s: not expected" % name)
        elif got[name] != want[name]:
            a, b = got[name], want[name]
            if isinstance(a, tuple) and isinstance(b, tuple) and a[0] == b[0]:
                lines.append("%s: the same bytes, written again" % name)
                continue
            if isinstance(a, tuple) and isinstance(b, tuple):
                a, b = a[0], b[0]
            if isinstance(a, bytes) and isinstance(b, bytes):
                at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
                lines.append("%s: %d bytes, %d expected; first difference at byte %d" % (name, len(a), len(b), at))
            else:
                lines.append("%s: differs" % name)
    if len(lines) > 12:
        lines = lines[:12] + ["... %d more" % (len(lines) - 12)]
    return "\n".join(lines)


class Shot:
    """The RGB pixels of one screenshot, rows from the top."""

    def __init__(self, path=None, ppm=None):
        self._path = path
        if ppm is None:
            ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True,
                                 timeout=TOOL_WAIT).stdout
        # Binary PPM: "P6\n<w> <h>\n255\n" then w*h*3 bytes.
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        if not m or m.group(3) != b"255":
            raise RuntimeError("not a picture: %r" % ppm[:40])
        self.width, self.height = int(m.group(1)), int(m.group(2))
        self._ppm = ppm
        self.data = ppm[m.end():]
        self._dir = None

    @property
    def path(self):
        if self._path is None:
            fd, path = tempfile.mkstemp(prefix="shot-", suffix=".png", dir=self._dir)
            os.close(fd)
            self.save(path)
        return self._path

    def save(self, path):
        subprocess.run(["convert", "ppm:-", path], input=self._ppm, check=True, capture_output=True,
                       timeout=TOOL_WAIT)
        self._path = path

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def region(self, x, y, w, h):
        return [self.pixel(i, j) for j in range(y, y + h) for i in range(x, x + w)]

    def stats(self, x=0, y=0, w=None, h=None):
        w = self.width - x if w is None else w
        h = self.height - y if h is None else h
        px = self.region(x, y, w, h)
        n = max(len(px), 1)
        mean = tuple(sum(p[c] for p in px) / n for c in range(3))
        dark = sum(1 for p in px if p[0] + p[1] + p[2] < 30) / n
        return {"mean": mean, "distinct": len(set(px)), "dark": dark}

    def diff(self, other, x=0, y=0, w=None, h=None):
        w = self.width - x if w is None else w
        h = self.height - y if h is None else h
        a, b = self.region(x, y, w, h), other.region(x, y, w, h)
        bad = sum(1 for p, q in zip(a, b) if max(abs(p[c] - q[c]) for c in range(3)) > 24)
        return bad / max(len(a), 1)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_wm_delete(display, wid):
    """Sends the window manager's close request, as a title bar's close button would."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    try:
        ev = _XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.send_event = 1
        ev.xclient.display = dpy
        ev.xclient.window = wid
        ev.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.l[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        ev.xclient.l[1] = 0  # CurrentTime
        x11.XSendEvent(dpy, wid, 0, 0, ctypes.byref(ev))
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


def _sanitizer_preload(program, env):
    """For a sanitizer build: keep Mesa's software driver loaded to the end of the process.

    SDL's shut-down closes the X display and Mesa then unloads its driver; the leak check at exit runs
    after that and can neither see the driver's globals (so its live objects look leaked) nor name the
    unloaded code (so no suppression matches). Preloading the driver behind the sanitizer runtime keeps it
    mapped, and the suppressions in tests/lsan.supp apply to it by name.
    """
    if "LD_PRELOAD" in env:
        return {}
    try:
        out = subprocess.run(["ldd", program], capture_output=True, text=True, timeout=TOOL_WAIT).stdout
    except (OSError, subprocess.SubprocessError):
        return {}
    m = re.search(r"libasan\.so\S*\s+=>\s+(\S+)", out)
    drivers = sorted(glob.glob("/usr/lib/*/dri/swrast_dri.so"))
    if not m or not drivers:
        return {}
    return {"LD_PRELOAD": m.group(1) + " " + drivers[0]}


class _FocusProbe:
    """One X connection that answers which window has the input focus."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                            ctypes.POINTER(ctypes.c_int)]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)

    def focus(self):
        win, revert = ctypes.c_ulong(0), ctypes.c_int(0)
        self.x11.XGetInputFocus(self.dpy, ctypes.byref(win), ctypes.byref(revert))
        return win.value

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def count_frames(display, wid, seconds, region):
    """Distinct pictures per second in region (x, y, w, h) of window wid: the region is grabbed with XGetImage as
    fast as the server answers (about 0.7 ms a grab for 300 x 150 here, far finer than a frame) and every grab that
    differs from the one before counts. Returns (pictures per second, grabs per second)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    x, y, w, h = region
    last, changes, grabs = None, 0, 0
    began = time.monotonic()
    try:
        while time.monotonic() - began < seconds:
            img = x11.XGetImage(dpy, wid, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
            if not img:
                raise RuntimeError("XGetImage failed on window %#x" % wid)
            im = img.contents
            crc = zlib.crc32(ctypes.string_at(im.data, im.bytes_per_line * im.height))
            x11.XFree(im.data)  # XDestroyImage is a macro: the data, then the record
            x11.XFree(img)
            grabs += 1
            if last is not None and crc != last:
                changes += 1
            last = crc
    finally:
        x11.XCloseDisplay(dpy)
    took = time.monotonic() - began
    return changes / took, grabs / took


def grab_region(display, wid, region):
    """One quick grab of region (x, y, w, h) of window wid with XGetImage (no screenshot tool, about a
    millisecond): a Shot of that region, (0, 0) its top-left corner."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    x, y, w, h = region
    try:
        img = x11.XGetImage(dpy, wid, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not img:
            raise RuntimeError("XGetImage failed on window %#x" % wid)
        im = img.contents
        if im.bits_per_pixel != 32:
            raise RuntimeError("a %d-bit picture; the grab reads 32-bit pixels" % im.bits_per_pixel)
        raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        stride = im.bytes_per_line
        x11.XFree(im.data)
        x11.XFree(img)
    finally:
        x11.XCloseDisplay(dpy)
    rgb = bytearray()
    for row in range(h):
        line = raw[row * stride:row * stride + 4 * w]
        for i in range(0, 4 * w, 4):  # little-endian 24-bit depth: blue, green, red, unused
            rgb += bytes((line[i + 2], line[i + 1], line[i]))
    return Shot(ppm=b"P6\n%d %d\n255\n" % (w, h) + bytes(rgb))


def pin_threads(pid, cpus):
    """Pins every thread of process pid (the renderer's workers too) to the CPUs cpus."""
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            os.sched_setaffinity(int(tid), cpus)
        except ProcessLookupError:
            pass


def _die_with_parent(sig):
    """For a child, before exec: a harness killed outright (a ctest time-out) takes its Xvfb and program
    with it instead of leaving them running."""
    def arm():
        try:
            ctypes.CDLL(None).prctl(1, int(sig))  # PR_SET_PDEATHSIG
        except (OSError, AttributeError):
            pass
    return arm


def work_folder(prefix):
    """A fresh folder to run the program in, holding res/ (a link to the repository's): the caller removes it."""
    folder = tempfile.mkdtemp(prefix=prefix)
    os.symlink(os.path.join(REPO, "res"), os.path.join(folder, "res"))
    return folder


def _tail(text, lines=25):
    return "\n".join(text.splitlines()[-lines:])


class _NoDisplay(Exception):
    """A start that failed for want of a working display: worth one more try on a new Xvfb."""


class VizWin:
    def __init__(self, program, res=None, workdir=None, env=None, screen="1280x1024x24", window_timeout=None,
                 keep=False, wait_window=True, first_display=None, args=None):
        self.wait_window = wait_window
        self.program = os.path.abspath(program)
        self.args = list(args or [])
        self.res = os.path.join(REPO, "res") if res is None else res
        self.workdir = workdir
        self.own_workdir = workdir is None
        self.extra_env = dict(env or {})
        self.screen = screen
        wanted = WINDOW_WAIT if window_timeout is None else min(window_timeout, WINDOW_WAIT_MAX)
        self.window_timeout = span(wanted)
        self.keep = keep
        self.first_display = first_display
        self.xvfb = None
        self.xvfb_log = None
        self.proc = None
        self.display = None
        self.wid = None
        self.status = None
        self.retries = 0
        self.trace_path = None
        self.err_path = None
        self._out = None
        self._err = None
        self._focus_x = None

    # -- life cycle -------------------------------------------------------------------------------
    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.cleanup()
            raise
        return self

    def __exit__(self, *exc):
        self.cleanup()
        return False

    def start(self):
        if self.workdir is None:
            self.workdir = tempfile.mkdtemp(prefix="vizwin-")
            if self.res:
                os.symlink(os.path.abspath(self.res), os.path.join(self.workdir, "res"))
        self.trace_path = os.path.join(self.workdir, "stdout.txt")
        self.err_path = os.path.join(self.workdir, "stderr.txt")
        attempts = 2 if self.wait_window else 1
        for attempt in range(attempts):
            try:
                self._start_xvfb()
                self._check_xvfb()
                display = self.first_display if attempt == 0 and self.first_display else self.display
                self._start_program(display)
                if self.wait_window:
                    self.wid = self._wait_window()
                    self.focus()
                return self
            except _NoDisplay as e:
                if attempt + 1 == attempts:
                    raise RuntimeError("%s\n(after %d starts, the last on a new Xvfb)" % (e, attempts))
                self._note_retry(str(e))
                self._stop_program()
                self._stop_xvfb()
        return self

    def _note_retry(self, why):
        self.retries += 1
        note = "vizwin: %s: retrying once on a new Xvfb: %s" % (os.path.basename(self.program),
                                                                why.splitlines()[0])
        print(note, file=sys.stderr, flush=True)
        log = os.environ.get("VIZWIN_RETRY_LOG")
        if log:
            with open(log, "a") as f:
                f.write(time.strftime("%Y-%m-%d %H:%M:%S ") + note + "\n")

    def _start_program(self, display):
        env = dict(os.environ)
        env.update(self.extra_env)
        env["DISPLAY"] = display
        # stdbuf works through LD_PRELOAD, which a sanitizer build would otherwise refuse to start with.
        env["ASAN_OPTIONS"] = ":".join(o for o in (env.get("ASAN_OPTIONS"), "verify_asan_link_order=0") if o)
        env.update(_sanitizer_preload(self.program, env))
        for f in (self._out, self._err):
            if f is not None:
                f.close()
        self._out = open(self.trace_path, "wb")
        self._err = open(self.err_path, "wb")
        self.started_at = time.monotonic()
        self.proc = subprocess.Popen(["stdbuf", "-oL", "-eL", self.program] + self.args, cwd=self.workdir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=self._out, stderr=self._err,
                                     preexec_fn=_die_with_parent(signal.SIGKILL))

    def _xvfb_output(self):
        if not self.xvfb_log:
            return ""
        try:
            with open(self.xvfb_log, "rb") as f:
                return _tail(f.read().decode(errors="replace"), 15)
        except OSError:
            return ""

    def _xvfb_failed(self, what):
        out = self._xvfb_output()
        status = self.xvfb.poll() if self.xvfb is not None else None
        raise _NoDisplay("Xvfb %s%s; its output:\n%s" % (what, "" if status is None else " (it exited with status %d)"
                                                           % status, out or "(none)"))

    def _start_xvfb(self):
        fd, self.xvfb_log = tempfile.mkstemp(prefix="vizwin-xvfb-", suffix=".txt")
        rfd, wfd = os.pipe()
        try:
            # -noreset: by default the server resets when its last client leaves, and a client that connects
            # during the reset is cut off; the harness's own short-lived clients (the check below, the window
            # search) left the server without clients while the program connected, and SDL then fell back to
            # its offscreen driver. -r: no key auto-repeat.
            self.xvfb = subprocess.Popen([XVFB, "-displayfd", str(wfd), "-noreset", "-r", "-nolisten", "tcp",
                                          "-screen", "0", self.screen], pass_fds=(wfd,), stdin=subprocess.DEVNULL, stdout=fd,
                                         stderr=fd, preexec_fn=_die_with_parent(signal.SIGTERM))
        finally:
            os.close(wfd)
            os.close(fd)
        number = b""
        deadline = time.monotonic() + XVFB_WAIT
        try:
            while b"\n" not in number:
                left = deadline - time.monotonic()
                if left <= 0:
                    self._xvfb_failed("wrote no display number within %d s" % XVFB_WAIT)
                ready, _, _ = select.select([rfd], [], [], min(left, POLL))
                if ready:
                    chunk = os.read(rfd, 64)
                    if not chunk:  # it closed the pipe: what it wrote is all there is
                        if number.strip():
                            break
                        try:
                            self.xvfb.wait(timeout=1)
                            self._xvfb_failed("ended before it wrote its display number")
                        except subprocess.TimeoutExpired:
                            self._xvfb_failed("closed its pipe without writing a display number")
                    number += chunk
                elif self.xvfb.poll() is not None:
                    self._xvfb_failed("ended before it wrote its display number")
        finally:
            os.close(rfd)
        text = number.decode(errors="replace").strip()
        if not re.fullmatch(r"\d+", text):
            self._xvfb_failed("wrote %r, not a display number" % text)
        self.display = ":" + text

    def _check_xvfb(self):
        """A real client connects and reads the screen's size: the server answers before the program starts."""
        try:
            r = subprocess.run(["xdotool", "getdisplaygeometry"], env=self._xenv(), capture_output=True, text=True,
                               timeout=CLIENT_WAIT)
        except subprocess.TimeoutExpired:
            self._xvfb_failed("on %s did not answer a client within %d s" % (self.display, CLIENT_WAIT))
        want = " ".join(self.screen.split("x")[:2])
        if r.returncode != 0 or r.stdout.strip() != want:
            self._xvfb_failed("on %s answered a client with %r (status %d, %s), not the screen size %s" %
                              (self.display, r.stdout.strip(), r.returncode, r.stderr.strip(), want))

    def _display_state(self):
        """What the X server looks like right after the program could not reach it, for the retry note."""
        number = self.display.lstrip(":")
        try:
            r = subprocess.run(["xdotool", "getdisplaygeometry"], env=self._xenv(), capture_output=True, text=True,
                               timeout=CLIENT_WAIT)
            answer = "answers a client (%s)" % r.stdout.strip() if r.returncode == 0 else \
                "refuses a client: %s" % r.stderr.strip()
        except subprocess.TimeoutExpired:
            answer = "does not answer a client"
        alive = "Xvfb alive" if self.xvfb is not None and self.xvfb.poll() is None else "Xvfb gone"
        sock = "socket there" if os.path.exists("/tmp/.X11-unix/X" + number) else "no socket file"
        return "%s on %s, %s, %s" % (alive, self.display, answer, sock)

    def _xenv(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def _x(self, *args, check=True):
        try:
            r = subprocess.run(list(args), env=self._xenv(), capture_output=True, text=True, timeout=TOOL_WAIT)
        except subprocess.TimeoutExpired:
            raise RuntimeError("%s did not return within %d s" % (" ".join(args), TOOL_WAIT))
        if check and r.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def _ended(self, what):
        """The message for a program that ended early: its status and last lines."""
        return "the program ended (status %s) %s; its last lines:\n%s\nstandard error:\n%s" % (
            self.proc.returncode, what, _tail(self.trace()), _tail(self.errors()))

    def _wait_window(self):
        deadline = time.monotonic() + self.window_timeout
        while True:
            if self.proc.poll() is not None:
                message = self._ended("before its window appeared")
                said = [l for l in self.trace().splitlines() if l.startswith("No display to show the window on")]
                if said:  # its X connection failed: the display, not the program
                    raise _NoDisplay("%s [%s]\n%s" % (said[0], self._display_state(), message))
                raise RuntimeError(message)
            out = self._x("xdotool", "search", "--onlyvisible", "--name", "^Ogl \\(VizEzuz\\)$", check=False)
            ids = [int(s) for s in out.split()]
            if ids:
                return ids[0]
            if time.monotonic() > deadline:
                raise _NoDisplay("no window %r on %s within %.0f s of the start; the program's last lines:\n%s" %
                                 (TITLE, self.display, self.window_timeout, _tail(self.trace())))
            time.sleep(POLL)

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def wait(self, timeout=None):
        timeout = span(EXIT_WAIT) if timeout is None else timeout
        try:
            self.status = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("the program did not end within %.0f s; its last lines:\n%s" %
                               (timeout, _tail(self.trace())))
        return self.status

    def close(self, timeout=None):
        send_wm_delete(self.display, self.wid)
        return self.wait(timeout)

    def terminate(self, timeout=None):
        self.proc.send_signal(signal.SIGTERM)
        return self.wait(timeout)

    def _stop(self, p, sig):
        if p is not None and p.poll() is None:
            p.send_signal(sig)
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait(timeout=10)

    def _stop_program(self):
        self._stop(self.proc, signal.SIGKILL)

    def _stop_xvfb(self):
        # Asked, not killed: it then removes its socket and lock file.
        self._stop(self.xvfb, signal.SIGTERM)
        if self.xvfb_log:
            try:
                os.remove(self.xvfb_log)
            except OSError:
                pass
            self.xvfb_log = None

    def cleanup(self):
        if self._focus_x is not None:
            self._focus_x.close()
            self._focus_x = None
        self._stop_program()
        self._stop_xvfb()
        for f in ("_out", "_err"):
            if getattr(self, f) is not None:
                getattr(self, f).close()
        if self.own_workdir and self.workdir and not self.keep:
            shutil.rmtree(self.workdir, ignore_errors=True)

    # -- output -----------------------------------------------------------------------------------
    def trace(self):
        with open(self.trace_path, "rb") as f:
            return f.read().decode(errors="replace")

    def errors(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode(errors="replace")

    def mark(self):
        return len(self.trace())

    def wait_trace(self, text, timeout=None, start=0):
        timeout = span(TRACE_WAIT) if timeout is None else timeout
        deadline = time.monotonic() + timeout
        while True:
            t = self.trace()
            i = t.find(text, start)
            if i >= 0:
                return i + len(text)
            if not self.alive():
                raise TimeoutError("no %r in the trace: %s" % (text, self._ended("first")))
            if time.monotonic() > deadline:
                raise TimeoutError("no %r in the trace within %.0f s:\n%s\n%s" %
                                   (text, timeout, t[-4000:], self.errors()[-4000:]))
            time.sleep(POLL)

    def wait_for(self, done, what, timeout=None):
        timeout = span(TRACE_WAIT) if timeout is None else timeout
        deadline = time.monotonic() + timeout
        while not done():
            if time.monotonic() > deadline:
                raise TimeoutError("%s: not within %.0f s" % (what, timeout))
            time.sleep(POLL)

    # -- saves ----------------------------------------------------------------------------------------
    def save(self, timeout=None):
        start = self.mark()
        self.key("c", hold=TAP)
        end = self.wait_saved(start, timeout)
        return self.trace()[start:end]

    def wait_saved(self, start=0, timeout=None):
        return self.wait_trace(SAVE_FINISHED, timeout=span(SAVE_WAIT) if timeout is None else timeout,
                               start=start)

    def wait_autosave(self, start=0, timeout=None):
        # One that had begun before start may finish after it without the changes made in between.
        timeout = AUTOSAVE_INTERVAL + span(AUTOSAVE_WAIT) if timeout is None else timeout
        deadline = time.monotonic() + timeout
        begun = self.wait_trace(AUTOSAVE_BEGUN, timeout=timeout, start=start)
        return self.wait_trace(AUTOSAVE_FINISHED, timeout=max(0.0, deadline - time.monotonic()), start=begun)

    def wait_streamed(self, chunk, start=0, timeout=None):
        return self.wait_trace(STREAM_FINISHED % tuple(chunk), timeout=span(SAVE_WAIT) if timeout is None else timeout,
                               start=start)

    def folder(self, name="world"):
        return read_folder(os.path.join(self.workdir, name))

    def sync(self, timeout=None, drawn=True):
        # The first L is handled in some pass; the second in a later one, so the first pass's frame (which
        # shows every event sent before) has been swapped by then. drawn=False: one L, enough to know the
        # events before it were handled (a pointer move before a press: the press's pass reads it).
        for _ in range(2 if drawn else 1):
            start = self.mark()
            self.key("l", hold=TAP)
            self.wait_trace("gMem->yAngle: ", timeout=timeout, start=start)

    def ready(self, timeout=None):
        """Waits for the loop and for its first frames: a screenshot then shows the program's picture."""
        self.wait_trace("gLoop()", timeout=span(START_WAIT) if timeout is None else timeout)
        self.sync()

    # -- window -----------------------------------------------------------------------------------
    def geometry(self):
        out = self._x("xwininfo", "-id", str(self.wid))
        get = lambda label: int(re.search(label + r":\s+(-?\d+)", out).group(1))
        return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")

    def title(self):
        return self._x("xdotool", "getwindowname", str(self.wid)).strip()

    def _has_focus(self):
        # Asked over one kept connection: a tool per key would cost more than the key itself.
        if self._focus_x is None:
            self._focus_x = _FocusProbe(self.display)
        return self._focus_x.focus() == self.wid

    def focus(self):
        deadline = time.monotonic() + FOCUS_WAIT
        while True:
            self._x("xdotool", "windowfocus", str(self.wid), check=False)
            if self._has_focus():
                return
            if not self.alive():
                raise RuntimeError(self._ended("while the window was given the focus"))
            if time.monotonic() > deadline:
                raise RuntimeError("cannot give the window the input focus within %d s" % FOCUS_WAIT)
            time.sleep(POLL)

    def _keys_go_to_window(self):
        # Keys reach SDL only while its window has the focus; a full-screen switch may have moved it. A
        # program that a key has just ended (a quit) has no window left to give it to.
        if not self.alive():
            return
        if not self._has_focus():
            self.focus()

    # -- keyboard ---------------------------------------------------------------------------------
    def keydown(self, k):
        self._keys_go_to_window()
        self._x("xdotool", "keydown", k)

    def keyup(self, k):
        # No focus check: the press made sure of it, and a key that quits leaves no window to check.
        self._x("xdotool", "keyup", k)

    def key(self, k, hold=KEY_HOLD):
        self.keydown(k)
        time.sleep(hold)
        self.keyup(k)
        time.sleep(KEY_GAP)

    def hold(self, k, seconds):
        self.key(k, hold=seconds)

    def combo(self, keys, hold=KEY_HOLD):
        self.keydown("+".join(keys))
        time.sleep(hold)
        for k in reversed(keys):
            self.keyup(k)
        time.sleep(KEY_GAP)

    # -- mouse ------------------------------------------------------------------------------------
    def pointer(self):
        out = self._x("xdotool", "getmouselocation")
        m = re.search(r"x:(-?\d+) y:(-?\d+)", out)
        return (int(m.group(1)), int(m.group(2))) if m else None

    def move(self, x, y):
        gx, gy, _, _ = self.geometry()
        tx, ty = gx + x, gy + y
        deadline = time.monotonic() + POINTER_WAIT
        sent = 0.0
        while True:
            # Sent again every half second: a warp made while the window changes its video mode (full
            # screen on or off) can be lost, and the pointer then stays where it was.
            if time.monotonic() - sent >= POINTER_RESEND:
                self._x("xdotool", "mousemove", str(tx), str(ty))
                sent = time.monotonic()
            at = self.pointer()
            if at == (tx, ty):
                return
            if time.monotonic() > deadline:
                raise RuntimeError("the pointer did not reach window point (%d, %d), screen (%d, %d), within %d s: "
                                   "it is at %s" % (x, y, tx, ty, POINTER_WAIT, at))
            time.sleep(0.02)

    def press(self, button, x=None, y=None):
        if x is not None:
            self.move(x, y)
        self._x("xdotool", "mousedown", str(button))

    def release(self, button):
        self._x("xdotool", "mouseup", str(button))

    def click(self, x, y, button=1, hold=KEY_HOLD):
        self.press(button, x, y)
        time.sleep(hold)
        self.release(button)
        time.sleep(KEY_GAP)

    def wheel(self, notches, x=None, y=None):
        if x is not None:
            self.move(x, y)
        button = "4" if notches > 0 else "5"
        for _ in range(abs(notches)):
            self._x("xdotool", "click", button)
            time.sleep(WHEEL_GAP)

    def shift_wheel(self, notches, x=None, y=None):
        if x is not None:
            self.move(x, y)
        self.keydown("shift")
        try:
            time.sleep(SHIFT_LEAD)
            self.wheel(notches)
            time.sleep(SHIFT_LEAD)
        finally:
            self.keyup("shift")
        time.sleep(KEY_GAP)

    def drag(self, x0, y0, x1, y1, button=1, steps=10):
        self.press(button, x0, y0)
        time.sleep(KEY_HOLD)
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
            time.sleep(WHEEL_GAP)
        self.release(button)
        time.sleep(KEY_GAP)

    # -- pixels -----------------------------------------------------------------------------------
    def grab(self, region):
        """The pixels of region (x, y, w, h) of the window now, in about a millisecond (grab_region)."""
        return grab_region(self.display, self.wid, region)

    def count_frames(self, seconds, region=(150, 125, 300, 150)):
        """Distinct pictures per second in region of the window over seconds (module function count_frames)."""
        return count_frames(self.display, self.wid, seconds, region)

    def _grab(self):
        x, y, w, h = self.geometry()
        ppm = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                              "-depth", "8", "ppm:-"], env=self._xenv(), capture_output=True, timeout=TOOL_WAIT)
        if ppm.returncode != 0:
            raise RuntimeError("import failed: %s" % ppm.stderr.decode(errors="replace").strip())
        shot = Shot(ppm=ppm.stdout)
        shot._dir = self.workdir
        return shot

    def screenshot(self, path=None, settle=True, timeout=None):
        shot = self._grab()
        if settle:
            timeout = span(SETTLE_WAIT) if timeout is None else timeout
            deadline = time.monotonic() + timeout
            taken = time.monotonic()
            while True:
                time.sleep(max(0.0, taken + span(SETTLE_GAP) - time.monotonic()))
                taken = time.monotonic()
                later = self._grab()
                if later.data == shot.data:
                    break
                if time.monotonic() > deadline:
                    raise TimeoutError("the picture did not hold still within %.0f s (%.4f of the pixels still "
                                       "change between two frames)" % (timeout, later.diff(shot)))
                shot = later
        if path is not None:
            shot.save(path)
        return shot
