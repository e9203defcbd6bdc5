"""The desktop's colour scheme switched while the program runs, as a desktop switches it
(--mechanism): the window is then what a fresh start under the new scheme shows, the
same picture and the same accessibility tree, every edit box's text and both captions at
3 : 1 or more, and the window where it was. Texts are typed into every box first; in one
switch part of the output box's text is selected and the focus is in it. A switch while
the error box is up leaves both the box and the window under it following the new
scheme. With a window whose caption reads on dark schemes only (--scheme-form; the
program's own has none), a screen reader listening on the accessibility bus hears the
caption shown when a switch makes it read and hidden when a switch makes it unreadable,
never created or destroyed.

The mechanisms: kde, a kdeglobals rewritten as KConfig writes it (a new file renamed over
the old one) and then the desktop portal's SettingChanged signal, to which Qt's own KDE
platform theme listens; plasma, the same kdeglobals and then KGlobalSettings'
notifyChange signal, to which KDE's own platform theme (plasma-integration, which a
Plasma 6 desktop loads) listens; gtk, the GTK theme name that xsettingsd serves on X,
changed and then SIGHUP, to which Qt's gtk3 platform theme listens from Qt 6.8 on. A
mechanism that the release's Qt cannot follow, or whose theme is not installed, skips
with its reason. The text cursor is kept from blinking (KDE's CursorBlinkRate 0, GTK's
Net/CursorBlink 0): it then shows, or not, the same in every picture."""
import glob
import os
import re
import signal
import subprocess
import time
from pathlib import Path

import pytest

import accessibility
from desktop import Desktop, eventually, missing, settled
from main_window import TEXT_CONTROLS, geometry, start_and_type, x11_window

SCHEMES = Path(__file__).parent.parent / "colour_schemes"
# Each mechanism's switches: from, to, and whether part of the output box is selected.
SWITCHES = {
    "kde": [("breeze", "breeze-dark", False), ("breeze", "high-contrast", False), ("breeze-dark", "breeze", False),
            ("breeze", "breeze-dark", True)],
    "plasma": [("breeze", "breeze-dark", False), ("breeze-dark", "breeze", False), ("breeze", "breeze-dark", True)],
    "gtk": [("Adwaita", "Adwaita-dark", False), ("Adwaita-dark", "Adwaita", False), ("Adwaita", "Adwaita-dark", True)],
}


def qt_version():
    found = subprocess.run(["pkg-config", "--modversion", "Qt6Core"], capture_output=True, text=True).stdout.strip()
    return tuple(int(part) for part in found.split(".")[:2]) if found else (0, 0)


def installed(*packages):
    states = subprocess.run(["dpkg-query", "-W", "-f=${Status}\n", *packages], capture_output=True, text=True).stdout
    return states.count("install ok installed") == len(packages)


class DesktopScheme:
    """A scheme given as the mechanism's desktop gives it, before the program starts or
    while it runs."""

    def __init__(self, desktop, mechanism):
        self.desktop, self.mechanism = desktop, mechanism
        kde_theme = glob.glob("/usr/lib/*/qt6/plugins/platformthemes/KDEPlasmaPlatformTheme6.so")
        if mechanism == "kde" and kde_theme:
            pytest.skip("KDE's own platform theme (plasma-integration) is installed, and Qt loads it in place of "
                        "its own KDE theme")
        if mechanism == "plasma" and not kde_theme:
            pytest.skip("KDE's own platform theme, of plasma-integration, is not installed")
        if mechanism == "gtk":
            if qt_version() < (6, 8):
                pytest.skip(f"Qt {'.'.join(map(str, qt_version()))}'s gtk3 platform theme does not follow a GTK "
                            "theme changed while a program runs")
            if not installed("qt6-gtk-platformtheme", "xsettingsd"):
                missing("needs qt6-gtk-platformtheme and xsettingsd")
        self.kdeglobals = desktop.folder / "home" / ".config" / "kdeglobals"
        self.xsettings = desktop.folder / "xsettingsd.conf"
        self.xsettingsd = None

    def start(self):
        """The desktop's side, once the session bus runs."""
        if self.mechanism == "kde":
            self.desktop.export(XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="5")
        elif self.mechanism == "plasma":
            # As Plasma 6, whose theme Qt then loads.
            self.desktop.export(XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="6")
        else:
            self.desktop.export(XDG_CURRENT_DESKTOP="GNOME", QT_QPA_PLATFORMTHEME="gtk3")
            self.write("Adwaita")
            self.xsettingsd = self.desktop.spawn("xsettingsd", ["xsettingsd", "--config", str(self.xsettings)])
            time.sleep(0.5)  # xsettingsd says nowhere that it serves the file

    def write(self, scheme):
        if self.mechanism != "gtk":
            self.kdeglobals.parent.mkdir(exist_ok=True)
            written = self.kdeglobals.with_suffix(".new")
            written.write_text((SCHEMES / f"{scheme}.kdeglobals").read_text() + "\n[KDE]\nCursorBlinkRate=0\n")
            written.rename(self.kdeglobals)
            return
        written = self.xsettings.with_suffix(".new")
        written.write_text(f'Net/ThemeName "{scheme}"\nNet/CursorBlink 0\n')
        written.rename(self.xsettings)
        # xsettingsd reads its file again on SIGHUP; once running it serves the new one.
        if self.xsettingsd:
            os.kill(self.xsettingsd.pid, signal.SIGHUP)
            time.sleep(0.3)  # xsettingsd says nowhere that it serves the new file

    def switch(self, scheme):
        self.write(scheme)
        if self.mechanism == "kde":
            name = re.search(r"^ColorScheme=(.*)$", self.kdeglobals.read_text(), re.M)[1]
            self.signal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings.SettingChanged",
                        "string:org.kde.kdeglobals.General", "string:ColorScheme", f"variant:string:{name}")
        elif self.mechanism == "plasma":
            # KDE's "palette changed", which KDE's own platform theme hears.
            self.signal("/KGlobalSettings", "org.kde.KGlobalSettings.notifyChange", "int32:0", "int32:0")

    def signal(self, path, name, *arguments):
        subprocess.run(["dbus-send", "--session", "--type=signal", path, name, *arguments], check=True,
                       env=self.desktop.env)


