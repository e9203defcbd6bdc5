#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader that holds the tree does, and
prints, one line each, the events that tell it of an object shown or hidden, created
or destroyed: the event's type, its first detail, the name of the object it comes
from and the name of the child it names (or -). Prints "listening" first, once the
bus knows of the listener; runs until it is ended.

  accessibility_events.py
"""
import pyatspi
from gi.repository import GLib


def name_of(node):
    if not isinstance(node, pyatspi.Accessible):
        return "-"
    # What a program announces as it ends may reach here after it has gone.
    try:
        return node.name
    except GLib.GError:
        return "?"


def heard(event):
    print(event.type, event.detail1, name_of(event.source), name_of(event.any_data), flush=True)


pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing", "object:state-changed:visible",
                                       "object:children-changed")
print("listening", flush=True)
pyatspi.Registry.start()
