"""The installed program end to end, as a new user meets it.

Runs inside run_window_e2e.sh (private home, Xvfb, a session bus), on the program that
`cmake --install` put into a temporary prefix (run_installed_e2e.sh). A fresh home:
the splash and the tips window come at the first start; the Language menu switches the
window to Russian and back; a scan of a generated folder finds its groups; the viewer
shows a picture and a text file of the list; a checked file is deleted to the trash and
found there; after a close and a second start the list and the settings are back.
Every step leaves a picture in E2E_SHOTS.
"""
import os
import struct
import subprocess
import sys
import time
import zlib

import e2e_support
from e2e_support import (PATIENCE_S, close_and_wait, fail, find, finish, screenshot,
                         start_accessibility_bus, twinbane_app, wait_for, write_registry)

BIN_DIR = sys.argv[1]
PROGRAM = os.path.join(BIN_DIR, "twinbane")
HOME = os.environ["HOME"]
SHOTS = os.environ["E2E_SHOTS"]
CONFIG_DIR = os.path.join(os.environ["XDG_CONFIG_HOME"], "twinbane")
USER_DIR = os.path.join(os.environ["XDG_DATA_HOME"], "twinbane")
TRASH = os.path.join(os.environ["XDG_DATA_HOME"], "Trash")
RUNTIME_DIR = os.environ["XDG_RUNTIME_DIR"]
SPLASH_SIZE = (330, 170)

shot_number = [0]


def shot(what):
    shot_number[0] += 1
    screenshot(os.path.join(SHOTS, "%02d-%s.png" % (shot_number[0], what)))


def png(width, height, colour):
    """A PNG picture of one colour with a darker square in it."""
    rows = b""
    for y in range(height):
        row = b"\x00"
        for x in range(width):
            inside = width // 4 <= x < width // 2 and height // 4 <= y < height // 2
            row += bytes(c // 3 if inside else c for c in colour)
        rows += row

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def make_tree(root):
    """Three groups: a picture, a text, a binary file, each twice; and single files."""
    files = {
        "pictures/sunset.png": png(160, 120, (230, 120, 40)),
        "backup/sunset copy.png": png(160, 120, (230, 120, 40)),
        "notes/readme.txt": b"Twinbane found this text twice.\nThe second line.\n" * 20,
        "backup/readme.txt": b"Twinbane found this text twice.\nThe second line.\n" * 20,
        "data/blob.bin": bytes(range(256)) * 40,
        "backup/blob.bin": bytes(range(256)) * 40,
        "single/other.png": png(80, 60, (20, 160, 90)),
        "single/alone.txt": b"nobody else\n",
    }
    for place, content in files.items():
        path = os.path.join(root, place)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)


def showing(accessible):
    import pyatspi
    return accessible is not None and accessible.getState().contains(pyatspi.STATE_SHOWING)


def showing_dialog(app, with_button, saying=None, listing=None):
    """The first shown dialog of the program holding a button of that name (and a
    label with those words, or an item of that name), with that button."""
    import pyatspi
    for window in app:
        if window is None or window.getRoleName() not in ("dialog", "alert"):
            continue
        if not showing(window):
            continue
        if saying is not None and pyatspi.findDescendant(
                window, lambda a: a is not None and a.getRoleName() == "label" and
                saying in a.name) is None:
            continue
        if listing is not None and pyatspi.findDescendant(
                window, lambda a: a is not None and a.name == listing and
                a.getRoleName() in ("list item", "check box", "table cell")) is None:
            continue
        button = find(window, with_button, "push button")
        if button is not None:
            return window, button
    return None


def language_choice(app):
    """The OK button of the help and tips language box, while it shows."""
    import pyatspi
    for window in app:
        if window is None or window.getRoleName() != "dialog" or not showing(window):
            continue
        if pyatspi.findDescendant(window, lambda a: a is not None and
                                  a.getRoleName() == "combo box") is None:
            continue
        # "OK" in either language (the Russian caption is written in Cyrillic).
        return pyatspi.findDescendant(window, lambda a: a is not None and
                                      a.getRoleName() == "push button")
    return None


def viewer_window(app):
    """The viewer's window while it shows."""
    for window in app:
        if window is not None and window.name == "Viewer" and showing(window):
            return window
    return None


def viewer_status(viewer):
    """The viewer's status line: the label of its status bar."""
    import pyatspi
    bar = pyatspi.findDescendant(viewer, lambda a: a is not None and
                                 a.getRoleName() == "status bar")
    if bar is None:
        return ""
    label = pyatspi.findDescendant(bar, lambda a: a is not None and a.getRoleName() == "label")
    return label.name if label is not None else ""


