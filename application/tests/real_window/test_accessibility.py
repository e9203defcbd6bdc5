"""The program as a screen reader reaches it, through the accessibility bus, on X11:
the window and its controls found by role and name, texts set, buttons pressed and
results read, and the error box met. Meanwhile a listener keeps each edit box's text
from the bus's text-changed events alone, as a screen reader does, which must always be
the box's text. Characters that have a code and some that have none are typed, pasted
and composed into the input box: those without must never be heard, and must ring the
bell (xkbevd) once each. A run of typed boxes, whose undo histories the run writes over,
must be heard as those boxes emptied and the result put in, and nothing else inserted.
Each run that succeeds must be announced once, with its result or, for a long one, its
length, wherever the focus is; a run that fails, never. "<-- Esci", pressed through the bus, ends the program with status 0. Under a KDE colour
scheme (--scheme, from colour_schemes/) the same holds: under Breeze Dark, the
window-text caption "OUT" that OUTPUT paints over shows the bottoms of its letters and
is still not read.

The cases run in order, on one program: each step's text follows from the ones before."""
import subprocess
from pathlib import Path

import pytest

import accessibility
from accessibility import press, set_text, text_of
from desktop import Desktop, eventually
from main_window import key_file, x11_window

INSTRUCTION = "Per cifrare C, per decifrare D"
# Every label a screen reader reads; the two that no eye can see are among them.
LABELS = ["Scegli C/D", "INPUT", "KALDORE", "ZENTRAVO", INSTRUCTION, "NOME CHIAVE?", "OUTPUT"]


