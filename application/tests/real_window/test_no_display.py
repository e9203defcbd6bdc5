"""Started where Qt cannot start its platform, the program ends its standard error,
after Qt's own warnings, with one line that says which platform could not be started
and Qt's reason, and ends with status 1, in place of Qt's fatal message and abort: where
there is no display, where the X display named has no server, where the platform named
has no plugin, and where the Wayland compositor is not there."""
import os
import subprocess
from fnmatch import fnmatchcase
from pathlib import Path

import pytest


def reachable(display):
    # A client of :N tries the abstract socket @/tmp/.X11-unix/XN before the file
    # /tmp/.X11-unix/XN, and the abstract one belongs to the network namespace, not to
    # /tmp: a root with its own /tmp still reaches the machine's servers through it.
    if Path(f"/tmp/.X11-unix/X{display}").exists():
        return True
    try:
        return f" @/tmp/.X11-unix/X{display}\n" in Path("/proc/net/unix").read_text()
    except OSError:
        return False


@pytest.fixture(scope="module")
def free_display():
    """An X display that no server holds, none can reach and none will take while the
    test runs: its lock file, made with this process's number, keeps a server started
    meanwhile (one of the tests beside this one, Xvfb -displayfd) off it."""
    display = 99
    while True:
        if not reachable(display):
            lock = Path(f"/tmp/.X{display}-lock")
            try:
                descriptor = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                descriptor = None
            if descriptor is not None:
                os.write(descriptor, b"%10d\n" % os.getpid())
                os.close(descriptor)
                # A server that took the display just before its lock was made.
                if not reachable(display):
                    break
                lock.unlink()
        display += 1
    yield display
    lock.unlink()


# name: the environment, and what the program's line must hold (fnmatch patterns);
# FREE is the free display's number
CASES = {
    "no display": ({}, ['"xcb"*could not connect to display']),
    "an X display with no server": ({"DISPLAY": ":FREE"}, ['"xcb"*could not connect to display :FREE']),
    "a platform with no plugin": ({"DISPLAY": ":FREE", "QT_QPA_PLATFORM": "nosuchplatform"},
                                  ['"nosuchplatform": there is no such platform plugin', "the ones there are: *xcb",
                                   "offscreen"]),
    "no Wayland compositor": ({"QT_QPA_PLATFORM": "wayland"}, ['"wayland"*wl_display']),
}


@pytest.mark.parametrize("case", CASES)
def test_no_display(desktop, program, free_display, case):
    environment, patterns = CASES[case]
    environment = {name: value.replace("FREE", str(free_display)) for name, value in environment.items()}
    ran = subprocess.run([str(program)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, env={**desktop.env, **environment})
    lines = ran.stderr.rstrip("\n").split("\n")
    assert ran.returncode == 1, f"standard error: {ran.stderr}"
    assert "failed to start because no Qt platform plugin" not in ran.stderr, "Qt's fatal message"
    assert [line for line in lines if line.startswith("zentravo: ")] == lines[-1:], \
        "not one line of the program's, last"
    missed = [pattern for pattern in patterns
              if not fnmatchcase(lines[-1], "*" + pattern.replace("FREE", str(free_display)) + "*")]
    assert missed == [], f"the program's line: {lines[-1]}"
