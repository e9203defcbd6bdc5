#!/usr/bin/python3
"""Reaches the running program as a screen reader does, through the accessibility bus:
finds the window and its controls by role and name, sets texts, presses buttons and
reads the results, and meets the error box. Meanwhile it keeps each edit box's text
from the bus's text-changed events alone, as a screen reader does, which must always
be the box's text; types, pastes and composes into the input box characters that have
a code and some that have none, which must never be heard and must ring the bell once
each (BELLS, xkbevd's output). A run of typed boxes, whose undo histories the run
writes over, must be heard as those boxes emptied and the result put in, and nothing
else inserted. Each run that succeeds must be announced once, with its result or, for
a long one, its length, wherever the focus is; a run that fails, never. Ends by
pressing "<-- Esci".

  accessibility_test.py KEY_FILE MISSING_FILE BELLS
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

key_file, missing_file, bells_file = sys.argv[1:]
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
boxes = (choice, text, output, key_name)
# The exit button is named by its word; its arrow would be read as punctuation.
elabora, esci = control(pyatspi.ROLE_PUSH_BUTTON, "ELABORA"), control(pyatspi.ROLE_PUSH_BUTTON, "Esci")
check(choice.description == "Per cifrare C, per decifrare D",
      f"the choice box is described as {choice.description!r}, not by the instruction")


def contents(box):
    return box.queryText().getText(0, -1)


# Each box's text as a listener builds it from what it hears, and what it heard
# inserted, box by box, since it was last asked.
heard = {box.name: "" for box in boxes}
heard_inserted = []


def hear_text_change(event):
    name = event.source.name
    offset, length = event.detail1, event.detail2
    before = heard.get(name, "")
    if event.type.endswith(":insert"):
        heard[name] = before[:offset] + event.any_data + before[offset:]
        heard_inserted.append((name, event.any_data))
    else:
        heard[name] = before[:offset] + before[offset + length:]


def listen(seconds):
    """Takes in what the bus tells for `seconds`."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def check_heard(step):
    listen(0.5)
    for box in boxes:
        check(heard[box.name] == contents(box),
              f"after {step}, a listener holds {heard[box.name]!r} for {box.name}, which holds {contents(box)!r}")


# What a listener hears without the focus moving: the words of each announcement (Qt
# 6.8 and later), and the name of each notification as it appears (earlier Qt).
announced = []


def hear_announcement(event):
    if event.type == "object:announcement":
        announced.append(event.any_data)
    elif event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        announced.append(event.source.name)


def check_announced(step, expected):
    listen(1)
    check(announced == expected, f"after {step}, a listener heard {announced} announced, not {expected}")
    del announced[:]


pyatspi.Registry.registerEventListener(hear_announcement, "object:announcement", "object:state-changed:showing")
pyatspi.Registry.registerEventListener(hear_text_change, "object:text-changed:insert", "object:text-changed:delete")
# The program sends text changes once it has learnt of a listener for them.
deadline = time.monotonic() + 10
while heard[key_name.name] != "x" and time.monotonic() < deadline:
    key_name.queryEditableText().setTextContents("x")
    listen(0.3)
check(heard[key_name.name] == "x", "the program tells no listener of its text changes")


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
check_heard("a run")
check_announced("a run", ["Risultato: Hnft%Rtsit"])
set_contents(output, "")
check(len(run("C", "a" * 400, key_file)) == 400, "a long run enciphers")
check_announced("a long run", ["Risultato di 400 caratteri, nella casella OUTPUT"])


def bells():
    """The bells rung so far, but xkbevd's own."""
    with open(bells_file, encoding="utf-8") as printed:
        events = printed.read().split("XkbBellNotify event")[1:]
    return sum(1 for event in events if "ImAlive" not in event)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def to_selection(selection, characters):
    # xclip stays in the background, serving the selection until another takes it; it
    # takes the selection only after it has gone there.
    subprocess.run(["xclip", "-selection", selection], input=characters.encode(), check=True)
    wait_for(lambda: subprocess.run(["xclip", "-o", "-selection", selection], capture_output=True).stdout
             == characters.encode(), f"xclip does not serve the {selection} selection")


