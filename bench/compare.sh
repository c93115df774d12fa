#!/usr/bin/env bash
# Times twinbane-scan beside jdupes (the peer) and find on the same trees, and checks
# that every run gave the right result.
#
#   bench/compare.sh [-n RUNS] [-b BIN_DIR] [-t SECONDS] [--peer PROGRAM|none]
#                    [--allow-small] TREE...
#
# For every tree it reads every file once (warm cache), then runs in RUNS rounds
# (default 5), peers and ours alternating:
#   jdupes -r -H -q TREE                 (when installed: bench/setup-bench-deps)
#   twinbane-scan --criteria size,content --no-quick --no-cache TREE   (full content scan)
#   twinbane-scan --criteria size,content --no-cache TREE              (quick content scan)
#   twinbane-scan --criteria size,content --no-quick TREE   (on a filled hash cache of its
#                                         own, in a temporary XDG_CACHE_HOME)
#   find TREE -xdev -type f -printf '%s %T@ %p\n'
#   twinbane-scan --criteria name,time,size TREE
# (twinbane-scan always with -q --no-settings --no-exclusions). It prints the median
# and the spread (min-max) of wall time, user + system CPU time and peak resident
# memory of each, then the ratios of ours to the peers against the goals on a 2-core
# machine: full content scan at most 0.4x jdupes in wall time, 0.6x in CPU time and
# 1x in peak memory; the cached content scan at most 1.5x find; name,time,size at
# most 1.1x find.
#
# Exit status 1, with a message naming the run, when any run exits non-zero, is
# killed or cut off at the time limit (-t, default 600 s), lists a path twice or a
# group of one file, or gives other groups than jdupes (content; without jdupes:
# groups of equal bytes computed here) or than follow from find's listing
# (name,time,size: lower-cased name, packed local time in 2-second steps, size; empty
# files left out). Groups are compared as lists of paths, in any order. Exit 1 too
# when a median run takes under 100 ms: such a tree is too small to time, unless
# --allow-small (then only the results count). A missed goal is shown, not failed.
# Exit status 2 on bad usage or a missing program. Needs python3, find and GNU time.
set -euo pipefail
command -v python3 >/dev/null || { echo "compare.sh: python3 missing" >&2; exit 2; }
exec python3 "$(cd "$(dirname "$0")" && pwd)/tools/compare_runs.py" "$@"
