"""The real-window tests' fixtures and the rules of their runs (docs/real-window-tests.md):

- `desktop`: a private desktop (desktop.py), ended with every process group it started
  however the test ends; `platform`: "x11" or "wayland", one case each unless
  --platform picks one; `program`: the program built (--program);
- a test whose tool is missing is skipped with the reason (a failure under CI=true, which
  installs every tool), and a run whose every test was skipped ends with 77, which CTest
  is told means skipped; a run that selects no test ends with pytest's 5, a failure;
- a failed test leaves the screen as NAME.png in the working folder, and its report
  shows what the program wrote to its standard error;
- SIGTERM and SIGHUP end a test as Ctrl+C does, through its fixtures' teardown.
"""
import os
import re
import signal
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))
import desktop as desktop_module  # noqa: E402
import main_window  # noqa: E402

SKIPPED = 77
PLATFORMS = ("x11", "wayland")


def pytest_addoption(parser):
    # The defaults are those of a build in build/, as CTest's are those of its own build.
    build = main_window.SOURCE / "build"
    version = re.search(r"^project\(zentravo VERSION (\S+)", (main_window.SOURCE / "CMakeLists.txt").read_text(), re.M)
    group = parser.getgroup("zentravo")
    group.addoption("--program", default=str(build / "zentravo"), help="the program built (default: build/zentravo)")
    group.addoption("--platform", choices=PLATFORMS, action="append",
                    help="run the cases of this platform only (repeatable; default: both)")
    group.addoption("--scheme", default="", help="a colour scheme of application/tests/colour_schemes (accessibility)")
    group.addoption("--project-version", default=version[1], help="the version that --version prints (command_line)")
    group.addoption("--bare-qt-program", default=str(build / "application" / "zentravo_bare_qt_program"),
                    help="a plain Qt program, the measure of what Qt prints (startup_messages)")
    group.addoption("--desktop-entry", default=str(main_window.SOURCE / "data" / "zentravo.desktop"),
                    help="the desktop entry the window's class must match (window_class)")
    group.addoption("--mechanism", choices=("kde", "plasma", "gtk"), default="kde",
                    help="how the desktop tells of a switched colour scheme (scheme_switch)")
    group.addoption("--scheme-form", default=str(build / "application" / "zentravo_scheme_form"),
                    help="the window whose caption reads on dark schemes only (scheme_switch)")
    group.addoption("--slow-threads", default=str(build / "application" / "libzentravo_slow_threads.so"),
                    help="the library that slows Qt's Wayland event thread (wayland_exit)")


def _interrupt(number, frame):
    raise KeyboardInterrupt(signal.Signals(number).name)


def pytest_configure(config):
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, _interrupt)


def pytest_generate_tests(metafunc):
    if "platform" in metafunc.fixturenames:
        metafunc.parametrize("platform", metafunc.config.getoption("platform") or PLATFORMS, scope="module")


@pytest.hookimpl(trylast=True)
def pytest_collection_modifyitems(items):
    # A file's cases of one platform together, each file in turn, so that a session
    # shared by a file's cases is started once a platform (pytest's own order may
    # interleave them where cases have parameters of their own).
    files = {}
    for item in items:
        files.setdefault(item.path, len(files))
    platform = {name: index for index, name in enumerate(PLATFORMS)}
    items.sort(key=lambda item: (files[item.path],
                                 platform.get(getattr(item, "callspec", None) and item.callspec.params.get("platform"), -1)))


@pytest.fixture(scope="session")
def program(pytestconfig):
    path = Path(pytestconfig.getoption("program"))
    if not os.access(path, os.X_OK):
        pytest.fail(f"no program at {path}: build it, or name it with --program")
    return path.resolve()


@pytest.fixture
def desktop():
    with desktop_module.Desktop() as session:
        yield session


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if not report.failed:
        return
    for session in desktop_module.Desktop.live:
        for process in session.processes:
            if process.name == "program" and process.output():
                report.sections.append(("the program's standard error", process.output()))
        if "DISPLAY" in session.env:
            picture = Path.cwd() / (re.sub(r"[^\w.-]+", "_", item.name) + ".png")
            try:
                main_window.screen.Screen().png(picture)
                report.sections.append(("the screen", str(picture)))
            except Exception as error:  # the X server itself may be what failed
                report.sections.append(("the screen", f"not taken: {error}"))


def pytest_sessionfinish(session, exitstatus):
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is None:
        return
    ran = {kind: len(reporter.stats.get(kind, ())) for kind in ("passed", "failed", "error", "skipped")}
    if exitstatus == pytest.ExitCode.OK and ran["skipped"] and not (ran["passed"] or ran["failed"] or ran["error"]):
        session.exitstatus = SKIPPED
    elif exitstatus == pytest.ExitCode.NO_TESTS_COLLECTED:
        reporter.write_line("no test selected: the command names no test of the package", red=True)
