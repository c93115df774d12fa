#!/usr/bin/env bash
# The installed program end to end: `cmake --install` of a build tree into a temporary
# prefix, then installed_e2e.py drives the program found there (run_window_e2e.sh gives
# it a private home, an X server, a session bus and the accessibility bus).
# Usage: run_installed_e2e.sh BUILD_DIR LIST_VERSION SHOTS_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
list_version="$2"
shots="$3"

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >"$prefix.install.log" 2>&1 || {
  cat "$prefix.install.log" >&2
  rm -f "$prefix.install.log"
  echo "run_installed_e2e: cmake --install failed" >&2
  exit 1
}
rm -f "$prefix.install.log"
rm -rf "$shots"
mkdir -p "$shots"
E2E_SHOTS="$shots" "$here/run_window_e2e.sh" "$prefix/bin" "$list_version" installed_e2e.py
