"""What the end-to-end scripts share: waiting, the accessibility bus, finding the
program's window and controls by accessible name, and closing a window as a window
manager does.

Import it only inside run_window_e2e.sh (a private home, Xvfb, a session bus).
"""
import os
import subprocess
import sys
import time

PATIENCE_S = 30
# ctest reports this exit code as skipped.
EXIT_SKIPPED = 77

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


# Where a failed wait leaves a picture of the screen (set by the script).
screenshot_on_timeout = None


def screenshot(path):
    """A picture of the whole virtual screen (imagemagick's import), when it can."""
    try:
        subprocess.run(["import", "-window", "root", path], timeout=PATIENCE_S,
                       capture_output=True)
    except (OSError, subprocess.SubprocessError):
        pass


def wait_for(predicate, what, timeout=PATIENCE_S):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    if screenshot_on_timeout:
        screenshot(screenshot_on_timeout)
    raise SystemExit("timed out waiting for " + what)


def start_accessibility_bus():
    """Starts the accessibility bus; pyatspi may be imported once this returns."""
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    wait_for(lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0,
        "the accessibility bus")
    return bus


def twinbane_app():
    import pyatspi
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "twinbane":
            return app
    return None


def find(root, name, role=None):
    import pyatspi
    return pyatspi.findDescendant(
        root, lambda a: a is not None and a.name == name and
        (role is None or a.getRoleName() == role))


def x_windows_named(name):
    from Xlib import display
    d = display.Display()
    found = []

    def walk(window):
        try:
            if window.get_wm_name() == name:
                found.append(window.id)
            for child in window.query_tree().children:
                walk(child)
        except Exception:  # a window that went away meanwhile
            pass

    walk(d.screen().root)
    d.close()
    return found


def close_like_a_window_manager(window_id):
    from Xlib import X, display, protocol
    d = display.Display()
    window = d.create_resource_object("window", window_id)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    if delete not in (window.get_wm_protocols() or []):
        fail("the window does not take WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    d.flush()
    d.close()


def close_program_windows(title="Twinbane"):
    windows = x_windows_named(title)
    if not windows:
        raise SystemExit("no X window named " + title)
    for window_id in windows:
        close_like_a_window_manager(window_id)


def close_and_wait(program, title="Twinbane"):
    """Closes the program's windows as a window manager does and waits for it to end
    with exit code 0. A close asked for while the list still finishes an operation is
    refused (the window stays, as it does for a user's click), so it is asked again
    every two seconds until the program ends or PATIENCE_S has gone by."""
    close_program_windows(title)
    deadline = time.monotonic() + PATIENCE_S
    while True:
        try:
            code = program.wait(timeout=2)
            break
        except subprocess.TimeoutExpired:
            if time.monotonic() >= deadline:
                fail("the program did not end within %d s of being closed" % PATIENCE_S)
                return
        # Once the close is taken the windows go while the program saves and ends.
        for window_id in x_windows_named(title):
            close_like_a_window_manager(window_id)
    if code != 0:
        fail("the program ended with %d" % code)


def write_registry(config_dir, sections):
    """Writes registry.reg with sections {key below Settings: {name: int or str}}."""
    os.makedirs(config_dir, exist_ok=True)
    text = "REGEDIT4\r\n"
    for key, values in sections.items():
        text += "\r\n[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\%s]\r\n" % key
        for name, value in values.items():
            if isinstance(value, bool) or isinstance(value, int):
                text += '"%s"=dword:%08x\r\n' % (name, int(value))
            else:
                escaped = value.replace("\\", "\\\\").replace('"', '\\"')
                text += '"%s"="%s"\r\n' % (name, escaped)
    with open(os.path.join(config_dir, "registry.reg"), "w", newline="") as f:
        f.write(text)


def finish(home):
    """Ends the script: the program's output and exit code 1 when something failed."""
    if failures:
        with open(os.path.join(home, "twinbane.out")) as f:
            sys.stderr.write(f.read())
        sys.exit(1)
