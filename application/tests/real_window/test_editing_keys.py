"""The editing keys in the real window, on X11 and on Wayland: in every edit box, text
typed and then edited with Backspace, Delete, the arrows, Home and End, and a selection
made with Shift and typed over, holds what a user expects, read back as a screen reader
reads it; a run takes the corrected texts. On X11 the bell (xkbevd) rings for a refused
character only: never for an editing key, nor for Return, keypad Enter or Escape."""
import pytest

import accessibility
from desktop import Desktop, eventually
from main_window import ACCESSIBLE_NAMES, EDIT_BOXES, key_file, main_window

# The character typed where the cursor is once a case's keys are done: the box then
# shows where the cursor was, and the test knows the program has handled every key
# before it.
CURSOR = "|"
REFUSED = "\u0416"  # Cyrillic Zhe, which has no code in the code page


def typed(text):
    return ("type", text)


def keys(*names):
    return ("key", *names)


# Each case, from an empty box: its steps, the text with the cursor shown as |, and
# how often the bell rings on X11.
CASES = {
    "backspace at the end": ([typed("abcdx"), keys("BackSpace")], "abcd|", 0),
    "backspace inside": ([typed("abxcd"), keys("Left", "Left", "BackSpace")], "ab|cd", 0),
    "backspace at the start": ([typed("abcd"), keys("Home", "BackSpace")], "|abcd", 0),
    "delete at the start": ([typed("xabcd"), keys("Home", "Delete")], "|abcd", 0),
    "delete inside": ([typed("abxcd"), keys("Left", "Left", "Left", "Delete")], "ab|cd", 0),
    "delete at the end": ([typed("abcd"), keys("Delete")], "abcd|", 0),
    "home and end": ([typed("bc"), keys("Home"), typed("a"), keys("End"), typed("d")], "abcd|", 0),
    "left and right": ([typed("acd"), keys("Left", "Left"), typed("b"), keys("Right")], "abc|d", 0),
    "shift and left typed over": ([typed("abXY"), keys("shift+Left", "shift+Left"), typed("cd")], "abcd|", 0),
    "shift and home typed over": ([typed("wrong"), keys("shift+Home"), typed("ab")], "ab|", 0),
    "shift and right typed over": ([typed("aXYd"), keys("Home", "Right", "shift+Right", "shift+Right"), typed("bc")],
                                   "abc|d", 0),
    # Left after the deletion: a selection still there would go to its start instead.
    "shift and end deleted": ([typed("abcdxyz"), keys("Left", "Left", "Left", "shift+End", "Delete", "Left")],
                              "abc|d", 0),
    "a selection backspaced": ([typed("abxyzcd"), keys("Left", "Left", "shift+Left", "shift+Left", "shift+Left",
                                                       "BackSpace", "Left")], "a|bcd", 0),
    "return, keypad enter and escape": ([typed("abcd"), keys("Return", "KP_Enter", "Escape")], "abcd|", 0),
    "a refused character": ([typed("ab"), typed(REFUSED), typed("cd")], "abcd|", 1),
}


class Window:
    """The program on the session's platform, its window on the screen and on the bus."""

    def __init__(self, desktop, platform, program):
        desktop.start_x_server()
        self.bells = None
        if platform == "x11":
            desktop.map_spare_keys("Cyrillic_zhe")
            self.bells = desktop.start_bell_listener()
        else:
            desktop.start_compositor()
        desktop.start_accessibility_bus()
        self.key = key_file(desktop.folder, [5] * 10)
        self.running = desktop.start_program(program)
        self.screen = main_window(desktop)
        assert self.screen is not None, "the window did not appear"
        self.tree = accessibility.window()
        assert self.tree is not None, "the program is not on the accessibility bus"
        self.boxes = {control: self.tree.box(ACCESSIBLE_NAMES[control]) for control in EDIT_BOXES}

    def focus(self, control):
        """Clicks into the box, and waits until it has the focus."""
        box = self.boxes[control]
        self.screen.click(control)
        assert eventually(lambda: accessibility.focused(box), bool), f"a click gives {control} no focus"

    def text(self, control, expected):
        """The box's text once it is `expected`, or as it is after ten seconds."""
        return eventually(lambda: accessibility.text_of(self.boxes[control]), lambda text: text == expected)

    def act(self, steps):
        for kind, *arguments in steps:
            if kind == "type":
                self.screen.type(*arguments)
            else:
                self.screen.key(*arguments)


@pytest.fixture(scope="module")
def window(platform, program):
    with Desktop() as desktop:
        yield Window(desktop, platform, program)


@pytest.mark.parametrize("case", CASES)
@pytest.mark.parametrize("control", EDIT_BOXES)
def test_editing_keys(window, platform, control, case):
    steps, expected, bells = CASES[case]
    if REFUSED in str(steps) and platform == "wayland":
        pytest.skip("a refusal is heard by its bell, which only X11 rings")
    accessibility.set_text(window.boxes[control], "")
    assert window.text(control, "") == ""
    window.focus(control)
    rung = window.bells.mark() if window.bells else None
    window.act(steps + [typed(CURSOR)])
    assert window.text(control, expected) == expected
    if window.bells:
        rang = window.bells.mark() - rung
        assert rang == bells, f"the bell rang {rang} times"


def test_a_run_takes_the_corrected_texts(window):
    for control in EDIT_BOXES:
        accessibility.set_text(window.boxes[control], "")
    rung = window.bells.mark() if window.bells else None
    # A typo in the choice, the text and the key name, each put right with other keys.
    key = str(window.key)
    corrections = {
        "Edit1": [typed("Cx"), keys("BackSpace")],
        "Edit2": [typed("Ciao Mxondo"), keys("Left", "Left", "Left", "Left", "BackSpace")],
        "Edit4": [typed(key[:-1] + "yy"), keys("shift+Left", "shift+Left"), typed(key[-1])],
    }
    for control, steps in corrections.items():
        window.focus(control)
        window.act(steps)
    assert window.text("Edit1", "C") == "C"
    assert window.text("Edit2", "Ciao Mondo") == "Ciao Mondo"
    assert window.text("Edit4", key) == key
    window.screen.click("Button1")
    assert window.text("Edit3", "Hnft%Rtsit") == "Hnft%Rtsit"
    if window.bells:
        rang = window.bells.mark() - rung
        assert rang == 0, f"the bell rang {rang} times"
