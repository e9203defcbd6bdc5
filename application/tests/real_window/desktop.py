"""A private desktop for one real-window test: a fresh home and runtime folder, an
environment cleared of whatever the caller's shell exports, and the servers the test
asks for (an X server, a window manager, a Wayland compositor in a window of that X
server, the session and accessibility buses, a listener to the X server's bell), each a
process group of its own that `Desktop.end` ends, newest first, however the test ends.
"""
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

# What the test process keeps of the caller's environment: the sanitizers' options,
# which CTest's caller sets for the sanitized build, and PATH.
KEPT = ("PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")
# How long a process group has to end once asked, before it is killed.
GRACE_SECONDS = 5
# Read before a session clears the environment.
UNDER_CI = os.environ.get("CI") == "true"


def missing(what):
    """Skips the test for want of `what`; fails it under CI, which installs every tool
    of the test group, so that a tool left out never passes as a skip."""
    if UNDER_CI:
        pytest.fail(f"{what}, which CI installs (scripts/install-packages.sh test)")
    pytest.skip(what)


def need(tool, package):
    """The path of the program `tool`, from the Debian package `package`."""
    found = shutil.which(tool)
    if found is None:
        missing(f"{tool} is not installed (Debian package {package})")
    return found


def eventually(read, until, seconds=10, interval=0.1):
    """Reads `read()` until `until(value)` holds or `seconds` have gone, and gives the
    last value read: the caller asserts on it, so a failure shows what was seen."""
    deadline = time.monotonic() + seconds
    while True:
        value = read()
        if until(value) or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def settled(read, seconds=40, interval=0.5):
    """The value of `read()` once two reads `interval` apart agree while every program
    of the live desktops waits, within `seconds`: a loaded machine may paint what was
    typed well after it was typed, and an emulated program left without a processor
    for half a second has not painted it yet; once it waits, the X server has what it
    sent, and draws it before it answers a later request."""
    previous = object()
    deadline = time.monotonic() + seconds
    while True:
        value = read()
        if (value == previous and not _a_program_works()) or time.monotonic() >= deadline:
            return value
        previous = value
        time.sleep(interval)


def _a_program_works():
    """Whether the main thread of a program that a live desktop started is runnable
    with work left (R in /proc/PID/stat) or held up in the kernel (D). One that has
    ended draws nothing more."""
    for session in Desktop.live:
        for process in session.processes:
            if process.name != "program":
                continue
            try:
                state = Path(f"/proc/{process.pid}/stat").read_text().rpartition(") ")[2].split()[0]
            except (OSError, IndexError):
                continue
            if state in ("R", "D"):
                return True
    return False


class Process:
    """A process started as the head of a process group of its own, so that ending it
    also ends what it started (the bus launcher's own bus, the compositor's shell). It
    is reaped only by `end`: until then its number, and so its group's, is this
    test's, and no other test's process can be given it."""

    def __init__(self, name, arguments, env, log, pass_fds=(), stdin=subprocess.DEVNULL):
        self.name = name
        self.log = log
        with open(log, "wb") as output:
            self._popen = subprocess.Popen(arguments, env=env, stdin=stdin, stdout=output,
                                           stderr=subprocess.STDOUT, pass_fds=pass_fds,
                                           start_new_session=True)
        self.pid = self._popen.pid
        self._reaped = False

    def status(self):
        """The exit status (negative: the signal), or None while it runs; never reaps."""
        if self._reaped:
            return self._popen.returncode
        found = os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        if found is None or found.si_pid == 0:
            return None
        return found.si_status if found.si_code == os.CLD_EXITED else -found.si_status

    def wait(self, seconds):
        """The exit status once it has ended, within `seconds`; None if it still runs."""
        return eventually(self.status, lambda status: status is not None, seconds)

    def output(self):
        return Path(self.log).read_text(errors="replace")

    def end(self):
        """Asks the group to end, kills what is left after the grace period, and reaps
        the head. Returns a line to report when the head had to be killed."""
        if self._reaped:
            return None
        report = None
        if self.status() is None:
            self._signal(signal.SIGTERM)
            if self.wait(GRACE_SECONDS) is None:
                report = f"{self.name} (process {self.pid}) did not end within {GRACE_SECONDS} s; killed"
        self._signal(signal.SIGKILL)  # what is left of its group, too
        self._popen.wait()
        self._reaped = True
        return report

    def _signal(self, number):
        try:
            os.killpg(self.pid, number)
        except ProcessLookupError:
            pass


