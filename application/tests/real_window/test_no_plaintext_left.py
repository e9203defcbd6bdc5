"""Once the window no longer needs a plaintext, no run of more than 16 of its characters
is left in the program's memory: not as 8-bit codes, UTF-16 or UTF-32, nor as the input
box's undo commands (in their order or reversed), nor as the glyph numbers of the
window's faces. Each pattern of editing, in a program of its own, enters a plaintext
with real key and mouse events, runs ELABORA, which empties the input box, and reads the
program's memory (text_copies.py); one deciphers a plaintext into the output box,
selects it there, and replaces it by another run. A box emptied while its text was
selected leaves nothing for another client to paste, and the line-deleting keys leave
the clipboard as it was. A screen reader's listener, last, hears the text go without
being told what it was. Only root may read a program that keeps its memory private:
the test skips under another user, and for a program built with a sanitizer, whose
shadow memory spans terabytes."""
import os
import re

import pytest

import accessibility
from desktop import eventually, need, settled
from main_window import key_file, main_window
from text_copies import longest_runs

# Texts found nowhere else in the program, Qt or the system's libraries, as long as a
# short message (a short text's freed copies are soon overwritten by chance), with no
# ligature in the window's face.
TYPED = "Kx7-plaintext-Qw3mJ-meet-at-the-north-gate-at-nine-bring-the-second-key-Vd5-and-tell-no-one-Yt2"
DECIPHERED = "Rb4-deciphered-Hk8pL-the-shipment-leaves-from-pier-four-on-monday-with-crates-Gq6-and-Mw9-Ts1"
ENCIPHERED = "".join(chr(ord(character) + 1) for character in DECIPHERED)  # with key values of 1
LONGEST_LEFT = 16


class Session:
    """A fresh program on a desktop of its own, typed into with real events."""

    def __init__(self, desktop, program):
        self.desktop = desktop
        self.key = key_file(desktop.folder, [1] * 128)
        self.running = desktop.start_program(program)
        self.window = main_window(desktop)
        assert self.window is not None, "the window did not appear"
        # The faces the edit boxes draw in, whose glyph numbers a text layout keeps.
        self.faces = [desktop.output_of("fc-match", "-f", "%{file}", face)
                      for face in ("DejaVu Sans Condensed:bold", "DejaVu Sans Condensed")]

    def type_into(self, control, text):
        self.window.click(control)
        self.window.type(text)

    def run(self, letter):
        """Presses ELABORA after typing the letter and the key name; waits for the result shown."""
        self.type_into("Edit1", letter)
        self.type_into("Edit4", str(self.key))
        self.window.click("Button1")
        settled(self.window.digest)

    def triple_click(self, control):
        self.desktop.xdotool("mousemove", *self.window.centre(control), "click", "--repeat", "3", "--delay", "80", "1")

    def runs_of(self, text):
        return longest_runs(self.running.pid, text, self.faces)

    def pasted(self, selection):
        """What another client reads from `selection`; nothing where no one owns it."""
        return self.desktop.output_of("timeout", "5", "xclip", "-o", "-selection", selection)


# Each pattern's steps, from a fresh program to the run that leaves no use for the
# plaintext; each gives the plaintext it leaves behind.
def typed(session):
    session.type_into("Edit2", TYPED)
    # The search finds the plaintext whole where the window still needs it.
    found = session.runs_of(TYPED)
    assert found["UTF-16"] == found["undo commands"] == len(TYPED), \
        f"the typed plaintext was not found whole in the input box and its undo history: {found}"
    session.run("C")
    return TYPED


def edited(session, keys, retyped=False, clipboard_kept_by=None):
    """The plaintext typed into the input box, edited by `keys` (which, where they are
    `clipboard_kept_by`, must leave the clipboard as it was), typed again where
    `retyped`, and run."""
    session.type_into("Edit2", TYPED)
    session.window.key(*keys)
    if clipboard_kept_by:
        assert session.pasted("clipboard") == "", f"{clipboard_kept_by} left the line on the clipboard"
    if retyped:
        session.window.type(TYPED)
    session.run("C")
    return TYPED