def point_into(box):
    x, y, width, height = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + width - 8), str(y + height // 2))  # beyond its text


point_into(text)
xdotool("click", "1")
wait_for(lambda: text.getState().contains(pyatspi.STATE_FOCUSED) or None, "a click gives the input box no focus")

# Each step, into the input box: what it does, the text the box then holds, and
# whether it is refused, which rings the bell once and is never heard.
steps = [
    ("typed with codes", lambda: xdotool("type", "ab\u00E8"), "ab\u00E8", False),
    ("typed Cyrillic", lambda: xdotool("type", "\u0416"), "ab\u00E8", True),
    ("typed emoji", lambda: xdotool("type", "\U0001F600"), "ab\u00E8", True),
    ("pasted with one without", lambda: (to_selection("clipboard", "x\u0416y"), xdotool("key", "ctrl+v")),
     "ab\u00E8", True),
    ("pasted with codes", lambda: (to_selection("clipboard", "xy"), xdotool("key", "ctrl+v")), "ab\u00E8xy", False),
    ("pasted by the middle button", lambda: (to_selection("primary", "\u0416"), xdotool("click", "2")),
     "ab\u00E8xy", True),
    ("dead caron and s", lambda: xdotool("key", "dead_caron", "s"), "ab\u00E8xy\u0161", False),
    ("dead caron and c", lambda: xdotool("key", "dead_caron", "c"), "ab\u00E8xy\u0161", True),
    ("set through the bus", lambda: set_contents(text, "q\u0416"), "ab\u00E8xy\u0161", True),
]
for step, act, expected, refused in steps:
    rung = bells()
    del heard_inserted[:]
    act()
    if refused:
        wait_for(lambda: bells() > rung or None, f"{step} rang no bell")
    else:
        wait_for(lambda: contents(text) == expected or None, f"{step} left {contents(text)!r} in the input box")
    check_heard(step)
    check(contents(text) == expected, f"{step} left {contents(text)!r} in the input box")
    check(bells() - rung == (1 if refused else 0), f"{step} rang the bell {bells() - rung} times")
    if refused and step != "set through the bus":  # that is heard, and then its taking back
        check(not heard_inserted, f"{step} was heard inserting {heard_inserted}")


def type_into(box, characters):
    point_into(box)
    xdotool("click", "1")
    wait_for(lambda: box.getState().contains(pyatspi.STATE_FOCUSED) or None, f"a click gives {box.name} no focus")
    xdotool("type", characters)
    wait_for(lambda: contents(box) == characters or None, f"typing left {contents(box)!r} in {box.name}")


# The box's text has a code for every character: the run takes it whole. Every box
# the run empties has been typed into, so each has an undo history that the run writes
# over: a listener hears only the texts going and the result coming.
type_into(choice, "D")
type_into(key_name, key_file)
del heard_inserted[:]
press(elabora)
wait_for(lambda: contents(text) == "", "the run did not take the input box")
check(contents(output) == "\\]\u00E3st\u2022", f"after the refusals the run gave {contents(output)!r}")
check_heard("the run after the refusals")
check(heard_inserted == [(output.name, contents(output))],
      f"the run after the refusals was heard inserting {heard_inserted}")
check_announced("the run after the refusals", ["Risultato: \\]\u00E3st\u2022"])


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
check_announced("a run that fails", [])
words = [node.name for node in descendants(box) if node.getRole() == pyatspi.ROLE_LABEL]
check(box.name == "zentravo", f"the alert is named {box.name!r}")
check("File not found." in words, f"the alert says {words}")
press(next(node for node in descendants(box) if role_and_name(node) == (pyatspi.ROLE_PUSH_BUTTON, "OK")))
wait_for(lambda: alert() is None, "the alert stayed after OK")
set_contents(output, "")
check(run("C", "abc", key_file) == "fgh", "the window works after the alert")
check_heard("the alert")
check_announced("the run after the alert", ["Risultato: fgh"])

press(esci)
print(f"accessibility: {0 if failures else 1} passed, {1 if failures else 0} failed")
sys.exit(1 if failures else 0)
