"""Under a window manager that reports its frame: the window opens at its designed
place with its designed outer size, frame included, and its close box ends the
program with status 0."""
from desktop import eventually
from main_window import FORM, frame_extents, geometry, x11_window


def test_window_manager(desktop, program):
    desktop.start_x_server()
    desktop.start_window_manager()
    running = desktop.start_program(program)
    xid = x11_window(desktop)
    assert xid is not None, "no window captioned ZENTRAVO appeared"

    extents = eventually(lambda: frame_extents(desktop, xid), lambda found: found is not None, 5)
    assert extents is not None, "the window manager never reported _NET_FRAME_EXTENTS"

    def outer():
        """The frame's place and the outer size: left, top, width, height."""
        left, right, top, bottom = frame_extents(desktop, xid)
        x, y, width, height = geometry(desktop, xid)
        return x - left, y - top, width + left + right, height + top + bottom
    # The window shrinks its client area by the frame once it learns of it, which a
    # loaded machine may do late.
    designed = (FORM.left, FORM.top, FORM.width, FORM.height)
    assert eventually(outer, lambda found: found == designed) == designed

    # The close box is near the right end of the title bar.
    left, right, top, bottom = frame_extents(desktop, xid)
    x, y, width, _ = geometry(desktop, xid)
    desktop.xdotool("mousemove", x + width - 10, y - top // 2, "click", "1")
    assert running.wait(10) == 0, "the close box did not end the program with status 0"