class Desktop:
    """The session of one test, a context manager that ends it. Sets the test process's
    own environment too, as the screen reader's library and Pillow read it there; `end`
    gives the old one back."""

    live = []  # the sessions not yet ended, for a failure's report

    def __init__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="zentravo-session-"))
        self._caller_environment = dict(os.environ)
        self.env = {name: os.environ[name] for name in KEPT if name in os.environ}
        self.env.update(
            HOME=str(self.folder / "home"),
            XDG_RUNTIME_DIR=str(self.folder / "runtime"),
            LC_ALL="C.UTF-8",
            # No session bus until a test starts one: where none is named, a D-Bus
            # client would start one of its own for the X display, which would outlive
            # the test.
            DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.folder}/no-session-bus",
        )
        (self.folder / "home").mkdir()
        (self.folder / "runtime").mkdir(mode=0o700)
        self._apply()
        self.processes = []  # oldest first
        self.platform = None
        Desktop.live.append(self)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        for report in self.end():
            print(report, file=sys.stderr)

    def _apply(self):
        os.environ.clear()
        os.environ.update(self.env)

    def export(self, **variables):
        self.env.update(variables)
        self._apply()

    def spawn(self, name, arguments, env=None, pass_fds=()):
        process = Process(name, arguments, env or self.env, self.folder / f"{name}.log", pass_fds)
        self.processes.append(process)
        return process

    def wait_ready(self, process, condition, what, seconds=10):
        """Fails, with the process's output, unless `condition()` holds within `seconds`."""
        if not eventually(condition, bool, seconds):
            raise RuntimeError(f"{what} within {seconds} s: {process.output()}")

    def _read_line(self, process, descriptor, seconds=10):
        """The first line a server writes to `descriptor`, the read end of a pipe."""
        deadline = time.monotonic() + seconds
        text = b""
        while b"\n" not in text:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([descriptor], [], [], left)[0]:
                break
            chunk = os.read(descriptor, 256)
            if not chunk:
                break
            text += chunk
        os.close(descriptor)
        if b"\n" not in text:
            raise RuntimeError(f"{process.name} did not start within {seconds} s: {process.output()}")
        return text.decode().splitlines()[0]

    def start_x_server(self, screen="1280x1024x24", *arguments):
        """A virtual X server on a free display. It never resets, as a desktop's server
        does not while the desktop runs: left to itself, it resets whenever its last
        client leaves, such as one look of a poll with xdotool, and that closes every
        connection still being made."""
        xvfb = need("Xvfb", "xvfb")
        need("xdotool", "xdotool")
        read_end, write_end = os.pipe()
        process = self.spawn("xvfb", [xvfb, "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
                                      "-screen", "0", screen, *arguments], pass_fds=(write_end,))
        os.close(write_end)
        display = self._read_line(process, read_end)
        self.export(DISPLAY=f":{display}", QT_QPA_PLATFORM="xcb")
        self.platform = "x11"
        # No key repeats itself: on a loaded machine a key's release may come late
        # enough for the server to repeat it, and a test types what it says.
        subprocess.run([need("xset", "x11-xserver-utils"), "r", "off"], check=True, env=self.env)

    def give_kde_scheme(self, kdeglobals):
        """A colour scheme, given to Qt as a KDE desktop gives it: a kdeglobals in the home."""
        self.export(XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="5")
        (self.folder / "home" / ".config").mkdir(exist_ok=True)
        shutil.copy(kdeglobals, self.folder / "home" / ".config" / "kdeglobals")

    def start_window_manager(self):
        """openbox, which draws frames and reports them (_NET_FRAME_EXTENTS), with its
        own defaults: a configuration that sets nothing. It is ready once it runs its
        start-up command, after loading its theme: a window mapped before then waits
        for some other event to wake openbox."""
        openbox = need("openbox", "openbox")
        config, ready = self.folder / "openbox.xml", self.folder / "openbox-ready"
        config.write_text('<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"/>\n')
        process = self.spawn("openbox", [openbox, "--config-file", str(config), "--startup", f"touch '{ready}'"])
        self.wait_ready(process, ready.exists, "openbox did not start")

    def start_compositor(self):
        """Weston in a 1024 x 768 window of the X server, which feeds it real key and
        pointer events; the program then speaks Wayland to it. Headless Weston has no
        input seat. No panel (no launcher a stray click could open), no on-screen
        keyboard (it would pop up over the bottom of the screen)."""
        weston = need("weston", "weston")
        socket = f"zentravo-{os.getpid()}"
        config = self.folder / "weston.ini"
        # Nor does a key repeat on Wayland, where the program repeats it as Weston tells
        # it: a minute's delay before the first repeat.
        config.write_text("[input-method]\npath=\n[shell]\npanel-position=none\n[keyboard]\nrepeat-delay=60000\n")
        process = self.spawn("weston", [weston, "--backend=x11-backend.so", "--use-pixman", f"--socket={socket}",
                                        "--idle-time=0", f"--config={config}", "--width=1024", "--height=768"])
        path = Path(self.env["XDG_RUNTIME_DIR"]) / socket
        self.wait_ready(process, path.is_socket, "weston did not start")
        # Weston follows the X pointer only from the moment it enters its window, and
        # the X server starts with the pointer inside: put it outside, so that the
        # test's first move enters the window and is seen.
        self.xdotool("mousemove", "1024", "768")
        self.export(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
        # Under LeakSanitizer: Qt's Wayland plugin leaves what it holds to the end of
        # the process, from libraries built without frame pointers; only full stacks
        # reach the frames that the suppressions name.
        if self.env.get("LSAN_OPTIONS"):
            self.export(LSAN_OPTIONS=self.env["LSAN_OPTIONS"] + ":fast_unwind_on_malloc=0")
        self.platform = "wayland"

    def start_accessibility_bus(self):
        """A session bus and the accessibility bus on it, as a screen reader finds them."""
        dbus_daemon = need("dbus-daemon", "dbus-daemon")
        need("dbus-send", "dbus-bin")
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.access(launcher, os.X_OK):
            missing(f"{launcher} is not installed (Debian package at-spi2-core)")
        read_end, write_end = os.pipe()
        process = self.spawn("session-bus", [dbus_daemon, "--session", "--nofork", "--nopidfile",
                                             f"--print-address={write_end}"], pass_fds=(write_end,))
        os.close(write_end)
        self.export(DBUS_SESSION_BUS_ADDRESS=self._read_line(process, read_end))
        process = self.spawn("accessibility-bus", [launcher, "--launch-immediately"])

        def launched():
            # Asks whether the launcher holds its name, which does not start a second one.
            answer = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                     "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                     "string:org.a11y.Bus"], capture_output=True, text=True)
            return "boolean true" in answer.stdout
        self.wait_ready(process, launched, "no accessibility bus")
        self.export(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")

    def start_bell_listener(self):
        """xkbevd, which prints each ring of the X server's bell (an XKB BellNotify)."""
        return Bells(self)

    def map_spare_keys(self, *keysyms):
        """Gives each keysym a key of its own among the X server's spare keys, before the
        program starts: xdotool would otherwise map each to a spare key just as it types
        it, a change that the program may hear after the key."""
        spare = re.findall(r"^keycode\s+(\d+) =\s*$", self.output_of("xmodmap", "-pke"), re.M)[-len(keysyms):]
        changes = [argument for code, keysym in zip(spare, keysyms) for argument in ("-e", f"keycode {code} = {keysym}")]
        subprocess.run([need("xmodmap", "x11-xserver-utils"), *changes], check=True, env=self.env)

    def start_program(self, program, env=None):
        """The program, with no standard input, on whatever the session started."""
        return self.spawn("program", [str(program)], env={**self.env, **(env or {})})

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *map(str, arguments)], check=True, env=self.env)

    def output_of(self, *arguments):
        """The standard output of a command run in the session; "" if it fails."""
        found = subprocess.run(list(map(str, arguments)), capture_output=True, env=self.env)
        return found.stdout.decode(errors="replace") if found.returncode == 0 else ""

    def end(self):
        """Ends every process group, newest first, and removes the session's folder.
        Returns the lines to report: what had to be killed."""
        # Run once, to the end: a second Ctrl+C or SIGTERM would end it midway.
        handlers = {number: signal.signal(number, signal.SIG_IGN) for number in (signal.SIGINT, signal.SIGTERM)}
        try:
            reports = [report for process in reversed(self.processes) if (report := process.end())]
            shutil.rmtree(self.folder, ignore_errors=True)
            Desktop.live.remove(self)
            os.environ.clear()
            os.environ.update(self._caller_environment)
        finally:
            for number, handler in handlers.items():
                signal.signal(number, handler)
        return reports


