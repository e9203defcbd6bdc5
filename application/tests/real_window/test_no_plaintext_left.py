"""Once the window no longer needs a plaintext, no whole copy of it is left in the
program's memory. A plaintext typed into the input box with real key events is found
in a dump of the running program (gdb's gcore); once a run has enciphered it and emptied
the input box, no whole copy is: not as 8-bit codes, UTF-16 or UTF-32, nor as the input
box's undo commands, one per typed character. A text deciphered into the output box is
found there, and no more once another run has replaced it. Only root may dump a program
that keeps its memory private: the test skips under another user."""
import os
import subprocess

import pytest

from desktop import need, settled
from main_window import key_file, main_window
from text_copies import copies

# Texts found nowhere else in the program, Qt or the system's libraries, as long as a
# short message (a short text's freed copies are soon overwritten by chance).
TYPED = "Kx7-plaintext-Qw3mJ-meet-at-the-north-gate-at-nine-bring-the-second-key-Vd5-and-tell-no-one-Yt2"
DECIPHERED = "Rb4-deciphered-Hk8pL-the-shipment-leaves-from-pier-four-on-monday-with-crates-Gq6-and-Mw9-Ts1"
ENCIPHERED = "".join(chr(ord(character) + 1) for character in DECIPHERED)  # with key values of 1
NONE_LEFT = {"8-bit": 0, "UTF-16": 0, "UTF-32": 0, "undo commands": 0}


def test_no_plaintext_left(desktop, program):
    if os.geteuid() != 0:
        pytest.skip("only root may dump a program that keeps its memory private")
    gcore = need("gcore", "gdb")
    key = key_file(desktop.folder, [1] * 128)
    desktop.start_x_server()
    running = desktop.start_program(program)
    window = main_window(desktop)
    assert window is not None, "the window did not appear"

    def type_into(control, text):
        window.click(control)
        window.type(text)

    def run(letter):
        type_into("Edit1", letter)
        type_into("Edit4", str(key))
        window.click("Button1")
        settled(window.digest)

    def copies_of(text):
        core = desktop.folder / "core"
        dumped = subprocess.run([gcore, "-o", str(core), str(running.pid)], capture_output=True, text=True)
        assert dumped.returncode == 0, f"gcore could not dump the program: {dumped.stdout[-500:]}{dumped.stderr[-500:]}"
        dump = f"{core}.{running.pid}"
        try:
            return copies(dump, text)
        finally:
            os.unlink(dump)

    # The search finds the plaintext where the window still needs it.
    type_into("Edit2", TYPED)
    found = copies_of(TYPED)
    assert found["UTF-16"] > 0 and found["undo commands"] > 0, \
        f"the typed plaintext was not found in the input box and its undo history: {found}"
    run("C")
    assert copies_of(TYPED) == NONE_LEFT, "after the run that emptied the input box, the typed plaintext is left"

    type_into("Edit2", ENCIPHERED)
    run("D")
    found = copies_of(DECIPHERED)
    assert found["UTF-16"] > 0, f"the deciphered plaintext was not found in the output box: {found}"
    type_into("Edit2", "abc")
    run("C")
    assert copies_of(DECIPHERED) == NONE_LEFT, "after its result was replaced, the deciphered plaintext is left"