def viewer_shows_text(viewer, words):
    import pyatspi
    for editor in pyatspi.findAllDescendants(viewer, lambda a: a is not None and
                                             a.getRoleName() == "text" and showing(a)):
        if words in editor.queryText().getText(0, -1):
            return True
    return False


def showing_button(root, name):
    import pyatspi
    return pyatspi.findDescendant(root, lambda a: a is not None and a.name == name and
                                  a.getRoleName() == "push button" and showing(a))


def showing_check_box(root, name):
    import pyatspi
    return pyatspi.findDescendant(root, lambda a: a is not None and a.name == name and
                                  a.getRoleName() == "check box" and showing(a))


def grid_row(grid, path):
    """The row of the list grid that shows the file, by its folder and name cells."""
    table = grid.queryTable()
    folder, name = os.path.dirname(path) + "/", os.path.basename(path)
    for row in range(table.nRows):
        if (table.getAccessibleAt(row, 1).name == folder and
                table.getAccessibleAt(row, 2).name == name):
            return row
    return None


def click(accessible):
    """A left click in the middle of the control, as the mouse does it (XTest)."""
    import pyatspi
    from Xlib import X, display
    from Xlib.ext import xtest
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    d = display.Display()
    try:
        xtest.fake_input(d, X.MotionNotify, x=box.x + box.width // 2, y=box.y + box.height // 2)
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
    finally:
        d.close()
    time.sleep(0.3)  # two clicks in a row must not make a double click


def press(accessible, may_vanish=False):
    """Presses a button or a menu item. An item whose action rebuilds its own menu (the
    Language menu) is gone before the answer comes back: its missing answer is fine,
    what it did is checked next."""
    try:
        accessible.queryAction().doAction(0)
    except Exception:
        if not may_vanish:
            raise


def menu_item(frame, path):
    """Opens the menus of path (captions) one after the other and answers the item."""
    item = frame
    for caption in path:
        item = wait_for(lambda: find(item, caption, "menu item"), "the menu item " + caption)
    return item


def photograph_splash(window_id):
    """Takes the splash's own pixels while it shows (it goes within a second) into the
    pictures; True once it shows something other than black."""
    from Xlib import X, display
    d = display.Display()
    try:
        window = d.create_resource_object("window", window_id)
        for _ in range(200):
            try:
                image = window.get_image(0, 0, SPLASH_SIZE[0], SPLASH_SIZE[1], X.ZPixmap,
                                         0xffffffff)
            except Exception:  # gone already
                return False
            if any(image.data):
                shot_number[0] += 1
                path = os.path.join(SHOTS, "%02d-splash" % shot_number[0])
                with open(path + ".ppm", "wb") as f:
                    f.write(b"P6 %d %d 255\n" % SPLASH_SIZE)
                    data = image.data
                    for i in range(0, len(data), 4):  # BGRX
                        f.write(bytes((data[i + 2], data[i + 1], data[i])))
                subprocess.run(["convert", path + ".ppm", path + ".png"], timeout=PATIENCE_S)
                os.remove(path + ".ppm")
                return True
            time.sleep(0.005)
    finally:
        d.close()
    return False


class SplashWatch:
    """Watches the screen's top-level windows through the X server's events, which are
    queued for the script however briefly a window shows: the splash is seen when a
    window of its size is mapped. Started before the program, so nothing is missed."""

    def __init__(self):
        from Xlib import X, display
        self.display = display.Display()
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()
        self.sizes = {}
        self.mapped = []

    def poll(self):
        from Xlib import X
        while self.display.pending_events():
            event = self.display.next_event()
            if event.type in (X.CreateNotify, X.ConfigureNotify):
                self.sizes[event.window.id] = (event.width, event.height)
            elif event.type == X.MapNotify:
                if self.sizes.get(event.window.id) == SPLASH_SIZE:
                    self.mapped.append(event.window.id)
        return self.mapped

    def close(self):
        self.display.close()


def start_program(log_name, watch_splash=False):
    log_out = open(os.path.join(HOME, log_name), "w")
    watch = SplashWatch() if watch_splash else None
    program = subprocess.Popen([PROGRAM], stdout=log_out, stderr=subprocess.STDOUT)
    splash_seen = False
    if watch is not None:
        # The splash shows while the program loads its settings: a short time. Its
        # picture is taken while it is there (best effort: it may be gone before this
        # script comes to it); that it showed is read from the server's events.
        photographed = False
        try:
            end = time.monotonic() + PATIENCE_S
            while time.monotonic() < end and program.poll() is None:
                mapped = watch.poll()
                if mapped and not photographed:
                    photographed = photograph_splash(mapped[0])
                    if photographed:
                        break
                if os.path.exists(os.path.join(RUNTIME_DIR, "TwinbaneApplication.socket")):
                    # The load is over; the events of the splash are queued by now.
                    watch.display.sync()
                    watch.poll()
                    break
                time.sleep(0.005)
            splash_seen = bool(watch.mapped)
            if splash_seen and not photographed:
                print("note: the splash showed, and was gone before its picture was taken")
        finally:
            watch.close()
    return program, log_out, splash_seen


def wait_loaded(app):
    frame = wait_for(lambda: find(app, "Twinbane", "frame"), "the window named Twinbane")
    wait_for(lambda: os.path.exists(os.path.join(RUNTIME_DIR, "TwinbaneApplication.socket")),
             "the load sequence")
    return frame


def end_program(program, log_out):
    """After a run: a program still there (a failed step) is killed."""
    if program.poll() is None:
        program.kill()
        program.wait()
    log_out.close()


e2e_support.screenshot_on_timeout = os.path.join(SHOTS, "timeout.png")
tree = os.path.join(HOME, "tree")
make_tree(tree)
# Only the generated folder, by size and content; everything else as a new user has it.
write_registry(CONFIG_DIR, {
    "ScanDrives": {"DriveCount": 1, "Drive0": "/", "CheckedDrive0": 0},
    "FilesAndFolders": {"AllFolders": 0, "AlsoFoldersNamed": 1, "FolderCount": 1,
                        "Folder0": tree, "CheckedFolder0": 1},
    "Options": {"SameName": 0, "SameTime": 0, "SameSize": 1, "SameContent": 1},
})

bus = start_accessibility_bus()
import pyatspi  # noqa: E402  (only now)

# Calls answer at once; one whose object went away must not hold the script for long.
pyatspi.setTimeout(5000, 15000)

program, log_out, splash_seen = start_program("twinbane.out", watch_splash=True)
deleted = None
try:
    app = wait_for(twinbane_app, "the program on the accessibility bus")
    frame = wait_loaded(app)

    # The tips window comes at the first start; Close sends it away.
    tip, close = wait_for(lambda: showing_dialog(app, "Close"), "the tips window")
    if tip.name != "Tip of the day":
        fail("the tips window is named %r" % tip.name)
    shot("tips")
    press(close)
    wait_for(lambda: not showing(tip), "the tips window to close")
    shot("main-window")

    # Russian through the Language menu, and back.
    # A new language asks which help and tips to use; its choice is taken as offered.
    press(menu_item(frame, ["Language", "Русский"]), may_vanish=True)
    wait_for(lambda: find(frame, "Поиск", "push button"), "the Russian Scan button")
    languages = wait_for(lambda: language_choice(app), "the help and tips language box")
    shot("russian")
    press(languages, may_vanish=True)
    wait_for(lambda: language_choice(app) is None, "the help and tips language box to close")
    press(menu_item(frame, ["Язык", "English"]), may_vanish=True)
    wait_for(lambda: find(frame, "Scan", "push button"), "the English Scan button")
    press(wait_for(lambda: language_choice(app), "the help and tips language box"),
          may_vanish=True)
    wait_for(lambda: language_choice(app) is None, "the help and tips language box to close")

    # The scan, with its summary box.
    press(find(frame, "Scan", "push button"))
    box, ok = wait_for(lambda: showing_dialog(app, "OK"), "the summary box", timeout=120)
    shot("scan-summary")
    press(ok)
    wait_for(lambda: showing_dialog(app, "OK") is None, "the summary box to close")
    shot("list")

    # The viewer follows the current row: the picture, then the text.
    grid = wait_for(lambda: find(frame, "Duplicate files", "table"), "the list grid")
    picture = os.path.join(tree, "pictures", "sunset.png")
    click(grid.queryTable().getAccessibleAt(grid_row(grid, picture), 2))
    viewer = wait_for(lambda: viewer_window(app), "the viewer")
    wait_for(lambda: viewer_status(viewer).startswith("160x120 :: "),
             "the picture's status in the viewer (%r)" % viewer_status(viewer))
    shot("viewer-picture")
    text = os.path.join(tree, "notes", "readme.txt")
    click(grid.queryTable().getAccessibleAt(grid_row(grid, text), 2))
    wait_for(lambda: viewer_shows_text(viewer, "Twinbane found this text twice"),
             "the text in the viewer")
    shot("viewer-text")

    # The plug-ins shipped with the program are in the plug-in dialogs.
    press(menu_item(frame, ["Window", "Other settings"]))
    customize = wait_for(lambda: showing_button(frame, "Customize..."),
                         "the viewer plug-ins' Customize button")
    press(customize, may_vanish=True)
    dialog, ok = wait_for(lambda: showing_dialog(app, "OK", None, "PDF"),
                          "the viewer plug-in dialog listing PDF")
    shot("viewer-plugins")
    press(ok)
    wait_for(lambda: not showing(dialog), "the viewer plug-in dialog to close")
    press(menu_item(frame, ["Window", "Search settings"]))
    use_plugins = wait_for(lambda: showing_check_box(frame, "Use plug-ins"),
                           "the scan's plug-in option")
    if not use_plugins.getState().contains(pyatspi.STATE_ENABLED):
        fail("the scan's plug-in option is disabled although a comparer is installed")
    press(menu_item(frame, ["Window", "List"]))
    wait_for(lambda: showing(find(frame, "Duplicate files", "table")), "the list page")

    # A file checked by hand goes to the trash with "Delete checked files".
    victim = os.path.join(tree, "backup", "sunset copy.png")
    row = grid_row(grid, victim)
    if row is None:
        raise SystemExit("the list does not show " + victim)
    # A click makes the row current; a click on its check box then checks it.
    click(grid.queryTable().getAccessibleAt(row, 2))
    click(grid.queryTable().getAccessibleAt(row, 0))
    check_cell = grid.queryTable().getAccessibleAt(row, 0)
    wait_for(lambda: check_cell.getState().contains(pyatspi.STATE_CHECKED), "the check mark")
    press(find(frame, "Delete checked files", "push button"), may_vanish=True)
    # Two questions: remove the checked files at all, and this file to the trash.
    for question, words in (("remove-checked", "checked file"), ("to-trash", "to the trash?")):
        box, yes = wait_for(lambda: showing_dialog(app, "Yes", words),
                            "the question " + question)
        shot("question-" + question)
        press(yes, may_vanish=True)
    wait_for(lambda: not os.path.exists(victim), "the checked file to go")
    # The report of what was removed.
    box, ok = wait_for(lambda: showing_dialog(app, "OK"), "the report of the removal")
    shot("deleted")
    press(ok)
    wait_for(lambda: showing_dialog(app, "OK") is None, "the report to close")
    deleted = victim

    close_and_wait(program)
finally:
    end_program(program, log_out)

# The second start finds what the first one left. The splash shows for well under a
# second; it has to show at one of the two starts.
program, log_out, seen_again = start_program("twinbane-2.out", watch_splash=not splash_seen)
try:
    if not splash_seen and not seen_again:
        fail("no splash at either start")
    app = wait_for(twinbane_app, "the program on the accessibility bus (second start)")
    frame = wait_loaded(app)
    # "Show tips at start-up" is still checked: the tips window comes again, with the
    # tip after the first one.
    tip, close = wait_for(lambda: showing_dialog(app, "Close"), "the tips window (second start)")
    press(close)
    wait_for(lambda: not showing(tip), "the tips window to close (second start)")
    # The list of the first run, without the deleted file.
    grid = wait_for(lambda: find(frame, "Duplicate files", "table"), "the list grid")
    kept = os.path.join(tree, "notes", "readme.txt")
    wait_for(lambda: grid_row(grid, kept) is not None, "the autosaved list")
    if grid_row(grid, os.path.join(tree, "backup", "sunset copy.png")) is not None:
        fail("the deleted file is back in the list")
    # The settings of the first run: the criteria as stored.
    for caption, on in (("Same name", False), ("Same size", True), ("Same content", True)):
        box = find(frame, caption, "check box")
        if box is None:
            fail("no check box %r" % caption)
        elif box.getState().contains(pyatspi.STATE_CHECKED) != on:
            fail("%r is not %s after the second start" % (caption, "checked" if on else "clear"))
    shot("second-start")
    close_and_wait(program)
finally:
    end_program(program, log_out)
    bus.terminate()
    bus.wait()

# The deleted file is in the trash, with the trash's record of where it came from.
if deleted is not None:
    trashed = os.path.join(TRASH, "files", os.path.basename(deleted))
    info = os.path.join(TRASH, "info", os.path.basename(deleted) + ".trashinfo")
    if not os.path.exists(trashed):
        fail("the deleted file is not in the trash: %s" % os.listdir(TRASH))
    elif not os.path.exists(info):
        fail("the trash holds no record of the deleted file")
    else:
        with open(info, encoding="utf-8") as f:
            record = f.read()
        if "Path=" not in record or "sunset%20copy.png" not in record:
            fail("the trash record does not name the deleted file: %s" % record)

registry = os.path.join(CONFIG_DIR, "registry.reg")
with open(registry, encoding="utf-8") as f:
    stored = f.read()
if '"TipNumber"=dword:00000001' not in stored:
    fail("the second tip shown is not remembered (TipNumber 1)")

finish(HOME)
print("installed program end to end: ok")
