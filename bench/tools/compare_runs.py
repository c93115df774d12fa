#!/usr/bin/env python3
"""Times twinbane-scan beside jdupes and find on the same trees and checks every result.

Started through bench/compare.sh; see its header or --help for the options.

Every timed run is a real process whose wall time (nanosecond clock), user + system
CPU time (wait4) and peak resident memory (GNU time) are taken. The programs of one tree
run in rounds, peers and ours alternating (every other round in the opposite order),
so a drifting machine weighs on both sides alike. The figures shown are the median of
the rounds with their spread (min-max).

The benchmark stops with exit status 1 and a message naming the run when a timed
program exits non-zero, is killed (time limit, out of memory, any signal), lists a
path twice or a group of one file, or gives other groups than the reference: jdupes
for the content scans (when jdupes is not installed, groups of equal size and equal
bytes computed here), find for name,time,size; a quick content scan may leave files
out, but each of its groups must lie within one of the reference and every run must
give the same groups. Groups are compared as lists of paths,
in any order between and within groups. A tree whose median run of any program takes
less than 100 ms of wall time is refused (exit 1) unless --allow-small is given: its
ratios would be noise.
"""

import argparse
import collections
import hashlib
import os
import shlex
import shutil
import signal
import stat as st_mod
import statistics
import subprocess
import sys
import tempfile
import threading
import time

kNoPeer = "none"


class BenchFailure(Exception):
    """A run that cannot be counted: the benchmark stops with this message."""


# ---------------------------------------------------------------------------
# Reading and checking groups


def ParseGroups(data):
    """Text output of both scanners: one path per line, an empty line between groups."""
    groups, current = [], []
    for line in data.split(b"\n"):
        if line:
            current.append(line)
        elif current:
            groups.append(current)
            current = []
    if current:
        groups.append(current)
    return groups


def Shown(path):
    return os.fsdecode(path)


def ShapeFaults(groups):
    """Faults of a result on its own: a path listed twice, a group of one file."""
    faults = []
    counts = collections.Counter(p for g in groups for p in g)
    twice = sorted(p for p, n in counts.items() if n > 1)
    if twice:
        faults.append(
            f"{len(twice)} path(s) listed more than once, e.g. "
            + ", ".join(f"{Shown(p)!r} ({counts[p]} times)" for p in twice[:3])
        )
    single = [g for g in groups if len(g) < 2]
    if single:
        faults.append(
            f"{len(single)} group(s) of one file, e.g. " + ", ".join(repr(Shown(g[0])) for g in single[:3])
        )
    return faults


def Canonical(groups):
    return collections.Counter(tuple(sorted(g)) for g in groups)


def Differences(ours, theirs, their_name):
    """Lines telling how two results differ, or nothing when they hold the same groups."""
    a, b = Canonical(ours), Canonical(theirs)
    only_ours, only_theirs = a - b, b - a
    if not only_ours and not only_theirs:
        return []
    lines = [
        f"{sum(only_ours.values())} group(s) only in this run, "
        f"{sum(only_theirs.values())} only in {their_name}"
    ]
    for g in list(only_ours)[:3]:
        lines.append("  only here:   " + ", ".join(repr(Shown(p)) for p in g[:4]))
    for g in list(only_theirs)[:3]:
        lines.append(f"  only {their_name}: " + ", ".join(repr(Shown(p)) for p in g[:4]))
    return lines


# ---------------------------------------------------------------------------
# What the tree holds and the references computed here


def WalkFiles(tree):
    """(path bytes, lstat) of every entry below tree on its own file system, no links followed."""
    root = os.fsencode(tree)
    device = os.lstat(root).st_dev
    stack = [root]
    while stack:
        folder = stack.pop()
        try:
            entries = list(os.scandir(folder))
        except OSError:
            continue
        for entry in entries:
            try:
                st = entry.stat(follow_symlinks=False)
            except OSError:
                continue
            if entry.is_dir(follow_symlinks=False):
                if st.st_dev == device:
                    stack.append(entry.path)
            else:
                yield entry.path, st


