""""<-- Esci" ends the program on Wayland every time. Qt's Wayland plugin can hang as it
closes its connection, its event thread left in a read that nothing finishes; the
library preloaded here (slow_threads.cpp, --slow-threads) holds that thread at each
wake and turns the rare hang into a common one. The program is started and ended
several times under it, on one Weston; an exit that has not come 10 s after the window
went is a hang, and the hung program is killed."""
import pytest

from desktop import Desktop, eventually
from main_window import main_window, wayland_client_area


@pytest.fixture(scope="module")
def compositor():
    with Desktop() as desktop:
        desktop.start_x_server()
        desktop.start_compositor()
        yield desktop


@pytest.mark.parametrize("run", range(1, 9))
def test_wayland_exit(compositor, program, pytestconfig, run):
    slow_threads = pytestconfig.getoption("slow_threads")
    assert slow_threads, "no --slow-threads library named"
    # In a sanitized build, the library is preloaded before the sanitizers' runtime,
    # which would refuse to start; elsewhere nothing reads the setting.
    asan = compositor.env.get("ASAN_OPTIONS")
    running = compositor.start_program(program, env={
        "LD_PRELOAD": slow_threads,
        "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0"})
    try:
        window = main_window(compositor)
        assert window is not None, "the window did not appear"
        # Weston may still be handing the new window the pointer: a click that closes
        # no window is made again, twice at most.
        for _ in range(3):
            window.click("Button2")
            if eventually(wayland_client_area, lambda corner: corner is None, 3) is None:
                break
        assert wayland_client_area() is None, "three clicks on <-- Esci did not close the window"
        assert running.wait(10) == 0, "the window went, but the program did not end within 10 s with status 0"
    finally:
        running.end()
