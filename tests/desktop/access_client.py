#!/usr/bin/python3
# A screen reader's view of ZELVANE.EXE, for the desktop tests: starts the
# program, finds it on the accessibility bus as an AT-SPI client does, and
# plays one scene, reading and driving the windows through AT-SPI alone.
#
#   access_client.py <scene> <ZELVANE.EXE>
#
# Prints what it saw and one line "FAIL: ..." per failed check; exits 0 when
# every check held, 1 when one failed, 77 when pyatspi is missing. Every
# wait is bounded.
import os
import subprocess
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    print("pyatspi is not installed")
    sys.exit(77)

TITLE = "Quillfen Program 3.0"
failures = []


def check(holds, what):
    if not holds:
        failures.append(what)
        print("FAIL: " + what)


def pump(seconds=0.0):
    """Lets the events that have arrived reach the listeners."""
    context = GLib.MainContext.default()
    until = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= until:
            return
        time.sleep(0.02)


def wait_for(found, seconds=10.0):
    """Polls `found` until it gives something true, or None after `seconds`."""
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        pump()
        value = found()
        if value:
            return value
        time.sleep(0.05)
    return None


def fresh(obj):
    obj.clear_cache()
    return obj


def states(obj):
    fresh(obj)
    return {pyatspi.stateToString(s) for s in obj.getState().getStates()}


def children(obj):
    fresh(obj)
    return [obj.getChildAtIndex(i) for i in range(obj.childCount)]


def describe(obj, depth=0):
    line = "  " * depth + "%s %r %s" % (obj.getRoleName(), obj.name, sorted(states(obj)))
    lines = [line]
    if obj.getRole() not in (pyatspi.ROLE_LIST, pyatspi.ROLE_COMBO_BOX):
        for c in children(obj):
            lines += describe(c, depth + 1)
    return lines


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "ZELVANE":
            return app
    return None


def window(app, name):
    for top in children(app):
        if top.name == name:
            return top
    return None


def child(parent, role, name=None):
    for c in children(parent):
        if c.getRole() == role and (name is None or c.name == name):
            return c
    return None


def text_of(obj):
    text = fresh(obj).queryText()
    return text.getText(0, -1)


def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=10).stdout.strip()


# ---- The scenes ---------------------------------------------------------------------------

def scene_tree(app):
    main = window(app, TITLE)
    check(main is not None, "the main window is a child of the application")
    if not main:
        return
    print("\n".join(describe(main)))
    check(main.getRole() == pyatspi.ROLE_FRAME, "the main window is a frame")
    check({"active", "showing"} <= states(main), "the main window is active and showing")
    expected = [
        (pyatspi.ROLE_LABEL, "Journal Files"),
        (pyatspi.ROLE_LIST, "Journal Files"),
        (pyatspi.ROLE_LABEL, None),
        (pyatspi.ROLE_TEXT, None),
        (pyatspi.ROLE_PUSH_BUTTON, "Add"),
        (pyatspi.ROLE_PUSH_BUTTON, "Remove"),
        (pyatspi.ROLE_PUSH_BUTTON, "Post"),
        (pyatspi.ROLE_PUSH_BUTTON, "Close"),
    ]
    got = [(c.getRole(), c.name) for c in children(main)]
    check(len(got) == len(expected), "eight controls, in tab order")
    for (role, name), (got_role, got_name) in zip(expected, got):
        check(role == got_role and (name is None or name == got_name), "control %r has its role and name" % got_name)
    controls = children(main)
    label, messages = controls[2], controls[3]
    check(messages.name == label.name, "the messages box takes the heading's name")
    check({"read only", "multi line", "focusable"} <= states(messages), "the messages box is read-only and multi-line")
    check("editable" not in states(messages), "the messages box is not editable")
    journal = controls[1]
    check({"focused", "focusable", "enabled"} <= states(journal), "the list has the focus")
    entries = [c.name for c in children(journal)]
    check(entries == [os.environ["ZELVANE_TEST_BOOKS"] + "/a.jnl", os.environ["ZELVANE_TEST_BOOKS"] + "/b.jnl"],
          "the list's entries are its items: %r" % entries)
    check(all(c.getRole() == pyatspi.ROLE_LIST_ITEM for c in children(journal)), "entries are list items")
    post, add = controls[6], controls[4]
    check("enabled" not in states(post) and "sensitive" not in states(post), "Post is disabled")
    check("enabled" in states(add), "Add is enabled")
    action = add.queryAction()
    check(action.nActions == 1 and action.getKeyBinding(0) == "Alt+A", "Add's key binding is Alt+A")
    x, y, w, h = add.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    mx, my, mw, mh = main.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(w > 0 and h > 0 and mx <= x and x + w <= mx + mw and my <= y and y + h <= my + mh,
          "Add lies inside the main window on the screen")


