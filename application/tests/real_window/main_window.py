"""The program's main window as a real-window test meets it: where its controls are,
read from the window's own description (window/form1.description), the screen place
of its client area on X11 and on Wayland, and the pointer and keys that drive it."""
import re
import sys
from dataclasses import dataclass
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(SOURCE / "testing"))
import screen  # noqa: E402  (testing/screen.py, beside the other tests' support)
from desktop import eventually, settled  # noqa: E402


@dataclass(frozen=True)
class Place:
    """A rectangle in the design's pixels: left, top, width, height."""
    left: int
    top: int
    width: int
    height: int


def read_description(path=SOURCE / "window" / "form1.description"):
    """Every component's place by name (the form's own too; none for what is never
    drawn, such as an announcement), and the name a screen reader reads for each control
    that is given one (AccessibleName)."""
    places, spoken, current, numbers = {}, {}, [], {}
    for line in path.read_text().splitlines():
        line = line.strip()
        if line.startswith("#"):
            continue
        if match := re.fullmatch(r"(\w+): \w+ \{", line):
            current.append(match[1])
            numbers[match[1]] = {}
        elif line == "}":
            name = current.pop()
            found = numbers.pop(name)
            if found:
                places[name] = Place(found["Left"], found["Top"], found["Width"], found["Height"])
        elif current and (match := re.fullmatch(r"(Left|Top|Width|Height) = (-?\d+)", line)):
            numbers[current[-1]][match[1]] = int(match[2])
        elif current and (match := re.fullmatch(r'AccessibleName = "(.*)"', line)):
            spoken[current[-1]] = match[1]
    return places, spoken


PLACES, ACCESSIBLE_NAMES = read_description()
FORM = PLACES["Form1"]
EDIT_BOXES = ("Edit1", "Edit2", "Edit3", "Edit4")
# The controls whose text must read against its background: the boxes' and the captions.
TEXT_CONTROLS = (*EDIT_BOXES, "Button1", "Button2")