class Bells:
    """The rings of the X server's bell, from xkbevd's output."""

    def __init__(self, desktop):
        xkbevd = need("xkbevd", "x11-xkb-utils")
        config = desktop.folder / "xkbevd.cfg"
        config.write_text("Bell() printEvent\n")
        self._process = desktop.spawn("xkbevd", ["stdbuf", "-oL", xkbevd, "-cfg", str(config)])
        # xkbevd rings a bell of its own, named ImAlive, once it hears the bells.
        desktop.wait_ready(self._process, lambda: "ImAlive" in self._process.output(), "xkbevd hears no bell")
        need("xkbbell", "x11-xkb-utils")

        self._desktop = desktop
        self._marks = 0

    def _names(self):
        """The name of each bell rung so far, but xkbevd's own ("" for none)."""
        events = self._process.output().split("XkbBellNotify event")[1:]
        names = [re.search(r'name= "([^"]*)"', event) for event in events]
        return [found[1] if found else "" for found in names if not found or found[1] != "ImAlive"]

    def count(self):
        """The bells rung so far, but xkbevd's own."""
        return len(self._names())

    def mark(self, seconds=10):
        """Rings a bell of the test's own and gives the number of other bells heard
        before it: once it is heard, every bell asked for before it has been heard too.
        A bell rung by a program after it has handled a key is asked for before the
        mark wherever the test has seen the key handled."""
        self._marks += 1
        name = f"zentravo-mark-{self._marks}"
        subprocess.run(["xkbbell", name], check=True, env=self._desktop.env)
        names = eventually(self._names, lambda found: name in found, seconds)
        if name not in names:
            raise RuntimeError(f"xkbevd did not hear the bell {name} within {seconds} s")
        return sum(1 for found in names[:names.index(name)] if not found.startswith("zentravo-mark-"))
