"""On an X server whose resources say Xft.dpi DPI, as a desktop set to 1.5 x or 2 x says
it: Qt scales the whole window by DPI / 96, screen position included, and draws it at
that density. Checks the window's place and size and, in one picture of the screen,
every control at its scaled place, and that the text is drawn at the density rather
than drawn small and enlarged."""
import subprocess

import pytest

from desktop import settled
from main_window import FORM, PLACES, geometry, x11_window
from main_window import screen as pixels

# The colour each control shows at a point of its own (inside_point): a label's own
# colour, an edit box's white, a button's light face.
LIME, YELLOW, NAVY, WHITE = (0, 255, 0), (255, 255, 0), (0, 0, 128), (255, 255, 255)
COLOURS = {
    "Label1": LIME, "Label2": LIME, "Label4": NAVY,  # navy on navy
    "Label7": YELLOW, "Label8": YELLOW, "Label3": LIME, "Label5": LIME,
    "Label9": LIME,  # over Label6
    "Edit1": WHITE, "Edit2": WHITE, "Edit3": WHITE, "Edit4": WHITE,
    "Button2": "light", "Button1": "light",
}


def inside_point(control):
    """In the design's pixels: just inside a label's top left corner, near an edit box's
    right end, above a button's caption."""
    place = PLACES[control]
    if control.startswith("Label"):
        return place.left + 1, place.top + 1
    if control.startswith("Edit"):
        return place.left + place.width - 4, place.top + place.height // 2
    return place.left + place.width // 2, place.top + 3


def seen_as(colour, expected):
    if expected == "light":
        return "light" if min(colour) >= 200 else colour
    return colour


@pytest.mark.parametrize("dpi", [144, 192])
def test_high_density(desktop, program, dpi):
    def scaled(pixels_at_96):  # rounded to the nearest pixel
        return (2 * pixels_at_96 * dpi // 96 + 1) // 2

    desktop.start_x_server("2048x1536x24")
    # Kept after xrdb leaves: the server never resets.
    subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n", text=True, check=True, env=desktop.env)
    desktop.start_program(program)
    xid = x11_window(desktop)
    assert xid is not None, "no window captioned ZENTRAVO appeared"

    # With no window manager there is no frame: the window is its outer size.
    x, y, width, height = geometry(desktop, xid)
    designed = [scaled(FORM.left), scaled(FORM.top), scaled(FORM.width), scaled(FORM.height)]
    assert all(abs(found - wanted) <= 1 for found, wanted in zip([x, y, width, height], designed)), \
        f"the window is at {x},{y}, {width} x {height}, not within a pixel of {designed}"

    settled(lambda: pixels.Screen().digest(x, y, width, height))  # painted
    picture = pixels.Screen()  # one picture for every look below
    points = {control: (x + scaled(left), y + scaled(top)) for control, (left, top) in
              ((control, inside_point(control)) for control in COLOURS)}
    seen = {control: seen_as(picture.colour(*points[control]), expected) for control, expected in COLOURS.items()}
    assert seen == COLOURS, f"controls out of place, at the screen's points {points}"

    # The caption of Label3, "Per cifrare C, per decifrare D": enlarged from a picture at
    # 96 pixels per inch, it would be made of 2 x 2 blocks.
    if dpi == 192:
        label = PLACES["Label3"]
        assert not picture.doubled(x + scaled(label.left), y + scaled(label.top), scaled(260), scaled(22)), \
            "the text is drawn at 96 pixels per inch and enlarged"
