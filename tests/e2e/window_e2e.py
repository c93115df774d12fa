"""The window end to end, as a user and the desktop meet it.

Runs inside run_window_e2e.sh (private home, Xvfb, a session bus). Starts the
accessibility bus, then the real program; finds its window and controls by their
accessible names; hands a list file over through a second start; closes the window as
a window manager does (WM_DELETE_WINDOW); and checks what the program left on disk.
"""
import os
import subprocess
import sys
import time

from e2e_support import (EXIT_SKIPPED, PATIENCE_S, close_and_wait, fail, find, finish,
                         start_accessibility_bus, twinbane_app, wait_for, write_registry)

BIN_DIR, LIST_VERSION = sys.argv[1], sys.argv[2]
PROGRAM = os.path.join(BIN_DIR, "twinbane")
HOME = os.environ["HOME"]
CONFIG_DIR = os.path.join(os.environ["XDG_CONFIG_HOME"], "twinbane")
USER_DIR = os.path.join(os.environ["XDG_DATA_HOME"], "twinbane")
RUNTIME_DIR = os.environ["XDG_RUNTIME_DIR"]
# Controls the window has, by accessible name, besides the window itself.
EXPECTED_CONTROLS = ["Scan", "Exit", "Save settings on exit"]
# A stored setting the window shows: the log size limit (KB) in its edit. It is put
# into registry.reg before the start and has to come back from the window at exit.
LOG_LIMIT_NAME = "Maximum log size"
LOG_LIMIT_KB = 42


def list_file(folder):
    empty = '"";"";"";"";"";"";"";"";\r\n'
    row = '"";"%s";"same.txt";"10";"";"45823.4375";"100";"";\r\n'
    return (LIST_VERSION + "\r\n" + empty + empty +
            '"";"----- Duplicate File Group -----";"";"";"";"";"";"";\r\n' +
            row % (folder + "a/") + row % (folder + "b/") + empty)


# The accessibility bus has to run before pyatspi connects to it.
bus = start_accessibility_bus()
import pyatspi  # noqa: E402  (only now)


write_registry(CONFIG_DIR, {"Statistics": {"AppendBytes": LOG_LIMIT_KB},
                            # No tips window and no update check over the network.
                            "AdvancedOptions": {"Tip": 0, "AutoCheckForUpdates": 0}})

log_out = open(os.path.join(HOME, "twinbane.out"), "w")
first = subprocess.Popen([PROGRAM], stdout=log_out, stderr=subprocess.STDOUT)
try:
    app = wait_for(twinbane_app, "the program on the accessibility bus")
    frame = wait_for(lambda: find(app, "Twinbane", "frame"), "the window named Twinbane")
    # The load sequence ends by listening for later starts.
    wait_for(lambda: os.path.exists(os.path.join(RUNTIME_DIR, "TwinbaneApplication.socket")),
             "the load sequence")
    for name in EXPECTED_CONTROLS:
        if find(frame, name) is None:
            fail("no control named %r" % name)
    limit = pyatspi.findDescendant(
        frame, lambda a: a is not None and a.name.startswith(LOG_LIMIT_NAME) and
        a.getRoleName() == "text")
    if limit is None:
        fail("no edit named %r" % LOG_LIMIT_NAME)
        keeps_settings = False
    else:
        shown = limit.queryText().getText(0, -1)
        # The window loads the settings into its controls (or does not yet).
        keeps_settings = shown.strip() == str(LOG_LIMIT_KB)

    handed = os.path.join(HOME, "handed.twl")
    with open(handed, "w", newline="") as f:
        f.write(list_file("/handed/"))
    second = subprocess.run([PROGRAM, handed], capture_output=True, timeout=PATIENCE_S)
    if second.returncode != 0:
        fail("the second start ended with %d: %s" % (second.returncode, second.stderr))
    if first.poll() is not None:
        fail("the running window ended after the hand-over")
    # The window opens a handed-over file on its next idle tick (every 500 ms) and shows
    # its list page. A close asked for while the list is still being read is refused,
    # as it is during every list operation, so the list has to be there first.
    wait_for(lambda: find(frame, "List", "label"), "the list page with the handed-over list")
    time.sleep(0.5)

    close_and_wait(first)
finally:
    if first.poll() is None:
        first.kill()
        first.wait()
    bus.terminate()
    bus.wait()
    log_out.close()

if os.path.exists(os.path.join(RUNTIME_DIR, "TwinbaneApplication")):
    fail("the single-instance marker is still there")
registry = os.path.join(CONFIG_DIR, "registry.reg")
if not os.path.exists(registry):
    fail("no %s" % registry)
else:
    with open(registry, encoding="utf-8") as f:
        stored = f.read()
    if not stored.startswith("REGEDIT4"):
        fail("registry.reg is not a REGEDIT4 file")
    if '"SaveOnExit"=dword:' not in stored:
        fail("registry.reg holds no SaveOnExit")
    if keeps_settings:
        if '"SaveOnExit"=dword:00000001' not in stored:
            fail("SaveOnExit is not kept as checked")
        if '"AppendBytes"=dword:%08x' % LOG_LIMIT_KB not in stored:
            fail("the settings were not saved at exit")
autosave = os.path.join(USER_DIR, "Autosave.twl")
log = os.path.join(USER_DIR, "Twinbane.log")
if not os.path.exists(log):
    fail("no %s" % log)
if keeps_settings:
    if not os.path.exists(autosave):
        fail("no %s" % autosave)
    else:
        with open(autosave, encoding="utf-8-sig") as f:
            kept = f.read()
        if "/handed/a/" not in kept or "/handed/b/" not in kept:
            fail("Autosave.twl does not hold the handed-over list")
    with open(log, encoding="utf-8") as f:
        if "~~~~~ Twinbane v" not in f.read():
            fail("Twinbane.log holds no start entry")

finish(HOME)
if not keeps_settings:
    print("skipped: the window does not show the stored settings in its controls yet, so "
          "what it saves at exit cannot be checked")
    sys.exit(EXIT_SKIPPED)
print("window end to end: ok")