def scene_focus(app):
    main = window(app, TITLE)
    focused = []

    def on_focus(event):
        if event.detail1:
            focused.append((event.source.getRole(), event.source.name))

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pump(0.3)
    window_id = xdotool("search", "--onlyvisible", "--name", "^" + TITLE + "$").split("\n")[0]
    xdotool("windowfocus", "--sync", window_id)
    xdotool("key", "--window", window_id, "Tab")
    got = wait_for(lambda: focused, 10)
    print("focus events: %r" % focused)
    check(bool(got), "Tab is heard as a focus event")
    now = [c for c in children(main) if "focused" in states(c)]
    check(len(now) == 1, "one control has the focus")
    if got and now:
        check(got[-1] == (now[0].getRole(), now[0].name), "the event names the control that now has the focus")
        check(now[0].getRole() != pyatspi.ROLE_LIST, "the focus left the list")
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")


def select_first(main):
    journal = child(main, pyatspi.ROLE_LIST)
    selection = journal.querySelection()
    check(selection.selectChild(0), "the list takes a selection")
    return journal


def scene_select(app):
    main = window(app, TITLE)
    post = child(main, pyatspi.ROLE_PUSH_BUTTON, "Post")
    check("enabled" not in states(post), "Post starts disabled")
    heard = []
    pyatspi.Registry.registerEventListener(lambda e: heard.append(e.type), "object:selection-changed",
                                           "object:state-changed:enabled")
    pump(0.3)
    journal = select_first(main)
    enabled = wait_for(lambda: "enabled" in states(post), 10)
    check(bool(enabled), "selecting an entry enables Post, as a click does")
    first = children(journal)[0]
    check("selected" in states(first), "the entry is selected")
    check(fresh(journal).querySelection().nSelectedChildren == 1, "one entry is selected")
    wait_for(lambda: len(heard) >= 2, 5)
    print("events: %r" % heard)
    check(any(t.startswith("object:selection-changed") for t in heard), "the selection change is heard")
    check(any(t.startswith("object:state-changed:enabled") for t in heard), "Post's state change is heard")


def scene_post(app):
    main = window(app, TITLE)
    select_first(main)
    post = child(main, pyatspi.ROLE_PUSH_BUTTON, "Post")
    wait_for(lambda: "enabled" in states(post), 10)
    inserted = []
    pyatspi.Registry.registerEventListener(lambda e: inserted.append((e.source.getRole(), e.any_data)),
                                           "object:text-changed:insert")
    pump(0.3)
    check(post.queryAction().doAction(0), "Post is pressed through its action")
    controls = children(main)
    label, messages = controls[2], controls[3]
    heading = wait_for(lambda: text_of(label).startswith("Error messages for ") and text_of(label), 15)
    check(bool(heading), "the heading names the journal: %r" % text_of(label))
    body = wait_for(lambda: "second line" in text_of(messages) and text_of(messages), 10)
    print("heading: %r\nmessages: %r" % (heading, body))
    check(body is not None and body.startswith("first line\r\nsecond line"), "the messages are read through Text")
    check(fresh(messages).name == heading, "the messages box is named by the heading")
    wait_for(lambda: len(inserted) >= 2, 5)
    print("inserted: %r" % inserted)
    check(any(role == pyatspi.ROLE_LABEL and "messages for" in t for role, t in inserted), "the heading's change is heard")
    check(any(role == pyatspi.ROLE_TEXT and "second line" in t for role, t in inserted), "the messages' change is heard")