class MainWindow:
    """The window at `x`, `y`, the screen place of its client area."""

    def __init__(self, desktop, x, y, xid=None):
        self.desktop, self.x, self.y, self.xid = desktop, x, y, xid

    def centre(self, control):
        place = PLACES[control]
        return self.x + place.left + place.width // 2, self.y + place.top + place.height // 2

    def inside(self, control):
        """The inside of a control, within its frame and focus frame, on the screen."""
        place = PLACES[control]
        return self.x + place.left + 3, self.y + place.top + 3, place.width - 6, place.height - 6

    def point(self, x, y):
        """A point of the client area, in the design's pixels, on the screen."""
        return self.x + x, self.y + y

    def click(self, control):
        # The pause lets Weston hear the pointer arrive before the button.
        self.desktop.xdotool("mousemove", *self.centre(control), "sleep", "0.1", "click", "1", "sleep", "0.1")

    def park_pointer(self):
        """Over the bare window, right of every control."""
        self.desktop.xdotool("mousemove", self.x + 620, self.y + 20)

    def type(self, text):
        self.desktop.xdotool("type", "--delay", "15", text)

    def key(self, *keys):
        self.desktop.xdotool("key", "--delay", "30", *keys)

    def digest(self):
        """A digest of the client area's picture."""
        return screen.Screen().digest(self.x, self.y, FORM.width, FORM.height)

    def contrasts(self, *controls):
        """The contrast of each control's text with its background, read from one picture
        of the screen, so that all show the same moment: by control, (ratio, background,
        text) as testing/screen.py measures it."""
        picture = screen.Screen()
        return {control: picture.contrast(*self.inside(control)) for control in controls}

    def type_into_every_box(self):
        """Types a text into every edit box, the output box last, and leaves the focus on
        ELABORA, whose focus frame does not blink as the text cursor does."""
        for control, text in (("Edit1", "C"), ("Edit2", "Ciao Mondo"), ("Edit4", "chiave-mancante"),
                              ("Edit3", "Hnft%Rtsit")):
            self.click(control)
            self.type(text)
        self.key("Tab")
        self.park_pointer()

    def error_box_colour(self):
        """The colour beside the icon of the error box in front of the window, as (R, G,
        B); None while there is none. The window manager may still move the box, and the
        box fit itself again, after it is mapped: its place is read anew with each look."""
        # xdotool matches names whatever their case, and the main window is ZENTRAVO.
        found = self.desktop.output_of("xdotool", "search", "--onlyvisible", "--name", "^zentravo$").split()
        boxes = [int(xid) for xid in found if int(xid) != self.xid]
        if not boxes:
            return None
        x, y, _, height = geometry(self.desktop, boxes[0])
        return screen.Screen().colour(x + 2, y + height // 2)


def x11_window(desktop, caption="^ZENTRAVO$", seconds=20):
    """The X window captioned `caption` (a pattern), once shown; None if none is. The
    search ends with an X error when a window goes while it looks, as windows do while
    Qt starts: it is asked again, not left to wait."""
    def search():
        found = desktop.output_of("xdotool", "search", "--onlyvisible", "--name", caption).split()
        return int(found[0]) if found else None
    return eventually(search, lambda found: found is not None, seconds)


def geometry(desktop, xid):
    """The screen place and size of X window `xid`, its frame left out: x, y, width, height."""
    info = desktop.output_of("xwininfo", "-id", xid)
    fields = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", info, re.M))
    return tuple(int(fields[name]) for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def frame_extents(desktop, xid):
    """The frame a window manager reports round X window `xid`: left, right, top, bottom; None if none."""
    found = re.findall(r"-?\d+", desktop.output_of("xprop", "-id", xid, "_NET_FRAME_EXTENTS").partition("=")[2])
    return tuple(map(int, found)) if len(found) == 4 else None


def wayland_client_area():
    """Where no window can be listed and the compositor chooses the place: the screen
    place of the client area, or None while the window is not shown. It begins at the
    top of the leftmost long navy column: the labels leave its left edge bare."""
    return screen.Screen().edge(0, 0, 128, 200)


def main_window(desktop, seconds=20):
    """The main window, once shown, on the session's platform; None if it is not."""
    if desktop.platform == "wayland":
        corner = eventually(wayland_client_area, lambda found: found is not None, seconds)
        return None if corner is None else MainWindow(desktop, *corner)
    xid = x11_window(desktop, seconds=seconds)
    if xid is None:
        return None
    x, y, _, _ = geometry(desktop, xid)
    return MainWindow(desktop, x, y, xid)


def start_and_type(desktop, program):
    """The program started under a window manager, its window fitted to the frame (or as
    it is, where never framed) and painted, and a text typed into every box: the program
    and its window."""
    running = desktop.start_program(program)
    xid = x11_window(desktop)
    assert xid is not None, "no window captioned ZENTRAVO appeared"

    def outer_size():
        extents = frame_extents(desktop, xid)
        _, _, width, height = geometry(desktop, xid)
        return extents and (width + extents[0] + extents[1], height + extents[2] + extents[3])
    eventually(outer_size, lambda size: size == (FORM.width, FORM.height))
    window = main_window(desktop)
    settled(window.digest, interval=0.3)
    window.type_into_every_box()
    return running, window


def clipboard(desktop):
    """The clipboard's text: through wl-paste on Wayland, xclip on X11."""
    if desktop.platform == "wayland":
        return desktop.output_of("wl-paste", "--no-newline")
    return desktop.output_of("xclip", "-o", "-selection", "clipboard")


def key_file(folder, values):
    """A key file of little-endian signed 32-bit values."""
    path = Path(folder) / "key"
    path.write_bytes(b"".join(value.to_bytes(4, "little", signed=True) for value in values))
    return path

