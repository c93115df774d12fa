"""A scan from the window end to end, as a user runs it.

Runs inside run_window_e2e.sh (private home, Xvfb, a session bus). The stored settings
name one generated folder and the size and content criteria; the script clicks Scan
through the accessibility tree, waits for the summary box and answers it, closes the
window as a window manager does, and compares the groups the program autosaved with
the groups the command-line scanner finds with the same settings, and with the groups
the folder was made of.
"""
import csv
import io
import json
import os
import random
import subprocess
import sys

import e2e_support
from e2e_support import (PATIENCE_S, close_and_wait, fail, find, finish,
                         start_accessibility_bus, twinbane_app, wait_for, write_registry)

BIN_DIR = sys.argv[1]
PROGRAM = os.path.join(BIN_DIR, "twinbane")
SCANNER = os.path.join(BIN_DIR, "twinbane-scan")
HOME = os.environ["HOME"]
CONFIG_DIR = os.path.join(os.environ["XDG_CONFIG_HOME"], "twinbane")
USER_DIR = os.path.join(os.environ["XDG_DATA_HOME"], "twinbane")
RUNTIME_DIR = os.environ["XDG_RUNTIME_DIR"]
GROUP_HEADER = "----- Duplicate File Group -----"


def make_tree(root):
    """Groups of equal files under other names in other folders, files of a group's
    size with other contents, and files of their own. Returns the expected groups."""
    rng = random.Random(7)
    groups = []
    for number, (size, places) in enumerate([
            (5000, ["a/one.bin", "b/copy of one.bin", "c/d/one.dat"]),
            (100, ["a/two.txt", "e/two.txt"]),
            (70000, ["b/big.iso", "c/big (1).iso", "e/f/g/big.iso", "a/big.bak"])]):
        content = bytes(rng.getrandbits(8) for _ in range(size))
        group = []
        for place in places:
            path = os.path.join(root, place)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
            group.append(path)
        groups.append(sorted(group))
        # The same size, another content: never in a group.
        other = os.path.join(root, "others", "same-size-%d.bin" % number)
        os.makedirs(os.path.dirname(other), exist_ok=True)
        with open(other, "wb") as f:
            f.write(bytes(rng.getrandbits(8) for _ in range(size)))
    for i in range(20):
        path = os.path.join(root, "single", "file%02d.txt" % i)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("only me %d\n" % i)
    return sorted(groups)


def autosaved_groups(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        lines = f.read().split("\r\n")[1:]
    groups, group = [], None
    for row in csv.reader(io.StringIO("\n".join(lines)), delimiter=";"):
        if len(row) < 3:
            continue
        folder, name = row[1], row[2]
        if folder + name == GROUP_HEADER:
            group = []
        elif folder + name == "":
            if group:
                groups.append(sorted(group))
            group = None
        elif group is not None:
            group.append(folder + name)
    return sorted(groups)


def scanner_groups():
    done = subprocess.run([SCANNER, "--user-settings", "--format", "json", "-q"],
                          capture_output=True, text=True, timeout=PATIENCE_S)
    if done.returncode != 0:
        fail("twinbane-scan ended with %d: %s" % (done.returncode, done.stderr))
        return []
    result = json.loads(done.stdout)
    return sorted(sorted(f["path"] for f in g["files"]) for g in result["groups"])


e2e_support.screenshot_on_timeout = os.path.join(HOME, "timeout.png")
tree = os.path.join(HOME, "tree")
expected = make_tree(tree)
write_registry(CONFIG_DIR, {
    # Only the folder: the root file system is checked until the user says otherwise.
    "ScanDrives": {"DriveCount": 1, "Drive0": "/", "CheckedDrive0": 0},
    "FilesAndFolders": {"AllFolders": 0, "AlsoFoldersNamed": 1, "FolderCount": 1,
                        "Folder0": tree, "CheckedFolder0": 1},
    "Options": {"SameName": 0, "SameTime": 0, "SameSize": 1, "SameContent": 1},
    # No tips window and no update check over the network.
    "AdvancedOptions": {"Tip": 0, "AutoCheckForUpdates": 0},
})

bus = start_accessibility_bus()
import pyatspi  # noqa: E402  (only now)

log_out = open(os.path.join(HOME, "twinbane.out"), "w")
program = subprocess.Popen([PROGRAM], stdout=log_out, stderr=subprocess.STDOUT)
try:
    app = wait_for(twinbane_app, "the program on the accessibility bus")
    frame = wait_for(lambda: find(app, "Twinbane", "frame"), "the window named Twinbane")
    wait_for(lambda: os.path.exists(os.path.join(RUNTIME_DIR, "TwinbaneApplication.socket")),
             "the load sequence")
    scan = wait_for(lambda: find(frame, "Scan", "push button"), "the Scan button")
    scan.queryAction().doAction(0)

    def summary_box():
        for window in app:
            if window is None or window.getRoleName() not in ("dialog", "alert"):
                continue
            # A closed box may stay in the tree, hidden, until it is made again.
            if not window.getState().contains(pyatspi.STATE_SHOWING):
                continue
            ok = find(window, "OK", "push button")
            if ok is not None:
                return window, ok
        return None

    box, ok = wait_for(summary_box, "the summary box at the end of the scan", timeout=120)
    ok.queryAction().doAction(0)
    wait_for(lambda: summary_box() is None, "the summary box to close")
    close_and_wait(program)
finally:
    if program.poll() is None:
        program.kill()
        program.wait()
    bus.terminate()
    bus.wait()
    log_out.close()

autosave = os.path.join(USER_DIR, "Autosave.twl")
if not os.path.exists(autosave):
    fail("no %s" % autosave)
else:
    found = autosaved_groups(autosave)
    if found != expected:
        fail("the window's groups %s are not the groups the folder was made of %s" %
             (found, expected))
    from_scanner = scanner_groups()
    if found != from_scanner:
        fail("the window's groups %s differ from twinbane-scan's %s" % (found, from_scanner))

finish(HOME)
print("scan from the window end to end: ok")