class Session:
    def __init__(self, desktop, program, scheme):
        self.desktop = desktop
        self.key = key_file(desktop.folder, [5] * 400)  # as long as the long run
        self.missing = desktop.folder / "missing"
        if scheme:
            desktop.give_kde_scheme(Path(__file__).parent.parent / "colour_schemes" / f"{scheme}.kdeglobals")
        desktop.start_x_server()
        desktop.map_spare_keys("egrave", "Cyrillic_zhe", "U1F600", "dead_caron")
        self.bells = desktop.start_bell_listener()
        desktop.start_accessibility_bus()
        self.running = desktop.start_program(program)
        assert x11_window(desktop) is not None, "no window captioned ZENTRAVO appeared"
        self.window = accessibility.window()
        assert self.window is not None, "the program is not on the accessibility bus"
        self.pyatspi = self.window.pyatspi
        self.choice, self.text, self.output, self.key_name = (
            self.window.box(name) for name in ("Scegli C/D", "INPUT", "OUTPUT", "NOME CHIAVE?"))
        self.boxes = (self.choice, self.text, self.output, self.key_name)
        # The exit button is named by its word; its arrow would be read as punctuation.
        self.elabora, self.esci = self.window.button("ELABORA"), self.window.button("Esci")
        self.listener = accessibility.Listener(self.boxes)
        self.announcements = accessibility.AnnouncementListener()

    def heard_differently(self):
        """The boxes whose text a listener holds otherwise than the box: name, heard, held."""
        self.listener.listen(0.5)
        return [(box.name, self.listener.heard[box.name], text_of(box)) for box in self.boxes
                if self.listener.heard[box.name] != text_of(box)]

    def run(self, letter, characters, key):
        set_text(self.choice, letter)
        set_text(self.text, characters)
        set_text(self.key_name, str(key))
        press(self.elabora)
        return eventually(lambda: text_of(self.output), bool)

    def xdotool(self, *arguments):
        self.desktop.xdotool(*arguments)

    def to_selection(self, selection, characters):
        # xclip stays in the background, serving the selection until another takes it; it
        # takes the selection only after it has gone there.
        subprocess.run(["xclip", "-selection", selection], input=characters.encode(), check=True,
                       env=self.desktop.env)
        served = eventually(lambda: self.desktop.output_of("xclip", "-o", "-selection", selection),
                            lambda found: found == characters)
        assert served == characters, f"xclip does not serve the {selection} selection"

    def click_into(self, box):
        x, y, width, height = box.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        self.xdotool("mousemove", x + width - 8, y + height // 2, "click", "1")  # beyond its text
        assert eventually(lambda: accessibility.focused(box), bool), f"a click gives {box.name} no focus"

    def alert(self):
        def role_of(node):
            # A window that closes while the bus is being read vanishes between listing and asking.
            try:
                return node.getRole()
            except Exception:
                return None
        return next((node for node in self.window.application
                     if node is not None and role_of(node) == self.pyatspi.ROLE_ALERT), None)


@pytest.fixture(scope="module")
def session(program, pytestconfig):
    with Desktop() as desktop:
        yield Session(desktop, program, pytestconfig.getoption("scheme"))


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def test_the_window_and_its_controls(session):
    pyatspi = session.pyatspi
    frame = session.window.frame
    assert (frame.getRole(), frame.name) == (pyatspi.ROLE_FRAME, "ZENTRAVO")
    # Roles are compared as the bus's numbers, not by their names, which change between
    # releases (at-spi2 2.56 calls a push button "button").
    labels = sorted(name for role, name in session.window.controls if role == pyatspi.ROLE_LABEL)
    assert labels == sorted(LABELS)
    assert session.choice.description == INSTRUCTION


def test_a_listener_hears_text_changes(session):
    # The program sends text changes once it has learnt of a listener for them.
    def told():
        set_text(session.key_name, "x")
        session.listener.listen(0.3)
        return session.listener.heard[session.key_name.name]
    assert eventually(told, lambda heard: heard == "x", interval=0) == "x", \
        "the program tells no listener of its text changes"


def test_a_run_pressed_through_the_bus(session):
    assert session.run("C", "Ciao Mondo", session.key) == "Hnft%Rtsit"
    # A run empties the other boxes.
    assert [text_of(box) for box in (session.choice, session.text, session.key_name)] == ["", "", ""]
    assert session.heard_differently() == []
    assert session.announcements.take() == ["Risultato: Hnft%Rtsit"]


def test_a_long_result_is_announced_by_its_length(session):
    set_text(session.output, "")
    assert len(session.run("C", "a" * 400, session.key)) == 400
    assert session.announcements.take() == ["Risultato di 400 caratteri, nella casella OUTPUT"]
    set_text(session.output, "")


# Each step, into the input box: what it does, the text the box then holds, and whether
# it is refused, which rings the bell once and is never heard.
STEPS = {
    "typed with codes": (lambda s: s.xdotool("type", "ab\u00E8"), "ab\u00E8", False),
    "typed Cyrillic": (lambda s: s.xdotool("type", "\u0416"), "ab\u00E8", True),
    "typed emoji": (lambda s: s.xdotool("type", "\U0001F600"), "ab\u00E8", True),
    "pasted with one without": (lambda s: (s.to_selection("clipboard", "x\u0416y"), s.xdotool("key", "ctrl+v")),
                                "ab\u00E8", True),
    "pasted with codes": (lambda s: (s.to_selection("clipboard", "xy"), s.xdotool("key", "ctrl+v")),
                          "ab\u00E8xy", False),
    "pasted by the middle button": (lambda s: (s.to_selection("primary", "\u0416"), s.xdotool("click", "2")),
                                    "ab\u00E8xy", True),
    "dead caron and s": (lambda s: s.xdotool("key", "dead_caron", "s"), "ab\u00E8xy\u0161", False),
    "dead caron and c": (lambda s: s.xdotool("key", "dead_caron", "c"), "ab\u00E8xy\u0161", True),
    "set through the bus": (lambda s: set_text(s.text, "q\u0416"), "ab\u00E8xy\u0161", True),
}


@pytest.mark.parametrize("step", STEPS)
def test_into_the_input_box(session, step):
    act, expected, refused = STEPS[step]
    if not accessibility.focused(session.text):
        session.click_into(session.text)
    rung = session.bells.mark()
    before = session.bells.count()
    del session.listener.inserted[:]
    act(session)
    if refused:
        eventually(session.bells.count, lambda count: count > before)
    assert eventually(lambda: text_of(session.text), lambda text: text == expected) == expected
    assert session.heard_differently() == []
    rang = session.bells.mark() - rung
    assert rang == (1 if refused else 0), f"the bell rang {rang} times"
    if refused and step != "set through the bus":  # that is heard, and then its taking back
        assert session.listener.inserted == []


def test_a_run_after_the_refusals(session):
    # The box's text has a code for every character: the run takes it whole. Every box
    # the run empties has been typed into, so each has an undo history that the run
    # writes over: a listener hears only the texts going and the result coming.
    for box, characters in ((session.choice, "D"), (session.key_name, str(session.key))):
        session.click_into(box)
        session.xdotool("type", characters)
        assert eventually(lambda: text_of(box), lambda text: text == characters) == characters
    del session.listener.inserted[:]
    press(session.elabora)
    assert eventually(lambda: text_of(session.text), lambda text: text == "") == "", "the run did not take the input box"
    assert text_of(session.output) == "\\]\u00E3st\u2022"
    assert session.heard_differently() == []
    assert session.listener.inserted == [(session.output.name, text_of(session.output))]
    assert session.announcements.take() == ["Risultato: \\]\u00E3st\u2022"]


def test_the_alert_of_a_missing_key_file(session):
    pyatspi = session.pyatspi
    set_text(session.choice, "C")
    set_text(session.text, "abc")
    set_text(session.key_name, str(session.missing))
    press(session.elabora)
    box = eventually(session.alert, lambda found: found is not None)
    assert box is not None, "a missing key file shows no alert"
    assert session.announcements.take() == [], "a run that fails is announced"
    assert box.name == "zentravo"
    words = [node.name for node in descendants(box) if node.getRole() == pyatspi.ROLE_LABEL]
    assert "File not found." in words
    press(next(node for node in descendants(box)
               if (node.getRole(), node.name) == (pyatspi.ROLE_PUSH_BUTTON, "OK")))
    assert eventually(session.alert, lambda found: found is None) is None, "the alert stayed after OK"
    # The window works after the alert.
    set_text(session.output, "")
    assert session.run("C", "abc", session.key) == "fgh"
    assert session.heard_differently() == []
    assert session.announcements.take() == ["Risultato: fgh"]


def test_esci_pressed_through_the_bus_ends_the_program(session):
    press(session.esci)
    assert session.running.wait(10) == 0