def scene_add(app):
    main = window(app, TITLE)
    add = child(main, pyatspi.ROLE_PUSH_BUTTON, "Add")
    focused = []
    pyatspi.Registry.registerEventListener(
        lambda e: e.detail1 and focused.append((e.source.getRole(), e.source.name)), "object:state-changed:focused")
    pump(0.3)
    check(add.queryAction().doAction(0), "Add is pressed through its action")
    dialog = wait_for(lambda: [t for t in children(app) if t.getRole() == pyatspi.ROLE_DIALOG], 10)
    check(bool(dialog), "the Add dialog is a dialog of the application")
    if not dialog:
        return
    dialog = dialog[0]
    print("\n".join(describe(dialog)))
    wait_for(lambda: focused, 5)
    print("focus events: %r" % focused)
    check(bool(focused) and focused[-1] == (pyatspi.ROLE_TEXT, "File name:"), "the file name's edit is heard taking the focus")
    check({"active", "modal"} <= states(dialog), "the dialog is active and modal")
    check("enabled" not in states(main.getChildAtIndex(4)), "the main window's controls are disabled meanwhile")
    name = [c for c in children(dialog) if c.getRole() == pyatspi.ROLE_TEXT]
    check(bool(name) and name[0].name == "File name:", "the file name edit is named by its label")
    if name:
        check({"editable", "single line", "focused"} <= states(name[0]), "the file name edit is editable and focused")
    lists = [c for c in children(dialog) if c.getRole() == pyatspi.ROLE_LIST]
    check(len(lists) == 2, "two lists: the files and the folders")
    if lists:
        files = [c.name for c in children(lists[0])]
        print("files: %r" % files)
        check(files == ["a.jnl", "b.jnl"], "the file list holds the journals")
    combo = [c for c in children(dialog) if c.getRole() == pyatspi.ROLE_COMBO_BOX]
    check([c.name for c in combo] == ["Files of type:", "Places:"], "the types and the places are combo boxes")
    cancel = child(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel")
    check(cancel is not None and cancel.queryAction().doAction(0), "Cancel is pressed through its action")
    gone = wait_for(lambda: not [t for t in children(app) if t.getRole() == pyatspi.ROLE_DIALOG], 10)
    check(bool(gone), "the dialog goes")


def scene_alert(app):
    main = window(app, TITLE)
    select_first(main)
    post = child(main, pyatspi.ROLE_PUSH_BUTTON, "Post")
    wait_for(lambda: "enabled" in states(post), 10)
    check(post.queryAction().doAction(0), "Post is pressed through its action")
    alert = wait_for(lambda: [t for t in children(app) if t.getRole() == pyatspi.ROLE_ALERT], 10)
    check(bool(alert), "the missing engine's box is an alert")
    if not alert:
        return
    alert = alert[0]
    print("\n".join(describe(alert)))
    check(alert.name == "Quillfen 3.0", "the alert's title")
    check({"active", "modal"} <= states(alert), "the alert is active and modal")
    label = child(alert, pyatspi.ROLE_LABEL)
    check(label is not None and text_of(label) == "Error in calling VURN.EXE", "the alert's text is read through Text")
    ok = child(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
    check(ok is not None and {"is default", "focused"} <= states(ok), "OK is the default button and has the focus")
    if ok:
        check(ok.queryAction().doAction(0), "OK is pressed through its action")
    gone = wait_for(lambda: not [t for t in children(app) if t.getRole() == pyatspi.ROLE_ALERT], 10)
    check(bool(gone), "the alert goes")
    check("active" in states(main), "the main window is active again")


def scene_menu(app):
    main = window(app, TITLE)
    select_first(main)
    post = child(main, pyatspi.ROLE_PUSH_BUTTON, "Post")
    wait_for(lambda: "enabled" in states(post), 10)
    post.queryAction().doAction(0)
    messages = children(main)[3]
    wait_for(lambda: "second line" in text_of(messages), 15)
    check(messages.queryComponent().grabFocus(), "the messages box takes the focus")
    window_id = xdotool("search", "--onlyvisible", "--name", "^" + TITLE + "$").split("\n")[0]
    xdotool("windowfocus", "--sync", window_id)
    xdotool("key", "--window", window_id, "shift+F10")
    menu = wait_for(lambda: [t for t in children(app) if t.getRole() == pyatspi.ROLE_MENU], 10)
    check(bool(menu), "the context menu is a menu of the application")
    if not menu:
        return
    menu = menu[0]
    print("\n".join(describe(menu)))
    items = {c.name: c for c in children(menu) if c.getRole() == pyatspi.ROLE_MENU_ITEM}
    check(sorted(items) == sorted(["Undo", "Cut", "Copy", "Paste", "Delete", "Select All"]), "the menu's items")
    for name in ("Cut", "Paste", "Delete"):
        check(name in items and "enabled" not in states(items[name]), name + " is greyed in a read-only box")
    check("Select All" in items and items["Select All"].queryAction().doAction(0), "Select All is chosen through Action")
    gone = wait_for(lambda: not [t for t in children(app) if t.getRole() == pyatspi.ROLE_MENU], 10)
    check(bool(gone), "the menu goes")
    text = fresh(messages).queryText()
    selected = wait_for(lambda: fresh(messages).queryText().getNSelections() == 1, 5)
    check(bool(selected) and text.getSelection(0) == (0, text.characterCount), "the whole text is selected")


SCENES = {"menu": scene_menu, "tree": scene_tree, "focus": scene_focus, "select": scene_select, "post": scene_post,
          "add": scene_add, "alert": scene_alert}


def main():
    scene, program = sys.argv[1], sys.argv[2]
    log = open(os.environ.get("ZELVANE_TEST_LOG", os.devnull), "w")
    env = dict(os.environ)
    if "ZELVANE_TEST_PROGRAM_PATH" in env:
        env["PATH"] = env["ZELVANE_TEST_PROGRAM_PATH"]
    started = subprocess.Popen([program], stdout=log, stderr=log, env=env)
    try:
        app = wait_for(application, 15)
        check(app is not None, "the program is on the accessibility bus as ZELVANE")
        if app is not None:
            main_window = wait_for(lambda: window(app, TITLE), 10)
            check(main_window is not None, "the main window is there")
            if main_window is not None:
                SCENES[scene](app)
    finally:
        started.kill()
        started.wait(10)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
