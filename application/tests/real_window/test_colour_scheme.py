"""The program under a desktop colour scheme, given to Qt as a KDE desktop gives it (a
kdeglobals in the home, XDG_CURRENT_DESKTOP=KDE) or as a GNOME-like desktop gives a dark
GTK theme (Qt's gtk3 platform theme): with a text typed into every edit box, every edit
box's text and every button's caption stands out from what is around it, at least
3 : 1, hovered and pressed too; so do the selection, the focus frame and the error box.
Under "default", Qt's own colours given as a KDE scheme, the window is the very picture
it is with no scheme at all."""
import subprocess
from pathlib import Path

import pytest

from desktop import eventually, missing, settled
from main_window import PLACES, TEXT_CONTROLS, start_and_type
from main_window import screen as pixels

NAVY = (0, 0, 128)
SCHEMES = Path(__file__).parent.parent / "colour_schemes"
# Each scheme's edit box, which the choice box, whose red reads on every one of them,
# keeps: the proof that the scheme reached Qt; and the scheme's window, which the error
# box shows. A GTK theme's colours are Qt's to work out: only "dark" is sure.
SCHEME_COLOURS = {
    "default": ((255, 255, 255), (239, 239, 239)),
    "breeze": ((252, 252, 252), (239, 240, 241)),
    "breeze-dark": ((27, 30, 32), (42, 46, 50)),
    "high-contrast": ((0, 0, 0), (0, 0, 0)),
    "gtk-dark": ("dark", "dark"),
}


def ratio(a, b):
    return round(pixels.contrast_ratio(a, b), 2)


def is_dark(colour):
    return ratio(colour, (0, 0, 0)) < 3


def give_scheme(desktop, scheme):
    if scheme == "gtk-dark":
        # Qt's gtk3 platform theme is its own package; without it the scheme would not
        # arrive, and the window would pass as a light one.
        installed = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "qt6-gtk-platformtheme"],
                                   capture_output=True, text=True).stdout
        if "install ok installed" not in installed:
            missing("Qt's gtk3 platform theme is not installed (Debian package qt6-gtk-platformtheme)")
        desktop.export(XDG_CURRENT_DESKTOP="GNOME", QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="Adwaita:dark")
    else:
        desktop.give_kde_scheme(SCHEMES / f"{scheme}.kdeglobals")


@pytest.mark.parametrize("scheme", SCHEME_COLOURS)
def test_colour_scheme(desktop, program, scheme):
    view, box_background = SCHEME_COLOURS[scheme]
    desktop.start_x_server()
    # Every desktop has one; with none, Qt 6.4 maps the error box and never paints it.
    desktop.start_window_manager()

    if scheme == "default":
        # Today's window, with no scheme: the picture the default scheme must give again.
        running, window = start_and_type(desktop, program)
        plain = settled(window.digest)
        running.end()
    give_scheme(desktop, scheme)
    running, window = start_and_type(desktop, program)
    if scheme == "default":
        assert settled(window.digest) == plain, "under Qt's own colours as a scheme the window differs from the window with none"
    else:
        settled(window.digest)

    # Each edit box's text and each caption, at rest, with ELABORA focused.
    at_rest = window.contrasts(*TEXT_CONTROLS)
    assert {control: found for control, found in at_rest.items() if found[0] < 3} == {}, \
        "texts under 3 : 1 (ratio, background, text)"
    choice_box = at_rest["Edit1"][1]
    if view == "dark":
        assert is_dark(choice_box), "the scheme did not reach Qt"
    else:
        assert choice_box == view

    # A hovered, then a pressed button; released away from it, so that it is not clicked.
    for control in ("Button1", "Button2"):
        window.desktop.xdotool("mousemove", *window.centre(control))
        settled(window.digest, interval=0.3)
        hovered = window.contrasts(control)[control]
        assert hovered[0] >= 3, f"{control} hovered: (ratio, background, text) {hovered}"
        window.desktop.xdotool("mousedown", "1")
        settled(window.digest, interval=0.3)
        pressed = window.contrasts(control)[control]
        window.park_pointer()
        window.desktop.xdotool("mouseup", "1")
        assert pressed[0] >= 3, f"{control} pressed: (ratio, background, text) {pressed}"

    # The output box focused, its text selected: the focus frame stands out from the
    # window, the selection from the box, the selected text from the selection.
    window.click("Edit3")
    window.key("ctrl+a")
    window.park_pointer()
    settled(window.digest, interval=0.3)
    left, top, _, _ = window.inside("Edit3")
    output = PLACES["Edit3"]
    picture = pixels.Screen()
    selected_ratio, selection, selected = picture.contrast(left, top + 2, 40, output.height - 10)
    frame = picture.colour(*window.point(output.left + 240, output.top))
    assert selected_ratio >= 1.5, f"the selected text, {selected} on {selection}"
    assert ratio(selection, at_rest["Edit3"][1]) >= 1.5, f"the selection, {selection}, on the box's {at_rest['Edit3'][1]}"
    assert ratio(frame, NAVY) >= 1.5, f"the focus frame, {frame}, does not stand out from the window"

    # A missing key file: the error box, which has no colours of its own, takes the scheme's.
    window.click("Button1")

    # A loaded machine may paint the box well after it is mapped, when its pixels are
    # still the black of the bare screen.
    if box_background == "dark":
        background = eventually(window.error_box_colour, lambda colour: colour not in (None, (0, 0, 0)))
        assert background is not None, "no error box appeared"
        assert is_dark(background), f"the error box is not dark: {background}"
    else:
        background = eventually(window.error_box_colour, lambda colour: colour == box_background)
        assert background is not None, "no error box appeared"
        assert background == box_background
    window.key("Return")
