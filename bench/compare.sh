#!/usr/bin/env bash
# Times twinbane-scan beside jdupes (the peer) and find on the same trees, and checks
# that every run gave the right result.
#
#   bench/compare.sh [-n RUNS] [-b BIN_DIR] [-t SECONDS] [--peer PROGRAM|none]
#                    [--cold] [--busy] [--only KIND[,KIND]] [--allow-small] TREE...
#
# For every tree it reads every file once (warm cache; when only find and name,time,size
# run, it walks the tree without reading the files), then runs in RUNS rounds
# (default 5), peers and ours alternating:
#   jdupes     jdupes -r -H -q TREE           (when installed: bench/setup-bench-deps)
#   full       twinbane-scan --criteria size,content --no-quick --no-cache TREE
#   quick      twinbane-scan --criteria size,content --no-cache TREE
#   cached     twinbane-scan --criteria size,content --no-quick TREE   (on a filled hash
#              cache of its own, in a temporary XDG_CACHE_HOME)
#   find       find TREE -xdev -type f -printf '%s %T@ %p\n'
#   metadata   twinbane-scan --criteria name,time,size TREE
# (twinbane-scan always with -q --no-settings --no-exclusions). It prints the median
# and the spread (min-max) of wall time, user + system CPU time and peak resident
# memory of each, then the ratios of ours to the peers against the goals on a 2-core
# machine: full content scan at most 0.4x jdupes in wall time, 0.6x in CPU time and
# 1x in peak memory; the cached content scan at most 1.5x find; name,time,size at
# most 1.1x find. Last, the peak memory of the name,time,size and the full content
# scan per file of the tree: whole, and beyond the bytes of the files' paths (length
# + 1 each) and the peak of a scan of an empty folder (taken once), against a goal of
# 120 bytes per file.
#
#   --cold   a cold cache: no warm-up read; before every timed run it syncs and writes
#            3 to /proc/sys/vm/drop_caches (root only: otherwise exit 2 at once). The
#            cached scan's cache is filled first, the caches dropped after. Goals:
#            full content scan at most 0.5x jdupes in wall time, name,time,size at
#            most 1.1x find.
#   --busy   a busy machine: one process spins on one core for the whole timed part
#            (killed on the way out, whatever ends the script). Goal: full content
#            scan at most 0.7x jdupes in wall time (also with --cold).
#   --only   times only the programs named (by the words on the left above), e.g.
#            --only find,metadata for a tree where the content scans take long. What
#            runs is checked as always: content groups against groups computed here
#            when jdupes does not run, name,time,size against one untimed listing of
#            find when find does not run.
#
# Exit status 1, with a message naming the run, when any run exits non-zero, is
# killed or cut off at the time limit (-t, default 600 s), lists a path twice or a
# group of one file, or gives other groups than jdupes (content; without jdupes:
# groups of equal bytes computed here) or than follow from find's listing
# (name,time,size: lower-cased name, packed local time in 2-second steps, size; empty
# files left out). Groups are compared as lists of paths, in any order. Exit 1 too
# when a median run takes under 100 ms: such a tree is too small to time, unless
# --allow-small (then only the results count). A missed goal is shown, not failed.
# Exit status 2 on bad usage or a missing program, 130 when interrupted. Needs
# python3, find and GNU time.
set -euo pipefail
command -v python3 >/dev/null || { echo "compare.sh: python3 missing" >&2; exit 2; }
exec python3 "$(cd "$(dirname "$0")" && pwd)/tools/compare_runs.py" "$@"
