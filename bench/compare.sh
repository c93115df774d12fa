#!/usr/bin/env bash
# Compares twinbane-scan with other duplicate finders and with find on the same trees.
#
#   bench/compare.sh [-n RUNS] [-b BIN_DIR] [-t SECONDS] [--skip-slow] TREE...
#
# For every tree: warms the page cache, runs each command RUNS times (default 5) and
# prints the median wall time, the largest peak resident memory and the ratio of
# twinbane-scan to the other program. Then it checks the results:
#   - `twinbane-scan --criteria size,content --no-quick` gives the same duplicate
#     groups as `jdupes -r -H` (as sets of path sets; both skip links and empty files);
#   - `twinbane-scan --criteria name,time,size` gives the groups that follow from
#     `find -xdev -type f -printf '%s %T@ %p\n'` (lower-cased name, packed local time in
#     2-second steps, size; empty files left out).
# Goals on a 2-core machine: content scan at most 0.6x jdupes, name,time,size at most
# 1.5x find, peak memory at most 2x jdupes.
# A run that takes longer than -t SECONDS (default 600) is cut off and shown as such.
# Needs the programs of bench/setup-bench-deps and python3.
set -euo pipefail

runs=5
limit=600
bin_dir=""
skip_slow=0
trees=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    -b) bin_dir="$2"; shift 2 ;;
    -t) limit="$2"; shift 2 ;;
    --skip-slow) skip_slow=1; shift ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) trees+=("$1"); shift ;;
  esac