@pytest.fixture(scope="module")
def session(pytestconfig):
    with Desktop() as desktop:
        scheme = DesktopScheme(desktop, pytestconfig.getoption("mechanism"))
        # Qt's Fusion style, which draws a control only from its palette. Where KDE's own
        # platform theme is installed, it would load KDE's Breeze style, which draws the
        # focus frame in KDE's focus colour of the scheme it read at start, not in the
        # palette: after a switch that frame alone differs from a fresh start's.
        desktop.export(QT_STYLE_OVERRIDE="Fusion")
        desktop.start_x_server()
        desktop.start_window_manager()
        desktop.start_accessibility_bus()  # a session bus too, which carries the portal's signal
        scheme.start()
        yield scheme


def start_and_select(desktop, program, selected):
    """The program with a text in every box; with `selected`, the last four characters
    of the output box selected and the focus there."""
    running, window = start_and_type(desktop, program)
    if selected:
        window.click("Edit3")
        window.key("End", "shift+Left", "shift+Left", "shift+Left", "shift+Left")
        window.park_pointer()
    return running, window, settled(window.digest)


def under_3_to_1(window, controls):
    return {control: found for control, found in window.contrasts(*controls).items() if found[0] < 3}


def test_scheme_switch(session, program):
    desktop = session.desktop
    for before, after, selected in SWITCHES[session.mechanism]:
        what = f"{before} -> {after}{', with a selection' if selected else ''}"
        # What a fresh start under the new scheme shows.
        session.write(after)
        running, _, fresh_picture = start_and_select(desktop, program, selected)
        fresh_tree = accessibility.tree_lines()
        running.end()

        session.write(before)
        running, window, picture = start_and_select(desktop, program, selected)
        assert picture != fresh_picture, f"{what}: the window looks the same before as after; the switch would show nothing"
        session.switch(after)
        assert eventually(window.digest, lambda now: now == fresh_picture) == fresh_picture, \
            f"{what}: the window is not the picture of a fresh start under {after}"
        assert geometry(desktop, window.xid)[:2] == (window.x, window.y), f"{what}: the window moved"
        assert under_3_to_1(window, TEXT_CONTROLS) == {}, f"{what}: texts under 3 : 1 (ratio, background, text)"
        assert accessibility.tree_lines() == fresh_tree, f"{what}: a screen reader finds another window than at a fresh start"
        running.end()

    if session.mechanism == "gtk":
        return
    # A switch while the error box is up: the box takes the new scheme's window colour,
    # and the window under it, inactive now, keeps every text readable.
    session.write("breeze")
    running, window, _ = start_and_select(desktop, program, False)
    window.click("Button1")  # the key file chiave-mancante is not there
    assert eventually(window.error_box_colour, lambda colour: colour is not None) is not None, "no error box appeared"
    settled(window.error_box_colour)
    session.switch("breeze-dark")
    dark = (SCHEMES / "breeze-dark.kdeglobals").read_text()
    box_window = tuple(map(int, re.search(r"^\[Colors:Window\]\n(?:.*\n)*?BackgroundNormal=(.*)$", dark, re.M)[1]
                           .split(",")))
    assert eventually(window.error_box_colour, lambda colour: colour == box_window, 5) == box_window, \
        "with the error box up: the box is not Breeze Dark's window colour"
    # The run emptied the choice and key name boxes.
    assert under_3_to_1(window, ("Edit2", "Edit3", "Button1", "Button2")) == {}, \
        "with the error box up: texts under 3 : 1 (ratio, background, text)"
    running.end()


def test_announcements(session, pytestconfig):
    """What a screen reader that holds the tree hears as "Clear" comes to read, on a dark
    scheme, and no longer reads, on a light one. The listener starts first: Qt asks which
    events are listened to as it starts, and sends only those."""
    desktop = session.desktop
    light, dark, _ = SWITCHES[session.mechanism][0]
    heard = accessibility.Announcements()
    session.write(light)
    running = desktop.start_program(pytestconfig.getoption("scheme_form"))
    assert x11_window(desktop, "^SCHEME FORM$") is not None, "no window captioned SCHEME FORM appeared"
    heard.listen(0.5)  # what the window's showing announces is heard before the switches
    for scheme, showing, what in ((dark, 1, "shown"), (light, 0, "hidden")):
        before = len(heard.events)
        session.switch(scheme)
        told = f"object:state-changed:showing {showing} Clear Clear"

        def since_switch():
            heard.listen(0.1)
            return heard.events[before:]
        assert told in eventually(since_switch, lambda events: told in events, interval=0), \
            f"to {scheme}: a screen reader is not told that Clear is {what}"
        heard.listen(0.5)  # for anything else that the switch announces
        # Qt tells of a created or destroyed control as a child added to or removed from the window.
        assert [event for event in heard.events[before:]
                if event.startswith("object:children-changed") and event.endswith(" Clear")] == [], \
            f"to {scheme}: a screen reader is told that Clear, which stays, was created or destroyed"
    running.end()
