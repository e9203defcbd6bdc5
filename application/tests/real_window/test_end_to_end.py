"""The program on a real display, typed into with real key events, its buttons pressed
with the mouse and its results read through the clipboard: it enciphers, deciphers
what it enciphered, shows a missing key file in an error box of the main window and
works again once it is closed, and "<-- Esci" ends it with status 0. On X11 it is a
client of a bare X server (Xvfb); on Wayland, of Weston, which runs in a window of an X
server that supplies its keyboard and mouse."""
import re

from desktop import eventually, settled
from main_window import clipboard, key_file, main_window
from main_window import screen as pixels


class X11:
    """What only the X server tells: the error box is a window of its own."""
    # Nothing stands between the pointer and the window: one click on Esci ends it.
    esci_clicks = 1

    def __init__(self, desktop, window):
        self.desktop, self.window = desktop, window

    def error_boxes(self):
        # xdotool matches names without regard to case, so the main window matches too.
        found = self.desktop.output_of("xdotool", "search", "--onlyvisible", "--name", "^zentravo$").split()
        return [int(xid) for xid in found if int(xid) != self.window.xid]

    def before_error_box(self):
        pass

    def point_at_error_box(self):
        """Without a window manager, the key events go where the pointer is."""
        boxes = eventually(self.error_boxes, bool)
        assert boxes, "no error box"
        self.desktop.xdotool("mousemove", "--window", boxes[0], 5, 5, "sleep", "0.2")
        return boxes[0]

    def owner_of_error_box(self, box):
        """The window the box names as the one it belongs to, for a window manager; and the main window."""
        found = re.search(r"window id # (0x[0-9a-f]+)", self.desktop.output_of("xprop", "-id", box, "WM_TRANSIENT_FOR"))
        return (int(found[1], 16) if found else None), self.window.xid

    def error_box_closed(self):
        return eventually(self.error_boxes, lambda boxes: not boxes) == []


class Wayland:
    """Where no window can be listed: the error box is seen on the screen, and its parent
    among Qt's requests to the compositor (WAYLAND_DEBUG, in the program's standard error)."""
    # Reading the clipboard lends the keyboard to wl-paste's own surface, and a loaded
    # compositor may still be handing it back when the click on Esci comes and drop the
    # click: one that ends nothing is made again, twice at most.
    esci_clicks = 3

    def __init__(self, desktop, window, program):
        self.desktop, self.window, self.program = desktop, window, program

    def above_client_area(self):
        # Weston puts a new box above the main window or over its title bar, which Qt
        # draws and turns inactive: either way the screen above the client area changes.
        return pixels.Screen().digest(0, 0, 1024, self.window.y - 2)

    def before_error_box(self):
        self.before = self.above_client_area()

    def point_at_error_box(self):
        """The compositor gives the new box the keyboard."""
        assert eventually(self.above_client_area, lambda now: now != self.before) != self.before, "no error box"
        settled(self.above_client_area, interval=0.3)

    def toplevel_captioned(self, caption):
        # An object is named xdg_toplevel@ID up to libwayland 1.21 (Debian 12), and
        # xdg_toplevel#ID from 1.22 on (Debian 13).
        found = re.findall(rf'(xdg_toplevel[@#][0-9]+)\.set_title\("{caption}"\)', self.program.output())
        return found[-1] if found else None

    def owner_of_error_box(self, box):
        main, box = self.toplevel_captioned("ZENTRAVO"), self.toplevel_captioned("zentravo")
        assert main and box, "no toplevels captioned ZENTRAVO and zentravo among Qt's requests"
        found = re.search(rf"{re.escape(box)}\.set_parent\(([^)]*)\)", self.program.output())
        return (found[1] if found else None), main

    def error_box_closed(self):
        return True  # no way to list windows: the next run shows it


def test_end_to_end(desktop, platform, program):
    key = key_file(desktop.folder, [5] * 10)
    desktop.start_x_server()
    if platform == "wayland":
        desktop.start_compositor()
        running = desktop.start_program(program, env={"WAYLAND_DEBUG": "1"})
    else:
        running = desktop.start_program(program)
    window = main_window(desktop)
    assert window is not None, "the window did not appear"
    session = X11(desktop, window) if platform == "x11" else Wayland(desktop, window, running)

    def output_text(expected):
        """The output box's whole text, copied, once it is `expected` or after ten seconds."""
        window.click("Edit3")
        window.key("ctrl+a", "ctrl+c")
        return eventually(lambda: clipboard(desktop), lambda text: text == expected, interval=0.3)

    def run(letter, key_name):
        window.click("Edit1")
        window.type(letter)
        window.click("Edit4")
        window.type(str(key_name))
        window.click("Button1")

    window.click("Edit2")
    window.type("Ciao Mondo")
    run("c", key)
    assert output_text("Hnft%Rtsit") == "Hnft%Rtsit"

    # The enciphered text, pasted into the input box, deciphers.
    window.click("Edit2")
    window.key("ctrl+v")
    run("D", key)
    assert output_text("Ciao Mondo") == "Ciao Mondo"

    # A missing key file shows an error box captioned with the program's title, which
    # belongs to the main window and whose Ctrl+C copies caption and text; the window
    # answers again once it is closed. The clipboard is read after OK, as reading it on
    # Wayland takes the keyboard away.
    window.click("Edit2")
    window.type("abc")
    session.before_error_box()
    run("C", desktop.folder / "missing")
    box = session.point_at_error_box()
    owner, main = session.owner_of_error_box(box)
    assert owner == main, "the error box does not belong to the main window"
    desktop.xdotool("key", "ctrl+c", "sleep", "0.3", "key", "Return")
    box_text = eventually(lambda: clipboard(desktop), lambda text: "File not found." in text, interval=0.3)
    assert "zentravo" in box_text.splitlines(), "the box is not captioned zentravo"
    assert "File not found." in box_text.splitlines()
    assert session.error_box_closed(), "the error box stayed open"
    run("C", key)
    assert output_text("fgh") == "fgh"

    # Each click has ten seconds to end the program.
    for _ in range(session.esci_clicks):
        window.click("Button2")
        if running.wait(10) is not None:
            break
    assert running.status() == 0, "<-- Esci did not end the program with status 0"