def ReadTree(tree, need_content_groups):
    """Reads every file once (so every program meets a warm cache) and counts the tree.

    With need_content_groups, also groups the regular non-empty files by size and
    bytes, the way `jdupes -r -H` does: links skipped, hard links counted as files."""
    files = links = total = 0
    by_size = collections.defaultdict(list)
    for path, st in WalkFiles(tree):
        if st_mod.S_ISLNK(st.st_mode):
            links += 1
            continue
        if not st_mod.S_ISREG(st.st_mode):
            continue
        files += 1
        total += st.st_size
        if st.st_size > 0:
            by_size[st.st_size].append(path)
    groups = []
    for paths in by_size.values():
        hashed = need_content_groups and len(paths) > 1
        by_digest = collections.defaultdict(list)
        for path in paths:
            digest = hashlib.blake2b(digest_size=32)
            try:
                with open(path, "rb") as f:
                    for block in iter(lambda: f.read(1 << 20), b""):
                        if hashed:
                            digest.update(block)
            except OSError:
                continue
            by_digest[digest.digest()].append(path)
        if hashed:
            groups.extend(g for g in by_digest.values() if len(g) > 1)
    return files, links, total, groups


def DosTime(seconds):
    t = time.localtime(int(seconds // 1))
    year = min(max(t.tm_year, 1980), 2107)
    return (year - 1980) << 25 | t.tm_mon << 21 | t.tm_mday << 16 | t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2


def NameTimeSizeGroups(find_output):
    """The groups `--criteria name,time,size` must give, from `find -printf '%s %T@ %p\\n'`:
    lower-cased name, packed local time in 2-second steps, size; empty files left out."""
    keyed = collections.defaultdict(list)
    for line in find_output.split(b"\n"):
        if not line:
            continue
        size, stamp, name = line.split(b" ", 2)
        if int(size) == 0:
            continue
        base = os.fsdecode(name.rsplit(b"/", 1)[-1]).lower()
        keyed[(base, DosTime(float(stamp)), int(size))].append(name)
    return [g for g in keyed.values() if len(g) > 1]


# ---------------------------------------------------------------------------
# Timing one run


class Run:
    def __init__(self, wall_ns, cpu_s, peak_kib, output):
        self.wall_ns = wall_ns
        self.cpu_s = cpu_s
        self.peak_kib = peak_kib
        self.output = output


kGnuTime = "/usr/bin/time"


def TimeRun(command, work, limit_s, env=None):
    """Runs command once; its wall time, CPU time, peak memory and standard output.
    Raises BenchFailure when it exits non-zero or is killed.

    The program is started by GNU time, whose %M is the program's own peak: a process
    this script forked would carry the script's peak into its own through exec. The
    CPU time comes from wait4 on GNU time, which holds the program's once time has
    waited for it; wall time from a nanosecond clock around both."""
    out_path = os.path.join(work, "stdout")
    err_path = os.path.join(work, "stderr")
    mem_path = os.path.join(work, "memory")
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        start = time.perf_counter_ns()
        process = subprocess.Popen([kGnuTime, "-f", "%M", "-o", mem_path] + command, stdout=out, stderr=err,
                                   stdin=subprocess.DEVNULL, start_new_session=True, env=env)
        lock = threading.Lock()
        state = {"done": False, "cut_off": False}

        def CutOff():
            with lock:
                if not state["done"]:
                    state["cut_off"] = True
                    os.killpg(process.pid, signal.SIGKILL)

        timer = threading.Timer(limit_s, CutOff)
        timer.start()
        try:
            # Wait without reaping, so the process group cannot be reused before the
            # timer knows the run has ended.
            os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOWAIT)
            end = time.perf_counter_ns()
            with lock:
                state["done"] = True
            timer.cancel()
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = os.waitstatus_to_exitcode(status)
        except BaseException:
            timer.cancel()
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except OSError:
                pass
            process.wait()
            raise
    with open(err_path, "rb") as f:
        tail = f.read().decode("utf-8", "replace").strip().splitlines()[-5:]
    said = ("; its last words on standard error:\n      " + "\n      ".join(tail)) if tail else ""
    try:
        with open(mem_path) as f:
            memory_lines = f.read().splitlines()
    except OSError:
        memory_lines = []
    # GNU time writes "Command terminated by signal N" before its figures when the
    # program was killed, and exits with 128 + N.
    killer = None
    for line in memory_lines:
        if line.startswith("Command terminated by signal "):
            killer = int(line.rsplit(" ", 1)[1])
    if os.WIFSIGNALED(status) and killer is None:
        killer = os.WTERMSIG(status)
    if state["cut_off"]:
        raise BenchFailure(f"cut off after the time limit of {limit_s:g} s (-t){said}")
    if killer is not None:
        name = signal.Signals(killer).name if killer in signal.valid_signals() else str(killer)
        hint = " (out of memory?)" if killer == signal.SIGKILL else ""
        raise BenchFailure(f"killed by signal {killer} ({name}){hint}{said}")
    code = os.WEXITSTATUS(status)
    if code != 0:
        hint = f" (a program it started was killed by signal {code - 128}?)" if code > 128 else ""
        raise BenchFailure(f"exited with status {code}{hint}{said}")
    if not memory_lines or not memory_lines[-1].strip().isdigit():
        raise BenchFailure(f"{kGnuTime} gave no peak memory{said}")
    with open(out_path, "rb") as f:
        output = f.read()
    return Run(end - start, usage.ru_utime + usage.ru_stime, int(memory_lines[-1]), output)


# ---------------------------------------------------------------------------
# One tree


class Entry:
    """One timed program: its label, command line and how its output is checked."""

    def __init__(self, label, command, kind, ours, env=None):
        self.label = label
        self.command = command
        self.kind = kind  # "content" or "nts": which reference its groups must equal
        self.ours = ours
        self.env = env  # the environment of its runs (None: this one)
        self.runs = []


def Spread(values, show):
    return f"{show(statistics.median(values))} ({show(min(values))}-{show(max(values))})"


def CompareTree(tree, options, scan, peer):
    tree = os.path.realpath(tree)
    if not os.path.isdir(tree):
        raise BenchFailure(f"{tree} is not a folder")
    print(f"== {tree}", flush=True)
    files, links, total, built_in = ReadTree(tree, need_content_groups=peer is None)
    print(f"  files: {files}, symbolic links: {links}, size: {total / 1048576:.1f} MiB")

    ours = [scan, "-q", "--no-settings", "--no-exclusions"]
    find = ["find", tree, "-xdev", "-type", "f", "-printf", "%s %T@ %p\\n"]
    entries = []
    if peer is not None:
        entries.append(Entry("jdupes -r -H", [peer, "-r", "-H", "-q", tree], "content", False))
    # The content scans that race the peer read every file they compare (--no-cache);
    # the cached scan runs on a hash cache of its own, filled by one untimed run
    # before the rounds, and must give the same groups without reading the files.
    cache_home = tempfile.mkdtemp(prefix="twinbane-compare-cache-")
    cached_env = dict(os.environ, XDG_CACHE_HOME=cache_home)
    cached_command = ours + ["--criteria", "size,content", "--no-quick", tree]
    entries += [
        Entry("twinbane content (full)",
              ours + ["--criteria", "size,content", "--no-quick", "--no-cache", tree], "content", True),
        # The quick scan compares each file with the first of its run only, so it may
        # leave out files the full scan groups; it must never group unequal files.
        Entry("twinbane content (quick)", ours + ["--criteria", "size,content", "--no-cache", tree], "quick",
              True),
        Entry("twinbane content (cached)", cached_command, "content", True, cached_env),
        Entry("find -printf", find, "find", False),
        Entry("twinbane name,time,size", ours + ["--criteria", "name,time,size", tree], "nts", True),
    ]
    if peer is None:
        print("  jdupes not installed (bench/setup-bench-deps): no peer timed; content groups are\n"
              "  checked against groups of equal size and bytes computed here")

    references = {}
    if peer is None:
        references["content"] = (built_in, "the groups computed here")
    first_output = {}
    with tempfile.TemporaryDirectory(prefix="twinbane-compare-") as work:
        filled = False
        for round_index in range(options.runs):
            order = entries if round_index % 2 == 0 else list(reversed(entries))
            for entry in order:
                where = f"{tree}: run {round_index + 1} of {options.runs} of '{entry.label}'"
                try:
                    if entry.env is cached_env and not filled:
                        # Fills the cache; untimed and unchecked (its groups are those
                        # of a full scan, checked by that entry).
                        TimeRun(entry.command, work, options.time_limit, entry.env)
                        filled = True
                    run = TimeRun(entry.command, work, options.time_limit, entry.env)
                except BenchFailure as failure:
                    shutil.rmtree(cache_home, ignore_errors=True)
                    raise BenchFailure(f"{where}: {failure}\n    command: {shlex.join(entry.command)}")
                CheckRun(entry, run, round_index, references, first_output, where)
                entry.runs.append(run)

    shutil.rmtree(cache_home, ignore_errors=True)
    for entry in entries:
        walls = [r.wall_ns / 1e9 for r in entry.runs]
        cpus = [r.cpu_s for r in entry.runs]
        peaks = [r.peak_kib / 1024 for r in entry.runs]
        print(f"  {entry.label:<26} wall {Spread(walls, lambda v: f'{v:.3f}')} s"
              f"  cpu {Spread(cpus, lambda v: f'{v:.3f}')} s"
              f"  peak {Spread(peaks, lambda v: f'{v:.1f}')} MiB")
    for name, (groups, _) in sorted(references.items()):
        what = "content" if name == "content" else "name,time,size"
        print(f"  {what}: every run gave the same {len(groups)} groups of "
              f"{sum(map(len, groups))} files as {references[name][1]}")
        if not groups:
            print(f"  (no {what} duplicates in this tree: its {what} runs prove little)")

    too_fast = [e for e in entries if statistics.median(r.wall_ns for r in e.runs) < options.min_ms * 1e6]
    if too_fast and not options.allow_small:
        names = ", ".join(f"'{e.label}' {statistics.median(r.wall_ns for r in e.runs) / 1e6:.1f} ms"
                          for e in too_fast)
        raise BenchFailure(f"{tree} is too small to time: the median run of {names} is under "
                           f"{options.min_ms:g} ms of wall time; give a larger tree (or --allow-small "
                           "to check the results only)")
    if too_fast:
        print(f"  (--allow-small: runs under {options.min_ms:g} ms, the ratios below are noise)")

    by_label = {e.label: e for e in entries}

    def Ratio(a, b, what, measure, goal=None):
        if a not in by_label or b not in by_label:
            return
        ours_value = statistics.median(measure(r) for r in by_label[a].runs)
        their_value = statistics.median(measure(r) for r in by_label[b].runs)
        value = ours_value / their_value if their_value > 0 else float("inf")
        verdict = ""
        if goal is not None:
            verdict = f"(goal <= {goal}: {'ok' if value <= goal else 'MISSED'})"
        print(f"  {a + ' / ' + b + ', ' + what:<56} {value:6.2f}x {verdict}")

    wall, cpu, peak = (lambda r: r.wall_ns), (lambda r: r.cpu_s), (lambda r: r.peak_kib)
    # The goals on a warm cache and an idle machine.
    Ratio("twinbane content (full)", "jdupes -r -H", "wall", wall, 0.4)
    Ratio("twinbane content (full)", "jdupes -r -H", "cpu", cpu, 0.6)
    Ratio("twinbane content (full)", "jdupes -r -H", "peak memory", peak, 1.0)
    Ratio("twinbane content (quick)", "jdupes -r -H", "wall", wall)
    Ratio("twinbane content (cached)", "find -printf", "wall", wall, 1.5)
    Ratio("twinbane content (cached)", "jdupes -r -H", "wall", wall)
    Ratio("twinbane name,time,size", "find -printf", "wall", wall, 1.1)
    Ratio("twinbane name,time,size", "find -printf", "peak memory", peak)


def CheckRun(entry, run, round_index, references, first_output, where):
    """Stops the benchmark when this run's result is not the one it must be."""
    if entry.kind == "find":
        if round_index == 0:
            first_output[entry.label] = run.output
            references["nts"] = (NameTimeSizeGroups(run.output), "find")
        elif run.output != first_output[entry.label]:
            raise BenchFailure(f"{where}: printed other lines than its first run (is the tree changing?)")
        run.output = None
        return
    groups = ParseGroups(run.output)
    run.output = None
    faults = ShapeFaults(groups)
    if faults:
        raise BenchFailure(f"{where}: " + "; ".join(faults))
    if not entry.ours and round_index == 0:
        references[entry.kind] = (groups, entry.label)
        return
    if entry.kind == "quick":
        reference, name = references["content"]
        home = {p: i for i, g in enumerate(reference) for p in g}
        mixed = [g for g in groups if len({home.get(p) for p in g}) != 1 or home.get(g[0]) is None]
        if mixed:
            raise BenchFailure(f"{where}: {len(mixed)} group(s) not within one group of {name}, e.g. "
                               + ", ".join(repr(Shown(p)) for p in mixed[0][:4]))
        if round_index == 0 or entry.label not in first_output:
            first_output[entry.label] = groups
        elif Differences(groups, first_output[entry.label], "its first run"):
            raise BenchFailure(f"{where}: other groups than its first run: "
                               + "\n    ".join(Differences(groups, first_output[entry.label], "its first run")))
        return
    reference, name = references[entry.kind]
    diff = Differences(groups, reference, name)
    if diff:
        raise BenchFailure(f"{where}: other groups than {name}: " + "\n    ".join(diff))


def DefaultBinDir():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.normpath(os.path.join(here, "..", ".."))
    for preset in ("release", "dev", "ci"):
        folder = os.path.join(top, "build", preset, "bin")
        if os.access(os.path.join(folder, "twinbane-scan"), os.X_OK):
            return folder
    return os.path.join(top, "build", "release", "bin")


def Main():
    parser = argparse.ArgumentParser(
        prog="compare.sh",
        description=__doc__.split("\n\n", 2)[2],
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    parser.add_argument("-n", dest="runs", type=int, default=5, help="rounds per tree (default 5)")
    parser.add_argument("-b", dest="bin_dir", help="folder of twinbane-scan (default: build/release/bin, "
                        "else build/dev/bin, else build/ci/bin)")
    parser.add_argument("-t", dest="time_limit", type=float, default=600,
                        help="seconds one run may take before it is cut off, which fails the "
                        "benchmark (default 600)")
    parser.add_argument("--peer", default="jdupes",
                        help="the jdupes program (default: jdupes from PATH; 'none': time no peer "
                        "and check the content groups against groups computed here)")
    parser.add_argument("--allow-small", action="store_true",
                        help="accept trees whose runs are too short to time (checks results only)")
    parser.add_argument("--min-ms", type=float, default=100, help=argparse.SUPPRESS)
    parser.add_argument("trees", nargs="+", metavar="TREE")
    options = parser.parse_args()
    if options.runs < 1:
        parser.error("-n needs at least 1 run")
    if options.time_limit <= 0:
        parser.error("-t needs a positive number of seconds")

    scan = os.path.join(options.bin_dir or DefaultBinDir(), "twinbane-scan")
    if not os.access(scan, os.X_OK):
        print(f"compare.sh: {scan} not found; build twinbane-scan first", file=sys.stderr)
        return 2
    if shutil.which("find") is None:
        print("compare.sh: find missing", file=sys.stderr)
        return 2
    if not os.access(kGnuTime, os.X_OK):
        print(f"compare.sh: {kGnuTime} missing; run bench/setup-bench-deps", file=sys.stderr)
        return 2
    peer = None
    if options.peer != kNoPeer:
        peer = shutil.which(options.peer)
        if peer is None and options.peer != "jdupes":
            print(f"compare.sh: {options.peer} not found", file=sys.stderr)
            return 2

    for tree in options.trees:
        try:
            CompareTree(tree, options, scan, peer)
        except BenchFailure as failure:
            print(f"compare.sh: FAILED: {failure}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(Main())
