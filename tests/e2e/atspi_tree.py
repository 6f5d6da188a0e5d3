#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The program's windows as a screen reader meets them, over AT-SPI.

Run with the system's python (python3-gi and gir1.2-atspi-2.0, which python3-pyatspi brings), on
the session bus and display the program runs on. The program is found by its process id.

    atspi_tree.py present PID [NAME]  status 0 once the program has a window (named NAME) there
    atspi_tree.py dump PID            every node of the program's windows, one line each
    atspi_tree.py check PID           every visible control a listener cannot use; status 1 if any
    atspi_tree.py has PID ROLE NAME   status 0 when a visible node has that role and name
    atspi_tree.py press PID ROLE NAME runs the press action of the visible node of that role and name
    atspi_tree.py watch PID SECONDS   the name changes the program announces, for SECONDS

`check` reads every visible node of a role a listener acts on or reads (push button, toggle
button, check box, slider, link, label, frame, dialog, image) and every one that takes the focus,
and finds fault with a name that is empty, that has no letter (a glyph, a number), or that looks
like a programmer's identifier ("Button1", "LblPhys", "PlayPause").
"""
import re
import sys
import unicodedata
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# libatspi calls the untranslated action name deprecated; it is what a test compares.
warnings.filterwarnings("ignore", category=DeprecationWarning)

CHECKED_ROLES = {
    "push button", "toggle button", "check box", "slider", "link", "label", "frame", "dialog",
    "image",
}
IDENTIFIER = re.compile(
    r"^[A-Za-z]+[0-9]+$"                      # Button1, Label3
    r"|^[A-Z][a-z0-9]+(?:[A-Z][A-Za-z0-9]*)+$"  # PlayPause, VideoSurface, LblPhys
    r"|^[a-z]+(?:[A-Z][A-Za-z0-9]*)+$"        # lblURL, lblComment
    r"|^\w*_\w*$"                             # snake_case, Lbl_Name
)
PRESS_ACTIONS = ("press", "click", "activate")


def attempt(call, default=None):
    """The call's result, or `default` when the object is gone or does not answer."""
    try:
        return call()
    except Exception:  # noqa: BLE001 - a dead or busy object is a fact of the bus
        return default


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(attempt(desktop.get_child_count, 0)):
        app = attempt(lambda: desktop.get_child_at_index(i))
        if app is not None and attempt(app.get_process_id) == pid:
            return app
    return None


def states_of(node):
    state_set = attempt(node.get_state_set)
    if state_set is None:
        return set()
    return {s.value_nick for s in attempt(state_set.get_states, [])}


def actions_of(node):
    if "Action" not in attempt(node.get_interfaces, []):
        return []
    count = attempt(lambda: Atspi.Action.get_n_actions(node), 0)
    # The action's own name ("Press"), not the one translated for the desktop's language.
    return [attempt(lambda: Atspi.Action.get_action_name(node, i), "") for i in range(count)]


def describe(node, depth):
    info = {
        "node": node,
        "depth": depth,
        "role": attempt(node.get_role_name, "?"),
        "name": attempt(node.get_name, "") or "",
        "description": attempt(node.get_description, "") or "",
        "states": states_of(node),
        "actions": actions_of(node),
    }
    if "Value" in attempt(node.get_interfaces, []):
        info["value"] = (attempt(node.get_minimum_value), attempt(node.get_current_value),
                         attempt(node.get_maximum_value))
        text = attempt(node.get_text, "")
        if text:
            info["value_text"] = text
    return info


def walk(node, depth=0, seen=None):
    """Every node under `node`, itself first."""
    seen = set() if seen is None else seen
    # One application's nodes: its object path names a node.
    key = attempt(lambda: node.path)
    if key is None or key in seen or depth > 50:
        return
    seen.add(key)
    yield describe(node, depth)
    for i in range(attempt(node.get_child_count, 0)):
        child = attempt(lambda: node.get_child_at_index(i))
        if child is not None:
            yield from walk(child, depth + 1, seen)


