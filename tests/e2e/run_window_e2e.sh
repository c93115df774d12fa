#!/usr/bin/env bash
# The window end to end: the real program in a private home, on its own X server and
# session bus, driven through the accessibility tree (window_e2e.py).
# Usage: run_window_e2e.sh BIN_DIR LIST_VERSION [SCRIPT]  (default: window_e2e.py)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="$1"
list_version="$2"
script="${3:-window_e2e.py}"

for tool in xvfb-run dbus-launch /usr/libexec/at-spi-bus-launcher; do
  if ! command -v "$tool" >/dev/null; then
    echo "run_window_e2e: $tool is missing (scripts/setup-deps installs it)" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
[ -n "${E2E_KEEP:-}" ] && echo "run_window_e2e: keeping $work" >&2
trap '[ -n "${E2E_KEEP:-}" ] || rm -rf "$work"' EXIT
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export LC_ALL=C.UTF-8
# The update check at start-up asks the product web site: here it asks a port of this
# machine where nothing listens, so no run reaches the network (and the check, failing,
# says nothing).
export TWINBANE_WEB_SITE="http://127.0.0.1:9/"

# The system's Python: that is where python3-pyatspi and python3-xlib are installed.
exec xvfb-run -a -s "-screen 0 1600x1000x24" \
  dbus-launch --exit-with-session /usr/bin/python3 "$here/$script" "$bin_dir" "$list_version"
