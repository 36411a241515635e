# Answers the desktop portal's remote-desktop dialog as a user would, through
# the accessibility interface (AT-SPI): "Share" ticks "Allow remote
# interaction" first (Share stays greyed out until then); "Cancel" refuses.
# Waits for the dialog and its steps at most 60 s; prints what it pressed.
#   python3 portal_consent.py Share|Cancel
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

ANSWER = sys.argv[1]


def nodes(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for index in range(node.get_child_count()):
        yield from nodes(node.get_child_at_index(index), depth + 1)


def find(role, name_has):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        for node in nodes(desktop.get_child_at_index(index)):
            try:
                if node.get_role_name() == role and name_has in node.get_name().split():
                    return node
            except gi.repository.GLib.Error:
                continue  # a node that went while it was looked at
    return None


def press(node):
    Atspi.Action.do_action(node, 0)


def has_state(node, state):
    return node.get_state_set().contains(state)


def answered(button):
    try:
        return not has_state(button, Atspi.StateType.SHOWING)
    except gi.repository.GLib.Error:
        return True  # the dialog has gone


# The user's steps, each done once its control can take it: a busy desktop
# may take a moment before Share becomes sensitive after the tick.
deadline = time.monotonic() + 60
button = None
while button is None and time.monotonic() < deadline:
    button = find("push button", ANSWER)
    if button is None:
        time.sleep(0.2)
if button is None:
    sys.exit("no remote-desktop dialog appeared")
if ANSWER == "Share":
    box = find("check box", "interaction")
    if not has_state(box, Atspi.StateType.CHECKED):
        press(box)
while not has_state(button, Atspi.StateType.SENSITIVE) and time.monotonic() < deadline:
    time.sleep(0.1)
press(button)
while not answered(button) and time.monotonic() < deadline:
    time.sleep(0.1)
print("pressed " + ANSWER, flush=True)