def windows(app):
    for i in range(attempt(app.get_child_count, 0)):
        window = attempt(lambda: app.get_child_at_index(i))
        if window is not None:
            yield window


def nodes_of(pid):
    app = find_application(pid)
    if app is None:
        print(f"no application with process id {pid} on the accessibility bus", file=sys.stderr)
        sys.exit(2)
    for window in windows(app):
        yield from walk(window)


def line(info):
    text = f'{"  " * info["depth"]}[{info["role"]}] "{info["name"]}"'
    if info["description"]:
        text += f' description="{info["description"]}"'
    if "value" in info:
        text += f" value={info['value']}"
    if info.get("value_text"):
        text += f' value-text="{info["value_text"]}"'
    shown = sorted(info["states"] & {"visible", "showing", "focusable", "focused", "checkable",
                                     "checked", "modal", "active", "enabled"})
    text += " states=" + ",".join(shown)
    if info["actions"]:
        text += " actions=" + ",".join(info["actions"])
    return text


def fault(name):
    """What a listener cannot use in `name`, or None."""
    text = name.strip()
    if not text:
        return "no name"
    if not any(unicodedata.category(c).startswith("L") for c in text):
        return "a name without a letter"
    if IDENTIFIER.match(text):
        return "a programmer's identifier"
    return None


def present(pid, name=None):
    app = find_application(pid)
    if app is None:
        return 1
    names = [attempt(window.get_name, "") for window in windows(app)]
    return 0 if names and (name is None or name in names) else 1


def has(pid, role, name):
    for info in nodes_of(pid):
        if info["role"] == role and info["name"] == name and "visible" in info["states"]:
            return 0
    print(f"no visible {role} \"{name}\"", file=sys.stderr)
    return 1


def dump(pid):
    for info in nodes_of(pid):
        print(line(info))
    return 0


def check(pid):
    faults = 0
    checked = 0
    for info in nodes_of(pid):
        read = info["role"] in CHECKED_ROLES or "focusable" in info["states"]
        if not read or "visible" not in info["states"]:
            continue
        checked += 1
        problem = fault(info["name"])
        if problem:
            faults += 1
            print(f"{problem}: {line(info).strip()}")
    print(f"{checked} controls and labels read, {faults} a listener cannot use")
    return 1 if faults or not checked else 0


def press(pid, role, name):
    for info in nodes_of(pid):
        if info["role"] != role or info["name"] != name or "visible" not in info["states"]:
            continue
        for index, action in enumerate(info["actions"]):
            if action.lower() in PRESS_ACTIONS:
                return 0 if Atspi.Action.do_action(info["node"], index) else 1
        print(f"{role} \"{name}\" has no press action: {info['actions']}", file=sys.stderr)
        return 1
    print(f"no visible {role} \"{name}\"", file=sys.stderr)
    return 1


def watch(pid, seconds):
    """Prints one line per name change the program announces: role, object path, new name."""

    def heard(event):
        source = event.source
        if attempt(source.get_process_id) != pid:
            return
        name = event.any_data if isinstance(event.any_data, str) else attempt(source.get_name, "")
        print(f"{attempt(source.get_role_name, '?')}\t{attempt(lambda: source.path, '?')}\t{name}",
              flush=True)

    listener = Atspi.EventListener.new(heard)
    listener.register("object:property-change:accessible-name")
    GLib.timeout_add(int(seconds * 1000), lambda: Atspi.event_quit() or False)
    Atspi.event_main()
    listener.deregister("object:property-change:accessible-name")
    return 0


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    Atspi.set_timeout(3000, 15000)
    command, pid = argv[1], int(argv[2])
    if command == "present" and len(argv) in (3, 4):
        return present(pid, argv[3] if len(argv) == 4 else None)
    if command == "has" and len(argv) == 5:
        return has(pid, argv[3], argv[4])
    if command == "dump":
        return dump(pid)
    if command == "check":
        return check(pid)
    if command == "press" and len(argv) == 5:
        return press(pid, argv[3], argv[4])
    if command == "watch" and len(argv) == 4:
        return watch(pid, float(argv[3]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
