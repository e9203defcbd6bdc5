"""The running program as a screen reader finds it on the accessibility bus: its window
and controls by role and name, their texts and states, their buttons' actions.

pyatspi binds itself to the bus that the process's environment names when it is first
imported, and keeps it: a test that reads the bus imports it once its desktop has
started the bus, and only one such test runs in a process (CTest runs each test in a
process of its own)."""
import importlib
import os
import time

from desktop import eventually

_bound_to = None


def atspi():
    """pyatspi, bound to the session's accessibility bus."""
    global _bound_to
    address = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
    if _bound_to is not None and _bound_to != address:
        raise RuntimeError("pyatspi is bound to an earlier test's bus: run one accessibility test a process")
    _bound_to = address
    return importlib.import_module("pyatspi")


class Window:
    """The program's main window on the bus, and its direct children by role and name."""

    def __init__(self, application):
        pyatspi = atspi()
        self.pyatspi = pyatspi
        self.application = application
        self.frame = application[0]
        self.controls = {(child.getRole(), child.name): child for child in self.frame if child is not None}

    def control(self, role, name):
        found = self.controls.get((role, name))
        if found is None:
            there = sorted((node.getRoleName(), node.name) for node in self.controls.values())
            raise LookupError(f"no {self.pyatspi.Atspi.role_get_name(role)} named {name!r}; there are {there}")
        return found

    def box(self, name):
        """The edit box a screen reader names `name`."""
        return self.control(self.pyatspi.ROLE_TEXT, name)

    def button(self, name):
        return self.control(self.pyatspi.ROLE_PUSH_BUTTON, name)


def application(name="zentravo"):
    """The program's application on the bus, once it has a window; None before."""
    for found in atspi().Registry.getDesktop(0):
        if found is not None and found.name == name and found.childCount > 0:
            return found
    return None


def window(seconds=20):
    """The program's main window on the bus, once it is there; None if it never is."""
    found = eventually(application, lambda app: app is not None, seconds)
    return None if found is None else Window(found)


def text_of(box):
    return box.queryText().getText(0, -1)


def set_text(box, characters):
    box.queryEditableText().setTextContents(characters)


def focused(box):
    return box.getState().contains(atspi().STATE_FOCUSED)


def press(button):
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))


class EventListener:
    """Hears the bus's events of the kinds named, as long as `listen` takes them in."""

    def __init__(self, *kinds):
        from gi.repository import GLib
        self._context = GLib.MainContext.default()
        atspi().Registry.registerEventListener(self._hear, *kinds)

    def listen(self, seconds):
        """Takes in what the bus tells for `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self._context.pending():
                self._context.iteration(False)
            time.sleep(0.02)


class Listener(EventListener):
    """Each edit box's text as a screen reader builds it from the bus's text-changed
    events alone, and what it heard inserted, box by box, since `inserted` was last
    cleared."""

    def __init__(self, boxes):
        self.heard = {box.name: "" for box in boxes}
        self.inserted = []
        super().__init__("object:text-changed:insert", "object:text-changed:delete")

    def _hear(self, event):
        name = event.source.name
        offset, length = event.detail1, event.detail2
        before = self.heard.get(name, "")
        if event.type.endswith(":insert"):
            self.heard[name] = before[:offset] + event.any_data + before[offset:]
            self.inserted.append((name, event.any_data))
        else:
            self.heard[name] = before[:offset] + before[offset + length:]


def tree_lines(seconds=10):
    """The program's window as a screen reader finds it: one line a node, indented by its
    depth, with its role, name, states and text, so that two windows compare line for
    line. Roles and states as the bus's numbers, whose names change between releases."""
    def lines(node, depth=0):
        states = sorted(int(state) for state in node.getState().getStates())
        try:
            text = node.queryText().getText(0, -1)
        except NotImplementedError:
            text = None
        yield f"{'  ' * depth}{int(node.getRole())} {node.name!r} states={states} text={text!r}"
        for child in node:
            if child is not None:
                yield from lines(child, depth + 1)
    found = eventually(application, lambda app: app is not None, seconds)
    assert found is not None, "the program is not on the accessibility bus"
    return list(lines(found[0]))


class Announcements(EventListener):
    """The events that tell a screen reader that holds the tree of an object shown or
    hidden, created or destroyed, one line each: the event's type, its first detail,
    the name of the object it comes from and the name of the child it names (or -)."""

    def __init__(self):
        self.events = []
        super().__init__("object:state-changed:showing", "object:state-changed:visible", "object:children-changed")

    @staticmethod
    def _name(node):
        from gi.repository import GLib
        if not isinstance(node, atspi().Accessible):
            return "-"
        # What a program announces as it ends may reach here after it has gone.
        try:
            return node.name
        except GLib.GError:
            return "?"

    def _hear(self, event):
        self.events.append(f"{event.type} {event.detail1} {self._name(event.source)} {self._name(event.any_data)}")


class AnnouncementListener(EventListener):
    """What a listener hears said without the focus moving, in order: the words of each
    announcement (Qt 6.8 and later), and the name of each notification as it appears
    (earlier Qt)."""

    def __init__(self):
        self.said = []
        super().__init__("object:announcement", "object:state-changed:showing")

    def _hear(self, event):
        if event.type == "object:announcement":
            self.said.append(event.any_data)
        elif event.detail1 == 1 and event.source.getRole() == atspi().ROLE_NOTIFICATION:
            self.said.append(event.source.name)

    def take(self, seconds=1):
        """What was said since the last take, after listening `seconds` more."""
        self.listen(seconds)
        said, self.said = self.said, []
        return said
