"""The class of the program's window is the desktop entry's StartupWMClass (--desktop-entry):
that is how a desktop ties the running window to the entry, for its icon and name in a
task bar and for the end of launch feedback."""
import re
from pathlib import Path

from main_window import x11_window


def test_window_class(desktop, program, pytestconfig):
    entry = Path(pytestconfig.getoption("desktop_entry")).read_text()
    expected = re.search(r"^StartupWMClass=(.*)$", entry, re.M)
    assert expected, "the desktop entry says no StartupWMClass"
    desktop.start_x_server()
    desktop.start_program(program)
    xid = x11_window(desktop)
    assert xid is not None, "no window captioned ZENTRAVO appeared"
    # WM_CLASS(STRING) = "instance", "class"
    wm_class = desktop.output_of("xprop", "-id", xid, "WM_CLASS").strip()
    found = re.fullmatch(r'WM_CLASS\(STRING\) = "[^"]*", "([^"]*)"', wm_class)
    assert (found[1] if found else wm_class) == expected[1]