done
[ ${#trees[@]} -gt 0 ] || { echo "usage: $0 [-n RUNS] [-b BIN_DIR] [-t SECONDS] [--skip-slow] TREE..." >&2; exit 2; }

here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "$bin_dir" ]; then
  # The release build of scripts/run by default; a developer build when only that exists.
  bin_dir="$here/../build/release/bin"
  [ -x "$bin_dir/twinbane-scan" ] || bin_dir="$here/../build/dev/bin"
fi
scan="$bin_dir/twinbane-scan"
[ -x "$scan" ] || { echo "compare.sh: $scan not found; build twinbane-scan first" >&2; exit 2; }
for tool in jdupes rdfind fdupes /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool missing; run bench/setup-bench-deps" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs a command RUNS times; prints "median_seconds peak_kib", or "inf inf" when a
# run was cut off at the time limit (the remaining runs are then skipped).
measure() {
  local name="$1"; shift
  local times=() mems=()
  for ((r = 0; r < runs; r++)); do
    local rc=0
    timeout --signal=KILL "$limit" /usr/bin/time -f '%e %M' -o "$work/time" "$@" \
      >/dev/null 2>"$work/err" || rc=$?
    if [ "$rc" = 137 ] || [ "$rc" = 124 ]; then
      echo "inf inf"
      return
    fi
    read -r t m < <(tail -n 1 "$work/time")
    times+=("$t"); mems+=("$m")
  done
  local median peak
  median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END{print (NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2}')
  peak=$(printf '%s\n' "${mems[@]}" | sort -g | tail -n 1)
  echo "$median $peak"
}

declare -A wall mem
row() {  # name command...
  local name="$1"; shift
  read -r "wall[$name]" "mem[$name]" < <(measure "$name" "$@")
  if [ "${wall[$name]}" = inf ]; then
    printf '  %-28s cut off after %s s\n' "$name" "$limit"
    return
  fi
  printf '  %-28s %8.2f s %9.1f MiB\n' "$name" "${wall[$name]}" "$(awk -v k="${mem[$name]}" 'BEGIN{print k/1024}')"
}

ratio() {  # label a b goal kind
  local a="$1" b="$2" goal="$3" what="$4"
  local value
  value=$(python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print(f'{a/b:.2f}' if 0<b<float('inf') and a<float('inf') else 'inf')" "$a" "$b")
  local verdict=""
  if [ -n "$goal" ]; then
    verdict=$(python3 -c "import sys; print('ok' if sys.argv[1]!='inf' and float(sys.argv[1])<=float(sys.argv[2]) else 'MISSED')" "$value" "$goal")
    verdict="(goal <= $goal: $verdict)"
  fi
  printf '  %-44s %6sx %s\n' "$what" "$value" "$verdict"
}

status=0
for tree in "${trees[@]}"; do
  tree="$(cd "$tree" && pwd)"
  echo "== $tree"
  echo "  files: $(find "$tree" -xdev -type f | wc -l), symbolic links: $(find "$tree" -xdev -type l | wc -l), size: $(du -sxh "$tree" 2>/dev/null | cut -f1)"
  # Warm cache: names, metadata and contents.
  find "$tree" -xdev -type f -print0 | xargs -0 -r cat >/dev/null 2>&1 || true

  row "twinbane content (full)" "$scan" -q --no-settings --no-exclusions --criteria size,content --no-quick "$tree"
  row "twinbane content (quick)" "$scan" -q --no-settings --no-exclusions --criteria size,content "$tree"
  row "jdupes -r -H" jdupes -r -H -q "$tree"
  row "rdfind -dryrun" rdfind -dryrun true -makeresultsfile false "$tree"
  if [ "$skip_slow" = 0 ]; then
    row "fdupes -r -H" fdupes -r -H -q "$tree"
  fi
  row "twinbane name,time,size" "$scan" -q --no-settings --no-exclusions --criteria name,time,size "$tree"
  row "find -printf" find "$tree" -xdev -type f -printf '%s %T@ %p\n'

  ratio "${wall[twinbane content (full)]}" "${wall[jdupes -r -H]}" 0.6 "content (full) / jdupes, wall"
  ratio "${wall[twinbane content (quick)]}" "${wall[jdupes -r -H]}" "" "content (quick) / jdupes, wall"
  ratio "${wall[twinbane content (full)]}" "${wall[rdfind -dryrun]}" "" "content (full) / rdfind, wall"
  if [ "$skip_slow" = 0 ]; then
    ratio "${wall[twinbane content (full)]}" "${wall[fdupes -r -H]}" "" "content (full) / fdupes, wall"
  fi
  ratio "${mem[twinbane content (full)]}" "${mem[jdupes -r -H]}" 2 "content (full) / jdupes, peak memory"
  ratio "${wall[twinbane name,time,size]}" "${wall[find -printf]}" 1.5 "name,time,size / find, wall"
  ratio "${mem[twinbane name,time,size]}" "${mem[find -printf]}" "" "name,time,size / find, peak memory"

  # Same results?
  timeout --signal=KILL "$limit" "$scan" -q --no-settings --no-exclusions --criteria size,content --no-quick "$tree" >"$work/tb-content" || echo "  (full content scan cut off or failed: its groups are incomplete)"
  jdupes -r -H -q "$tree" >"$work/jdupes" 2>/dev/null || true
  "$scan" -q --no-settings --no-exclusions --criteria name,time,size "$tree" >"$work/tb-nts" || true
  find "$tree" -xdev -type f -printf '%s %T@ %p\n' >"$work/find"
  if ! python3 - "$work" <<'EOF'; then status=1; fi
import os, sys, time
work = sys.argv[1]

def groups(path):
    with open(path, 'rb') as f:
        text = f.read()
    result, current = set(), []
    for line in text.split(b'\n'):
        if line:
            current.append(line)
        elif current:
            result.add(frozenset(current)); current = []
    if current:
        result.add(frozenset(current))
    return result

def dos_time(seconds):
    t = time.localtime(int(seconds // 1))
    year = min(max(t.tm_year, 1980), 2107)
    return ((year - 1980) << 25 | t.tm_mon << 21 | t.tm_mday << 16 |
            t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2)

def expected_nts(path):
    keyed = {}
    with open(path, 'rb') as f:
        for line in f.read().split(b'\n'):
            if not line:
                continue
            size, stamp, name = line.split(b' ', 2)
            if int(size) == 0:
                continue
            base = os.fsdecode(name.rsplit(b'/', 1)[-1]).lower()
            keyed.setdefault((base, dos_time(float(stamp)), int(size)), []).append(name)
    return {frozenset(v) for v in keyed.values() if len(v) > 1}

def report(label, ours, theirs):
    only_ours, only_theirs = ours - theirs, theirs - ours
    ok = not only_ours and not only_theirs
    print(f"  {label}: {len(ours)} groups, {sum(map(len, ours))} files: "
          + ("same groups" if ok else f"DIFFERENT ({len(only_ours)} groups only ours, "
                                       f"{len(only_theirs)} only theirs)"))
    for g in list(only_ours)[:3]:
        print("    only ours:  ", sorted(g)[:4])
    for g in list(only_theirs)[:3]:
        print("    only theirs:", sorted(g)[:4])
    return ok

ok = report("content vs jdupes -r -H", groups(f"{work}/tb-content"), groups(f"{work}/jdupes"))
ok = report("name,time,size vs find", groups(f"{work}/tb-nts"), expected_nts(f"{work}/find")) and ok
sys.exit(0 if ok else 1)
EOF
done
exit $status
