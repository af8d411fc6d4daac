"""vizwin: drive the real program "Ogl (VizEzuz)" under a private Xvfb, for the GUI tests and benchmarks.

Uses only the python3 standard library, ctypes on libX11 (for WM_DELETE_WINDOW), xdotool, xwininfo
and ImageMagick (import, convert).

    from vizwin import VizWin
    with VizWin(program="build/vizezuz") as w:       # starts Xvfb and the program, waits for the window
        w.wait_trace("gLoop()")                      # wait for a line of the program's standard output
        w.key("f")                                   # press and release a key (held 80 ms)
        w.hold("w", 1.5)                             # hold a key for 1.5 s
        w.combo(["shift", "2"])                      # press keys in order, release in reverse order
        shot = w.screenshot("after.png")             # PNG cropped to the window, also kept as a Shot
        r, g, b = shot.pixel(300, 200)               # window coordinates, (0, 0) top-left
        w.click(300, 250, button=3)                  # press and release a button at a window point
        w.wheel(-1, x=300, y=200)                    # one notch towards the user (button 5); +1 away (4)
        status = w.close()                           # WM_DELETE_WINDOW, wait, return the exit status
    # leaving the block kills what is left (program, Xvfb) and removes the temporary folder

VizWin(program, res=None, workdir=None, env=None, screen="1280x1024x24", window_timeout=90, keep=False,
       wait_window=True)
    program   path of the executable (made absolute).
    res       the res/ folder to offer the program; default: res/ of the repository holding this file.
              res=False offers none (to test missing resources).
    workdir   folder to run in; default a fresh temporary folder holding a symlink "res" to res.
    env       extra environment variables for the program (the test's own environment is passed on,
              sanitizer options included).
    keep      keep the temporary folder (its path is w.workdir) for inspection.
    wait_window  False: start() returns once the program runs, without waiting for its window (for a
              program expected to stop during start-up; then use wait()).
Sanitizer builds (found with ldd) run with Mesa's software driver preloaded behind the sanitizer runtime,
    so the leak check at exit can see and name it (tests/lsan.supp); stdbuf's preload is allowed for.
SLOW: a factor (from the environment variable VIZWIN_SLOW, default 1) for waits that depend on the
    program's speed; sanitizer builds set it. window_timeout is multiplied by it.
Attributes: w.display (":N"), w.wid (X window id, int), w.proc (subprocess.Popen, the program itself:
    stdbuf execs it), w.workdir (the program's working folder: its world/ lands there),
    w.trace_path (the program's standard output, line-buffered), w.err_path (standard error).
Methods:
    start()                        called by __enter__: Xvfb, program, window, focus.
    geometry() -> (x, y, w, h)     the window's position on the screen and its size (xwininfo).
    title() -> str                 the window's name.
    trace() -> str                 everything the program has printed so far (standard output).
    errors() -> str                its standard error so far (sanitizer reports land here).
    wait_trace(text, timeout=60, start=0) -> int
                                   waits until text appears in the trace at or after offset start and
                                   returns the offset just after it; raises TimeoutError (with the trace).
    alive() -> bool                the program is still running.
    focus()                        gives the window the X input focus and checks it.
    keydown(k), keyup(k)           xdotool key names ("w", "shift", "space", "Escape", "2").
    key(k, hold=0.08), hold(k, seconds), combo(keys, hold=0.08)
    move(x, y)                     pointer to a window point (polls until it is there).
    press(button, x=None, y=None), release(button), click(x, y, button=1, hold=0.08)
    wheel(notches, x=None, y=None) positive = away from the user (button 4), negative = button 5.
    drag(x0, y0, x1, y1, button=1, steps=10)
    screenshot(path=None) -> Shot  the window's pixels (from the root window, cropped).
    close(timeout=60) -> int       sends WM_DELETE_WINDOW and waits; returns the exit status.
    terminate(timeout=60) -> int   SIGTERM (SDL turns it into a quit event) and waits.
    wait(timeout=60) -> int        waits for the program to end by itself.
    cleanup()                      called by __exit__.
Shot: .path, .width, .height, .pixel(x, y) -> (r, g, b), .region(x, y, w, h) -> list of (r, g, b),
    .stats(x, y, w, h) -> dict(mean=(r, g, b), distinct=int, dark=fraction of pixels with r+g+b < 30),
    .diff(other, x, y, w, h) -> fraction of pixels that differ by more than 24 in any channel.
"""

