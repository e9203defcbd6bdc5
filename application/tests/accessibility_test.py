#!/usr/bin/python3
"""Reaches the running program as a screen reader does, through the accessibility bus:
finds the window and its controls by role and name, sets texts, presses buttons and
reads the results, and meets the error box. Ends by pressing "<-- Esci".

  accessibility_test.py KEY_FILE MISSING_FILE
"""
import sys
import time

import pyatspi
from gi.repository import GLib

key_file, missing_file = sys.argv[1:]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def wait_for(find, what, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit(f"FAIL: {what}")


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "zentravo" and app.childCount > 0:
            return app
    return None


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


# Roles are compared as the bus's numbers, not by their names, which change between
# releases (at-spi2 2.56 calls a push button "button").
def role_and_name(node):
    return node.getRole(), node.name


app = wait_for(application, "the program is not on the accessibility bus")
window = app[0]
check(role_and_name(window) == (pyatspi.ROLE_FRAME, "ZENTRAVO"),
      f"the window is a {window.getRoleName()} named {window.name!r}")

controls = {role_and_name(child): child for child in window}
labels = sorted(name for role, name in controls if role == pyatspi.ROLE_LABEL)
check(labels == sorted(["Scegli C/D", "INPUT", "KALDORE", "ZENTRAVO", "Per cifrare C, per decifrare D",
                        "NOME CHIAVE?", "OUTPUT"]),
      f"a screen reader reads the labels {labels}; the two that no eye can see are among them")


def control(role, name):
    found = controls.get((role, name))
    if found is None:
        there = sorted((node.getRoleName(), node.name) for node in controls.values())
        raise SystemExit(f"FAIL: no {pyatspi.Atspi.role_get_name(role)} named {name!r}; there are {there}")
    return found


choice, text, output, key_name = (control(pyatspi.ROLE_TEXT, name) for name in ("Scegli C/D", "INPUT", "OUTPUT", "NOME CHIAVE?"))
elabora, esci = control(pyatspi.ROLE_PUSH_BUTTON, "ELABORA"), control(pyatspi.ROLE_PUSH_BUTTON, "<-- Esci")


def contents(box):
    return box.queryText().getText(0, -1)


def set_contents(box, characters):
    box.queryEditableText().setTextContents(characters)


def press(button):
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))


def run(letter, characters, key):
    set_contents(choice, letter)
    set_contents(text, characters)
    set_contents(key_name, key)
    press(elabora)
    return wait_for(lambda: contents(output) or None, f"no result for {letter} {characters!r}")


check(run("C", "Ciao Mondo", key_file) == "Hnft%Rtsit", "a run pressed through the bus enciphers")
check([contents(box) for box in (choice, text, key_name)] == ["", "", ""], "a run empties the other boxes")

# A text with a character that has no code is refused whole, as typing it would be.
set_contents(text, "abc")
set_contents(text, "ab\u0416c")
check(contents(text) == "abc", f"the input box took {contents(text)!r}")
set_contents(choice, "C")
set_contents(key_name, key_file)
press(elabora)
wait_for(lambda: contents(text) == "", "the run did not take the input box")
check(contents(output) == "fgh", f"after a refused text the run gave {contents(output)!r}")


def role_of(node):
    # A window that closes while the bus is being read vanishes between listing and asking.
    try:
        return node.getRole()
    except GLib.GError:
        return None


def alert():
    return next((node for node in app if node is not None and role_of(node) == pyatspi.ROLE_ALERT), None)


set_contents(choice, "C")
set_contents(text, "abc")
set_contents(key_name, missing_file)
press(elabora)
box = wait_for(alert, "a missing key file shows no alert")
words = [node.name for node in descendants(box) if node.getRole() == pyatspi.ROLE_LABEL]
check(box.name == "zentravo", f"the alert is named {box.name!r}")
check("File not found." in words, f"the alert says {words}")
press(next(node for node in descendants(box) if role_and_name(node) == (pyatspi.ROLE_PUSH_BUTTON, "OK")))
wait_for(lambda: alert() is None, "the alert stayed after OK")
set_contents(output, "")
check(run("C", "abc", key_file) == "fgh", "the window works after the alert")

press(esci)
print(f"accessibility: {0 if failures else 1} passed, {1 if failures else 0} failed")
sys.exit(1 if failures else 0)
