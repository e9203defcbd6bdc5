#!/usr/bin/python3
"""Prints the running program's window as a screen reader finds it on the accessibility
bus: one line a node, indented by its depth, with its role, name, states and text, so
that two windows can be compared line for line.

  accessibility_tree.py
"""
import sys
import time

import pyatspi


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "zentravo" and app.childCount > 0:
            return app
    return None


def lines(node, depth=0):
    # Roles and states as the bus's numbers, whose names change between releases.
    states = sorted(int(state) for state in node.getState().getStates())
    try:
        text = node.queryText().getText(0, -1)
    except NotImplementedError:
        text = None
    yield f"{'  ' * depth}{int(node.getRole())} {node.name!r} states={states} text={text!r}"
    for child in node:
        if child is not None:
            yield from lines(child, depth + 1)


deadline = time.monotonic() + 10
while (found := application()) is None:
    if time.monotonic() > deadline:
        sys.exit("the program is not on the accessibility bus")
    time.sleep(0.1)
for line in lines(found[0]):
    print(line)