import ctypes
import ctypes.util
import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TITLE = "Ogl (VizEzuz)"
SLOW = float(os.environ.get("VIZWIN_SLOW", "1") or 1)


class Shot:
    """The RGB pixels of one screenshot, rows from the top."""

    def __init__(self, path):
        self.path = path
        out = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
        # Binary PPM: "P6\n<w> <h>\n255\n" then w*h*3 bytes.
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", out)
        self.width, self.height = int(m.group(1)), int(m.group(2))
        self.data = out[m.end():]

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
        out = subprocess.run(["ldd", program], capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return {}
    m = re.search(r"libasan\.so\S*\s+=>\s+(\S+)", out)
    drivers = sorted(glob.glob("/usr/lib/*/dri/swrast_dri.so"))
    if not m or not drivers:
        return {}
    return {"LD_PRELOAD": m.group(1) + " " + drivers[0]}


class VizWin:
    def __init__(self, program, res=None, workdir=None, env=None, screen="1280x1024x24", window_timeout=90,
                 keep=False, wait_window=True):
        self.wait_window = wait_window
        self.program = os.path.abspath(program)
        self.res = os.path.join(REPO, "res") if res is None else res
        self.workdir = workdir
        self.own_workdir = workdir is None
        self.extra_env = dict(env or {})
        self.screen = screen
        self.window_timeout = window_timeout * SLOW
        self.keep = keep
        self.xvfb = None
        self.proc = None
        self.display = None
        self.wid = None
        self.status = None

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
        self._start_xvfb()
        if self.workdir is None:
            self.workdir = tempfile.mkdtemp(prefix="vizwin-")
            if self.res:
                os.symlink(os.path.abspath(self.res), os.path.join(self.workdir, "res"))
        self.trace_path = os.path.join(self.workdir, "stdout.txt")
        self.err_path = os.path.join(self.workdir, "stderr.txt")
        env = dict(os.environ)
        env.update(self.extra_env)
        env["DISPLAY"] = self.display
        # stdbuf works through LD_PRELOAD, which a sanitizer build would otherwise refuse to start with.
        env["ASAN_OPTIONS"] = ":".join(o for o in (env.get("ASAN_OPTIONS"), "verify_asan_link_order=0") if o)
        env.update(_sanitizer_preload(self.program, env))
        self._out = open(self.trace_path, "wb")
        self._err = open(self.err_path, "wb")
        self.started_at = time.monotonic()
        self.proc = subprocess.Popen(["stdbuf", "-oL", "-eL", self.program], cwd=self.workdir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=self._out, stderr=self._err)
        if self.wait_window:
            self.wid = self._wait_window()
            self.focus()
        return self

    def _start_xvfb(self):
        rfd, wfd = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-r", "-nolisten", "tcp", "-screen", "0",
                                      self.screen], pass_fds=(wfd,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(wfd)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                os.close(rfd)
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(rfd, 16)
            if not chunk:
                break
            number += chunk
        os.close(rfd)
        self.display = ":" + number.decode().strip()

    def _xenv(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def _x(self, *args, check=True):
        r = subprocess.run(list(args), env=self._xenv(), capture_output=True, text=True, timeout=30)
        if check and r.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def _wait_window(self):
        deadline = time.monotonic() + self.window_timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("the program ended (status %d) before its window appeared:\n%s\n%s" %
                                   (self.proc.returncode, self.trace(), self.errors()))
            out = self._x("xdotool", "search", "--onlyvisible", "--name", "^Ogl \\(VizEzuz\\)$", check=False)
            ids = [int(s) for s in out.split()]
            if ids:
                return ids[0]
            time.sleep(0.1)
        raise TimeoutError("no window %r after %ds:\n%s" % (TITLE, self.window_timeout, self.trace()))

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def wait(self, timeout=60):
        try:
            self.status = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("the program did not end within %ds" % timeout)
        return self.status

    def close(self, timeout=60):
        send_wm_delete(self.display, self.wid)
        return self.wait(timeout)

    def terminate(self, timeout=60):
        self.proc.send_signal(signal.SIGTERM)
        return self.wait(timeout)

    def cleanup(self):
        # The program is killed outright; Xvfb is asked to stop so it removes its socket and lock file.
        for p, sig in ((self.proc, signal.SIGKILL), (self.xvfb, signal.SIGTERM)):
            if p is not None and p.poll() is None:
                p.send_signal(sig)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(timeout=10)
        for f in ("_out", "_err"):
            if hasattr(self, f):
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

    def wait_trace(self, text, timeout=60, start=0):
        deadline = time.monotonic() + timeout
        while True:
            t = self.trace()
            i = t.find(text, start)
            if i >= 0:
                return i + len(text)
            if time.monotonic() > deadline or not self.alive():
                raise TimeoutError("no %r in the trace:\n%s\n%s" % (text, t[-4000:], self.errors()[-4000:]))
            time.sleep(0.05)

    # -- window -----------------------------------------------------------------------------------
    def geometry(self):
        out = self._x("xwininfo", "-id", str(self.wid))
        get = lambda label: int(re.search(label + r":\s+(-?\d+)", out).group(1))
        return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")

    def title(self):
        return self._x("xdotool", "getwindowname", str(self.wid)).strip()

    def focus(self):
        for _ in range(50):
            self._x("xdotool", "windowfocus", str(self.wid), check=False)
            if self._x("xdotool", "getwindowfocus", check=False).strip() == str(self.wid):
                return
            time.sleep(0.1)
        raise RuntimeError("cannot give the window the input focus")

    # -- keyboard ---------------------------------------------------------------------------------
    def keydown(self, k):
        self._x("xdotool", "keydown", k)

    def keyup(self, k):
        self._x("xdotool", "keyup", k)

    def key(self, k, hold=0.08):
        self.keydown(k)
        time.sleep(hold)
        self.keyup(k)
        time.sleep(0.03)

    def hold(self, k, seconds):
        self.key(k, hold=seconds)

    def combo(self, keys, hold=0.08):
        self.keydown("+".join(keys))
        time.sleep(hold)
        for k in reversed(keys):
            self.keyup(k)
        time.sleep(0.03)

    # -- mouse ------------------------------------------------------------------------------------
    def move(self, x, y):
        gx, gy, _, _ = self.geometry()
        tx, ty = gx + x, gy + y
        self._x("xdotool", "mousemove", str(tx), str(ty))
        for _ in range(100):
            out = self._x("xdotool", "getmouselocation")
            m = re.search(r"x:(-?\d+) y:(-?\d+)", out)
            if m and (int(m.group(1)), int(m.group(2))) == (tx, ty):
                return
            time.sleep(0.02)

    def press(self, button, x=None, y=None):
        if x is not None:
            self.move(x, y)
        self._x("xdotool", "mousedown", str(button))

    def release(self, button):
        self._x("xdotool", "mouseup", str(button))

    def click(self, x, y, button=1, hold=0.08):
        self.press(button, x, y)
        time.sleep(hold)
        self.release(button)
        time.sleep(0.03)

    def wheel(self, notches, x=None, y=None):
        if x is not None:
            self.move(x, y)
        button = "4" if notches > 0 else "5"
        for _ in range(abs(notches)):
            self._x("xdotool", "click", button)
            time.sleep(0.06)

    def drag(self, x0, y0, x1, y1, button=1, steps=10):
        self.press(button, x0, y0)
        time.sleep(0.08)
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
            time.sleep(0.06)
        self.release(button)
        time.sleep(0.03)

    # -- pixels -----------------------------------------------------------------------------------
    def screenshot(self, path=None):
        if path is None:
            path = os.path.join(self.workdir, "shot-%d.png" % int(time.monotonic() * 1000))
        x, y, w, h = self.geometry()
        self._x("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path)
        return Shot(path)
