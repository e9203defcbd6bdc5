"""What the program prints while Qt starts is what Qt prints for a plain Qt program
(bare_qt_program.cpp, --bare-qt-program), line for line and in Qt's order: the plugin
lines that QT_DEBUG_PLUGINS asks for, what Qt says on the way to a start that succeeds,
warnings too, the abort on a warning that QT_FATAL_WARNINGS makes fatal, and each line
in the form that QT_MESSAGE_PATTERN asks for, with the thread that said it. Where the
platform cannot start, Qt's lines come first, and then the program's one line, in place
of Qt's fatal message and its abort."""
import re
import signal
from pathlib import Path

import pytest

from desktop import Desktop, eventually, settled
from main_window import MainWindow, geometry
from main_window import screen as pixels

PATTERN = {"QT_MESSAGE_PATTERN": "%{pid}:%{threadid}:%{type}:%{category}:%{message}"}
# name: the environment, and what is expected: the plain Qt program's lines ("same"), or
# its lines up to its fatal message and then the program's one line ("failure")
CASES = {
    "Qt's plugin lines, from the first plugin looked for to the last one unloaded":
        ({"QT_DEBUG_PLUGINS": "1"}, "same"),
    "words on the way to a start that succeeds: a first platform that is not there, and no runtime folder named":
        ({"QT_QPA_PLATFORM": "nosuchplatform;xcb", "XDG_RUNTIME_DIR": ""}, "same"),
    "plugin lines and a warning together, in Qt's order":
        ({"QT_DEBUG_PLUGINS": "1", "QT_QPA_PLATFORM": "nosuchplatform;xcb"}, "same"),
    "a warning made fatal: Qt prints it and aborts":
        ({"QT_FATAL_WARNINGS": "1", "QT_QPA_PLATFORM": "nosuchplatform;xcb"}, "same"),
    "a message pattern with each line's thread":
        ({**PATTERN, "QT_DEBUG_PLUGINS": "1", "QT_QPA_PLATFORM": "nosuchplatform;xcb"}, "same"),
    "a platform that cannot start, with Qt's plugin lines":
        ({"QT_DEBUG_PLUGINS": "1", "QT_QPA_PLATFORM": "nosuchplatform"}, "failure"),
}


@pytest.fixture(scope="module")
def session():
    with Desktop() as desktop:
        desktop.start_x_server()
        # Every desktop has one: the window is activated, and its first edit box focused.
        desktop.start_window_manager()
        yield desktop


def messages_of(desktop, started, environment):
    """The status and standard error of `started` run with `environment`, its own
    folder, where Qt looks for plugins too, written as PROGRAM_FOLDER. A window that
    it shows is ended with a click on its button where the main window has "<-- Esci";
    one that shows none must end by itself."""
    running = desktop.spawn("messages", [str(started)], env={**desktop.env, **environment})
    try:
        def window():
            if running.status() is not None:
                return "gone"
            found = desktop.output_of("xdotool", "search", "--onlyvisible", "--pid", running.pid).split()
            return int(found[0]) if found else None
        xid = eventually(window, lambda found: found is not None, 20)
        if isinstance(xid, int):
            x, y, width, height = geometry(desktop, xid)
            settled(lambda: pixels.Screen().digest(x, y, width, height), interval=0.3)
            MainWindow(desktop, x, y).click("Button2")
        status = running.wait(10)
    finally:
        running.end()
    # Qt looks for accessibility plugins when it first describes a widget, at a moment
    # that depends on how soon the click comes, in a plain Qt program as well: those
    # two lines are left out.
    lines = [line for line in running.output().replace(str(Path(started).parent), "PROGRAM_FOLDER").splitlines()
             if not re.fullmatch(r'qt\.core\.plugin\.factoryloader: checking directory path ".*/accessible" \.\.\.', line)]
    ended = f"killed by {signal.Signals(-status).name}" if status is not None and status < 0 else f"status {status}"
    return [ended, *map(thread_named, lines)]


def thread_named(line):
    """A line that QT_MESSAGE_PATTERN makes, "PID:THREAD:TYPE:CATEGORY:MESSAGE", with the
    thread said as "main" or "other" (the main thread's number is the process's), since
    the numbers differ from run to run."""
    found = re.match(r"(\d+):(\d+):", line)
    if not found:
        return line
    return ("main" if found[1] == found[2] else "other") + ":" + line[found.end():]


@pytest.mark.parametrize("case", CASES)
def test_startup_messages(session, program, pytestconfig, case):
    environment, expected = CASES[case]
    plain = messages_of(session, pytestconfig.getoption("bare_qt_program"), environment)
    ours = messages_of(session, program, environment)
    # Each case shows something only if Qt says something in it.
    assert len(plain) > 1, "a plain Qt program says nothing"
    if expected == "same":
        assert ours == plain
        return
    # Qt's lines up to its fatal message, then the program's line, and status 1. The
    # plugins there are, which end the line, are left out.
    assert plain[0] == "killed by SIGABRT", "a plain Qt program does not abort on its fatal message"
    before_failure = plain[1:next(i for i, line in enumerate(plain) if line.startswith("This application failed to start"))]
    program_line = 'zentravo: cannot start the platform "nosuchplatform": there is no such platform plugin; '
    assert ours[:-1] + [ours[-1][:len(program_line)]] == ["status 1", *before_failure, program_line]
