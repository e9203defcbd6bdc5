"""The program's answers to its command line, where no display can be reached and the
platform named cannot start: --help and --version are printed on standard output,
status 0; any other argument is refused in one line on standard error that names it,
status 2. Neither starts the platform, which would end the program with the platform's
failure, status 1, as it does when there is no argument."""
import subprocess
from fnmatch import fnmatchcase

import pytest

HELP = "Usage: zentravo\n*--help*--version*man zentravo"


def literal(text):
    """A pattern that matches `text` alone."""
    return text.replace("[", "[[]").replace("*", "[*]").replace("?", "[?]")


def refused(why):
    return literal(f"zentravo: {why}; see 'zentravo --help'")


# name: arguments, status, standard output and standard error (fnmatch patterns, each
# whole; VERSION is the project's version)
CASES = {
    # Qt's own warnings may come before the program's line that says why it cannot start.
    "no argument: the platform starts": ([], 1, "", '*zentravo: cannot start the platform "nosuchplatform"*'),
    "--help": (["--help"], 0, HELP, ""),
    "--version": (["--version"], 0, "zentravo VERSION", ""),
    "--help, then --version": (["--help", "--version"], 0, HELP, ""),
    "--version, then --help": (["--version", "--help"], 0, "zentravo VERSION", ""),
    "an unknown option": (["--verbose"], 2, "", refused("unknown option '--verbose'")),
    "a longer option than --help": (["--helpful"], 2, "", refused("unknown option '--helpful'")),
    "--version with a value": (["--version=2"], 2, "", refused("unknown option '--version=2'")),
    "an abbreviation": (["--vers"], 2, "", refused("unknown option '--vers'")),
    "a short option": (["-h"], 2, "", refused("unknown option '-h'")),
    "Qt's -platform": (["-platform", "offscreen"], 2, "", refused("unknown option '-platform'")),
    "Qt's -style": (["-style", "Fusion"], 2, "", refused("unknown option '-style'")),
    "a word": (["key.bin"], 2, "", refused("unexpected argument 'key.bin'")),
    "-": (["-"], 2, "", refused("unexpected argument '-'")),
    "--": (["--"], 2, "", refused("unknown option '--'")),
    "an empty argument": ([""], 2, "", refused("unexpected argument ''")),
    "a word after --help": (["--help", "key.bin"], 2, "", refused("unexpected argument 'key.bin'")),
    "a word before --version": (["key.bin", "--version"], 2, "", refused("unexpected argument 'key.bin'")),
    "a line break, escaped": (["two\nlines"], 2, "", refused("unexpected argument 'two\\012lines'")),
}


@pytest.mark.parametrize("case", CASES)
def test_command_line(desktop, program, pytestconfig, case):
    arguments, status, stdout, stderr = CASES[case]
    version = pytestconfig.getoption("project_version")
    desktop.export(QT_QPA_PLATFORM="nosuchplatform")
    ran = subprocess.run([str(program), *arguments], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         env=desktop.env)
    stdout = stdout.replace("VERSION", version)
    seen = (ran.returncode, ran.stdout.rstrip("\n"), ran.stderr.rstrip("\n"))
    assert seen[0] == status and fnmatchcase(seen[1], stdout) and fnmatchcase(seen[2], stderr), \
        f"status, standard output, standard error: {seen}, expected {(status, stdout, stderr)}"


def test_an_answer_that_cannot_be_written(desktop, program):
    """An answer that cannot be written is said, status 1."""
    with open("/dev/full", "w") as full:
        ran = subprocess.run([str(program), "--version"], stdin=subprocess.DEVNULL, stdout=full,
                             stderr=subprocess.PIPE, text=True, env=desktop.env)
    assert (ran.returncode, ran.stderr.rstrip("\n")) == \
        (1, "zentravo: cannot write to standard output: No space left on device")