def select_all_and_retype(session):
    return edited(session, ["ctrl+a"], retyped=True)


def shift_home(session):
    return edited(session, ["shift+Home", "End"])


def ctrl_u(session):
    return edited(session, ["ctrl+u"], retyped=True, clipboard_kept_by="Ctrl+U")


def ctrl_k(session):
    return edited(session, ["Home", "ctrl+k"], retyped=True, clipboard_kept_by="Ctrl+K")


def undo_and_redo(session):
    return edited(session, ["ctrl+z", "ctrl+shift+z"])


def triple_click(session):
    session.type_into("Edit2", TYPED)
    session.triple_click("Edit2")
    # A selection the user makes is there for a middle-click paste while it stands.
    assert eventually(lambda: session.pasted("primary"), lambda text: text == TYPED) == TYPED, \
        "the selected input was not offered to another client"
    session.run("C")
    assert session.pasted("primary") == "", "the emptied input box still offers its selection to another client"
    return TYPED


def deciphered_selected_and_replaced(session):
    session.type_into("Edit2", ENCIPHERED)
    session.run("D")
    found = session.runs_of(DECIPHERED)
    assert found["UTF-16"] == len(DECIPHERED), f"the deciphered plaintext was not found whole in the output box: {found}"
    session.triple_click("Edit3")
    session.type_into("Edit2", "abc")
    session.run("C")
    assert session.pasted("primary") == "", "the replaced output box still offers its selection to another client"
    return DECIPHERED


class TextChanges(accessibility.EventListener):
    """Every text change a screen reader hears, as (kind, text)."""

    def __init__(self):
        self.heard = []
        super().__init__("object:text-changed:insert", "object:text-changed:delete")

    def _hear(self, event):
        self.heard.append((event.type, event.any_data))


def typed_as_a_listener_hears(session):
    """Typed as a screen reader listens, which hears every character typed and, as the
    run empties the box, the text removed: that the text went, not what it was."""
    plaintext = typed(session)
    session.listener.listen(1)
    removed = [text for kind, text in session.listener.heard if kind.endswith(":delete")]
    assert removed, f"the listener heard no text removed: {session.listener.heard}"
    told = [text for text in removed
            if any(plaintext[start:start + LONGEST_LEFT + 1] in text
                   for start in range(len(plaintext) - LONGEST_LEFT))]
    assert told == [], "the listener was told the removed text"
    return plaintext


PATTERNS = [typed, select_all_and_retype, shift_home, triple_click, ctrl_u, ctrl_k, undo_and_redo,
            deciphered_selected_and_replaced, typed_as_a_listener_hears]


@pytest.fixture(scope="module")
def readable(program):
    """The program's memory is there to be read: root, and no sanitizer."""
    if os.geteuid() != 0:
        pytest.skip("only root may read a program that keeps its memory private")
    # However it was built: the runtime's entry is named in the program, linked in or not.
    if found := re.search(rb"__(asan|tsan|msan|hwasan)_init", program.read_bytes()):
        pytest.skip(f"the program is built with a sanitizer ({found[0].decode()}), whose shadow memory is not to be read")
    need("xclip", "xclip")
    need("fc-match", "fontconfig")
    return program


@pytest.mark.parametrize("pattern", PATTERNS, ids=lambda pattern: pattern.__name__.replace("_", " "))
def test_no_plaintext_left(desktop, readable, pattern):
    desktop.start_x_server()
    listener = None
    if pattern is typed_as_a_listener_hears:
        # Started before the program, which asks the bus for its listeners as it starts.
        desktop.start_accessibility_bus()
        listener = TextChanges()
    session = Session(desktop, readable)
    session.listener = listener
    plaintext = pattern(session)
    found = session.runs_of(plaintext)
    longest = max(found.values())
    print(f"{pattern.__name__}: {found}")
    assert longest <= LONGEST_LEFT, f"a run of {longest} characters of the plaintext is left: {found}"
