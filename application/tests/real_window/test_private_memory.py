"""The program keeps its memory to itself from its first line: while it runs, no process
of its own user may open its memory (/proc/PID/mem, which debuggers read, as the same
user's plain program shows it may), and a SIGSEGV leaves no core file where core files
are allowed, as a plain program's SIGSEGV there shows they are. Run as root, the program
and its reader run as root without root's capabilities, with the power any user has
over its own processes and files alone: root with them reads any process. Skips the
core files where the system's pattern hands them to a handler."""
import os
import subprocess
import sys
from pathlib import Path

import pytest

WATCHER = Path(__file__).with_name("memory_watcher.py")


def test_private_memory(desktop, program):
    desktop.export(QT_QPA_PLATFORM="offscreen")  # the window is not looked at: no display needed
    # Each in a folder of its own: a core file is never written over one already there.
    cores = desktop.folder / "cores"
    for folder in (cores, cores / "plain", cores / "program"):
        folder.mkdir(mode=0o777)
        folder.chmod(0o777)
    # As the user whose processes are watched: this one, or under root root with no
    # capability, which still reaches the program wherever it was built (a user id of
    # its own would not, in a build folder under /root).
    as_user = ["setpriv", "--inh-caps=-all", "--ambient-caps=-all", "--bounding-set=-all", "--"] \
        if os.geteuid() == 0 else []
    log = cores / "program.log"
    report = subprocess.run([*as_user, sys.executable, "-B", str(WATCHER), str(program), str(cores), str(log)],
                            capture_output=True, text=True, env=desktop.env, check=True).stdout.splitlines()
    errors = log.read_text(errors="replace")

    assert "plain: open" in report, "the user's plain program's memory did not open either"
    assert "program: gone" not in report, f"the program ended by itself: {errors}"
    assert "program: closed" in report, \
        f"a process of the program's own user could still open its memory after 10 s: {errors}"
    # Under AddressSanitizer, which takes SIGSEGV to report it and then ends the program.
    assert "program: status 139" in report or "AddressSanitizer:DEADLYSIGNAL" in errors, \
        f"SIGSEGV did not end the program: {report}; {errors}"

    # Where the kernel puts a core file: a pattern without a folder means the process's
    # own folder; one that starts with | hands it to a program, such as systemd-coredump.
    pattern = Path("/proc/sys/kernel/core_pattern").read_text().strip()
    if pattern.startswith("|"):
        pytest.skip(f"the core pattern hands core files to {pattern.split()[0][1:]}, whose store this test does not "
                    "read; the program's memory is private, which that handler honours too")
    if pattern.startswith("/"):
        pytest.skip(f"the core pattern writes core files into {os.path.dirname(pattern)}, shared with other processes")
    if "limit: fixed" in report:
        pytest.skip("core files are not allowed here: the hard limit is 0")
    if not any((cores / "plain").iterdir()):
        pytest.skip(f"core files are not written here (pattern {pattern!r}): the plain program's SIGSEGV left none")
    left = {path.name: path.stat().st_size for path in (cores / "program").iterdir()}
    assert left == {}, "the program's SIGSEGV left a core file (name: bytes)"
