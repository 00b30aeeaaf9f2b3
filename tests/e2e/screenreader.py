#!/usr/bin/python3
"""MIDI Test through the accessibility bus, read as a screen reader reads it (pyatspi).

  screenreader.py listen OUT   checks the name, role, description and states of every control
                               of the main window and writes what a listener hears to
                               OUT/heard.txt; types into a byte field with real keys; presses
                               "Send to MIDI" through its action and hears the status line's
                               change events; opens the help through its action and reads it
  screenreader.py press NAME   presses the main window's button NAME through its action and
                               prints the status line's new text
  screenreader.py wait         waits for the main window to show
Exits non-zero when a check fails.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

APPLICATION = "MIDI Test"
CAPTION = "Quorvane MIDI Test"
HELP_CAPTION = "Quorvane MIDI test help"
HELP_BEGINS = "Example: to select the instrument Electric Grand piano (program 02) on channel 1"
PENDING = "??????"

# Roles and states are compared by their constants: their names change between at-spi2-core
# releases (a button's role reads "push button" in 2.46 and "button" in 2.56).
TEXT, STATUS_BAR, PANEL, BUTTON = pyatspi.ROLE_TEXT, pyatspi.ROLE_STATUS_BAR, pyatspi.ROLE_PANEL, pyatspi.ROLE_PUSH_BUTTON
COMBO_BOX = pyatspi.ROLE_COMBO_BOX
EDITABLE, MULTI_LINE, FOCUSABLE, FOCUSED = (pyatspi.STATE_EDITABLE, pyatspi.STATE_MULTI_LINE,
                                            pyatspi.STATE_FOCUSABLE, pyatspi.STATE_FOCUSED)
READ_ONLY, SHOWING, ENABLED = pyatspi.STATE_READ_ONLY, pyatspi.STATE_SHOWING, pyatspi.STATE_ENABLED

# Every control of the main window: role, name, description (None: checked on its own) and
# states it must have.
CONTROLS = [
    (TEXT, "errors list", "errors list", {EDITABLE, MULTI_LINE, FOCUSABLE}),
    (STATUS_BAR, None, "last error", {READ_ONLY, SHOWING}),
    (PANEL, "byte 00 hex", "midi command part 00", {SHOWING}),
    (TEXT, "byte 00 hex", "midi command", {EDITABLE, FOCUSABLE, FOCUSED}),
    (PANEL, "byte 01 hex", "midi command part 01", {SHOWING}),
    (TEXT, "byte 01 hex", "midi parameter 1", {EDITABLE, FOCUSABLE}),
    (PANEL, "byte 02 hex", "midi command part 02", {SHOWING}),
    (TEXT, "byte 02 hex", "midi parameter 2", {EDITABLE, FOCUSABLE}),
    (TEXT, "hexa number here", "hexa number here", {EDITABLE, FOCUSABLE}),
    (TEXT, "decimal number here", "decimal number here", {EDITABLE, FOCUSABLE}),
    (BUTTON, "Send to MIDI", "send command to midi", {ENABLED, FOCUSABLE}),
    (BUTTON, "Reset", "reset midi mapper", {ENABLED, FOCUSABLE}),
    (BUTTON, "On 01", "on note on midi chanel 01 (play)", {ENABLED, FOCUSABLE}),
    (BUTTON, "Off 01", "off note on midi chanel 01 (stop)", {ENABLED, FOCUSABLE}),
    (BUTTON, "Help", "", {ENABLED, FOCUSABLE}),
    (COMBO_BOX, "Output", None, {ENABLED, FOCUSABLE}),
]
# What the output control reads at start with no port chosen, and the start of its hint's
# last line.
OUTPUT_VALUE = "built-in synthesizer"
OUTPUT_HINT = "Start with this choice: miditest"
# Parts that Qt builds inside a control (a memo's viewport and scroll bars): no controls.
PARTS = {pyatspi.ROLE_FILLER, pyatspi.ROLE_SCROLL_BAR}

failures = []


def check(what, ok):
    print(("ok: " if ok else "FAILED: ") + what, flush=True)
    if not ok:
        failures.append(what)


def states_of(accessible):
    return set(accessible.getState().getStates())


def role_name(role):
    """A role constant as the checks name it: ROLE_STATUS_BAR reads "status bar"."""
    return str(role).removeprefix("ROLE_").lower().replace("_", " ")


def state_names(states):
    return ", ".join(sorted(pyatspi.stateToString(state) for state in states))


def window_named(caption, seconds=30):
    deadline = time.monotonic() + seconds
    seen = []
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        seen = []
        for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
            if app is None:
                continue
            seen.append(f"application {app.name!r}")
            if app.name != APPLICATION:
                continue
            for window in (app.getChildAtIndex(i) for i in range(app.childCount)):
                if window is None:
                    continue
                seen.append(f"window {window.name!r} ({state_names(states_of(window))})")
                if window.name == caption and SHOWING in states_of(window):
                    return window
        time.sleep(0.2)
    sys.exit(f"FAILED: no window {caption!r} of {APPLICATION!r} on the accessibility bus; seen: {', '.join(seen) or 'nothing'}")


def main_window():
    return window_named(CAPTION)


def controls_of(accessible):
    for child in (accessible.getChildAtIndex(i) for i in range(accessible.childCount)):
        if child.getRole() in PARTS:
            continue
        yield child
        yield from controls_of(child)


def find(window, role, name):
    for control in controls_of(window):
        if control.getRole() == role and control.name == name:
            return control
    return None


def wait_until(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def words(event):
    """An event type's words, however it is spelt: object:text-changed:insert and
    Object:TextChanged:Insert both read objecttextchangedinsert."""
    return "".join(c for c in event.lower() if c.isalnum())


def registry_lists(bus, events):
    """Whether the registry holds a listener for each of the events."""
    answer = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                           "GetRegisteredEvents", None, None, Gio.DBusCallFlags.NONE, -1, None)
    listed = words(str(answer.unpack()))
    return all(words(event) in listed for event in events)


def press_and_hear(window, button_name, seconds=10):
    """Presses the button through its action; answers the status line's events until its new
    report (name changes, inserted texts) and its name then."""
    button = find(window, BUTTON, button_name)
    if button is None:
        sys.exit(f"FAILED: no button {button_name!r}")
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(f"{button_name!r} offers the action Press", "Press" in names)
    heard = {"name changes": 0, "inserted": []}

    def on_event(event):
        if event.source.getRole() != STATUS_BAR:
            return
        if event.type.startswith("object:property-change:accessible-name"):
            heard["name changes"] += 1
        elif event.type.startswith("object:text-changed:insert"):
            heard["inserted"].append(event.any_data)
            if event.any_data != PENDING:
                pyatspi.Registry.stop()

    def press():
        check(f"{button_name!r} pressed through its action", action.doAction(names.index("Press")))
        return False

    events = ["object:property-change:accessible-name", "object:text-changed:insert"]
    pyatspi.Registry.registerEventListener(on_event, *events)
    # The program learns of a new listener from the registry's signal, which the registry sends
    # before it lists the listener. A call to the program after that is answered only once the
    # program has handled the signal before it.
    bus = accessibility_bus()
    if not wait_until(lambda: registry_lists(bus, events)):
        sys.exit(f"FAILED: the registry does not list the listener for {events}")
    action.getName(0)
    GLib.idle_add(press)
    GLib.timeout_add(seconds * 1000, pyatspi.Registry.stop)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_event, *events)
    status = next(c for c in controls_of(window) if c.getRole() == STATUS_BAR)
    return heard, status.name


def listen(out):
    window = main_window()
    check("the window is a frame named by its caption", window.getRole() == pyatspi.ROLE_FRAME)
    check("the window is active", wait_until(lambda: pyatspi.STATE_ACTIVE in states_of(window)))

    found = list(controls_of(window))
    with open(f"{out}/heard.txt", "w") as heard:
        for control in found:
            line = f"{control.getRoleName()}: {control.name!r}, {control.description!r}"
            print(line, file=heard)
    check(f"{len(CONTROLS)} controls, found {len(found)}", len(found) == len(CONTROLS))
    check("every control has a name", all(control.name for control in found))
    for role, name, description, states in CONTROLS:
        match = [c for c in found if c.getRole() == role and (name is None or c.name == name)]
        if len(match) != 1:
            check(f"one {role_name(role)} {name!r}", False)
            continue
        control = match[0]
        what = f"{role_name(role)} {control.name!r}"
        if description is not None:
            check(f"{what} described as {description!r}", control.description == description)
        missing = states - states_of(control)
        check(f"{what} is {state_names(states)}" + (f" (not {state_names(missing)})" if missing else ""), not missing)

    # The output control: its value is its text, its description the command line of the choice.
    output = find(window, COMBO_BOX, "Output")
    if output is not None:
        value = output.queryText().getText(0, -1)
        check(f"the output control reads {OUTPUT_VALUE!r} (read {value!r})", value == OUTPUT_VALUE)
        check(f"the output control is described by {OUTPUT_HINT!r} (described {output.description!r})",
              output.description.splitlines()[-1:] == [OUTPUT_HINT])
        action = output.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check(f"the output control offers its list as an action (offers {names})", "ShowMenu" in names)

    # Real keys into the focused byte field: it commits on Enter and shows the byte as hex.
    field = find(window, TEXT, "byte 00 hex")
    subprocess.run(["xdotool", "type", "--delay", "60", "c1"], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    text = field.queryText()
    check("typed c1 + Enter reads 0C1", wait_until(lambda: text.getText(0, -1) == "0C1"))
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    check("Tab moves the focus to byte 01",
          wait_until(lambda: FOCUSED in states_of(find(window, TEXT, "byte 01 hex"))))

    heard, report = press_and_hear(window, "Send to MIDI")
    print(f"status line events: {heard['name changes']} name changes, inserted {heard['inserted']}")
    check("the status line's name changes are sent", heard["name changes"] >= 2)
    check("the pending marker, then the report, are inserted",
          heard["inserted"] == [PENDING, report])
    check(f"the report is 'O.K.' (heard {report!r})", report == "O.K.")

    # The help window: a frame whose view reads as the formatted document; Help is dimmed.
    help_button = find(window, BUTTON, "Help")
    action = help_button.queryAction()
    action.doAction([action.getName(i) for i in range(action.nActions)].index("Press"))
    help_window = window_named(HELP_CAPTION, 10)
    check("the help window is a frame", help_window.getRole() == pyatspi.ROLE_FRAME)
    views = list(controls_of(help_window))
    check("the help window holds one view, named", len(views) == 1 and views[0].name == HELP_CAPTION)
    document = views[0].queryText().getText(0, -1) if views else ""
    check("the view reads as the document", document.startswith(HELP_BEGINS) and "\\rtf" not in document)
    check("Help is dimmed while the help window is open",
          wait_until(lambda: pyatspi.STATE_SENSITIVE not in states_of(help_button)))


def press(name):
    window = main_window()
    heard, report = press_and_hear(window, name)
    check(f"{name!r} reported {report!r}", heard["inserted"][-1:] == [report])
    print(report)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "listen":
        listen(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "press":
        press(sys.argv[2])
    elif sys.argv[1:] == ["wait"]:
        print(f"{main_window().name!r} is showing")
    else:
        sys.exit(__doc__)
    if failures:
        sys.exit(f"FAILED: {len(failures)} checks")


main()
