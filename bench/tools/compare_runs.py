#!/usr/bin/env python3
"""Times twinbane-scan beside jdupes and find on the same trees and checks every result.

Started through bench/compare.sh; see its header or --help for the options.

Every timed run is a real process whose wall time (nanosecond clock), user + system
CPU time (wait4) and peak resident memory (GNU time) are taken. The programs of one tree
run in rounds, peers and ours alternating (every other round in the opposite order),
so a drifting machine weighs on both sides alike. The figures shown are the median of
the rounds with their spread (min-max), the ratios of ours to the peers against the
goals of the run's conditions, and the peak memory of the scans per file of the tree.

Every file is read once before the rounds, so every program meets a warm cache (only
walked when no program timed reads the files' bytes); with --cold nothing is read
ahead and the caches are dropped before every timed run (root only). With --busy one
process keeps a core busy for the whole timed part. --only times some of the
programs; the results of what runs are checked all the same.

The benchmark stops with exit status 1 and a message naming the run when a timed
program exits non-zero, is killed (time limit, out of memory, any signal), lists a
path twice or a group of one file, or gives other groups than the reference: jdupes
for the content scans (when jdupes is not installed or not timed, groups of equal size
and equal bytes computed here), find for name,time,size (when find is not timed, one
untimed listing of it); a quick content scan may leave files out, but each of its
groups must lie within one of the reference and every run must give the same groups.
Groups are compared as lists of paths, in any order between and within groups. A tree
whose median run of any program takes less than 100 ms of wall time is refused (exit
1) unless --allow-small is given: its ratios would be noise.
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


def ReadTree(tree, need_content_groups, warm_up):
    """Counts the tree: files, symbolic links, bytes, bytes of the files' paths (each
    path's length + 1, as a program holding them as C strings would) and, with
    need_content_groups, the groups of regular non-empty files of equal size and bytes,
    the way `jdupes -r -H` gives them: links skipped, hard links counted as files.

    With warm_up, reads every file once so that every program meets a warm cache;
    without it, reads only what the groups need."""
    files = links = total = path_bytes = 0
    by_size = collections.defaultdict(list)
    for path, st in WalkFiles(tree):
        if st_mod.S_ISLNK(st.st_mode):
            links += 1
            continue
        if not st_mod.S_ISREG(st.st_mode):
            continue
        files += 1
        total += st.st_size
        path_bytes += len(path) + 1
        if st.st_size > 0 and (need_content_groups or warm_up):
            by_size[st.st_size].append(path)
    groups = []
    for paths in by_size.values():
        hashed = need_content_groups and len(paths) > 1
        if not hashed and not warm_up:
            continue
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
    return files, links, total, path_bytes, groups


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
# The conditions of the timed runs: a cold cache, a busy machine


kDropCaches = "/proc/sys/vm/drop_caches"


def DropCaches():
    """Writes dirty pages back and drops the page cache, dentries and inodes, so the next
    program reads the tree from the disk. Raises OSError where that is not allowed."""
    os.sync()
    with open(kDropCaches, "w") as f:
        f.write("3\n")


# The busy loop: pure computing on one core, checking now and then that the script
# that started it still runs, so it cannot outlive a script that was killed outright.
kSpinLoop = """
import os, sys
parent = os.getppid()
sys.stdout.write("spinning\\n")
sys.stdout.flush()
while os.getppid() == parent:
    for _ in range(200000):
        pass
"""


class Spinner:
    """Keeps one core busy while it is entered: one process running a busy loop, killed
    on leaving, whatever ends the block (a failed run, Ctrl-C, SIGTERM)."""

    def __init__(self, wanted):
        self.wanted = wanted
        self.process = None

    def __enter__(self):
        if not self.wanted:
            return self
        self.process = subprocess.Popen([sys.executable, "-c", kSpinLoop], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, start_new_session=True)
        try:
            # Timing starts only once the loop runs.
            started = self.process.stdout.readline() == b"spinning\n"
        except BaseException:
            self.Stop()
            raise
        if not started:
            self.Stop()
            raise BenchFailure("the busy loop (--busy) did not start")
        return self

    def __exit__(self, *_):
        self.Stop()

    def Stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.process = None


def Conditions(options, explained=True):
    """"warm cache" or "cold cache", and "busy machine" with --busy."""
    said = ["cold cache" if options.cold else "warm cache"]
    if options.cold and explained:
        said[0] += " (caches dropped before every timed run)"
    if options.busy:
        said.append("busy machine" + (" (one core kept busy by a loop)" if explained else ""))
    return ", ".join(said)


def Goals(options):
    """The goals that hold under the conditions of this run: (ours, peer, measure) -> the
    highest ratio of ours to the peer that still meets it. On a busy machine the full
    content scan's wall-time goal is the busy one, cold cache or not."""
    if not options.cold and not options.busy:
        return {("full", "jdupes", "wall"): 0.4, ("full", "jdupes", "cpu"): 0.6,
                ("full", "jdupes", "peak memory"): 1.0, ("cached", "find", "wall"): 1.5,
                ("metadata", "find", "wall"): 1.1}
    goals = {}
    if options.cold:
        goals[("full", "jdupes", "wall")] = 0.5
        goals[("metadata", "find", "wall")] = 1.1
    if options.busy:
        goals[("full", "jdupes", "wall")] = 0.7
    return goals


# ---------------------------------------------------------------------------
# One tree


class Entry:
    """One timed program: its label, command line and how its output is checked."""

    def __init__(self, key, label, command, kind, ours, env=None):
        self.key = key  # its name for --only
        self.label = label
        self.command = command
        self.kind = kind  # "content" or "nts": which reference its groups must equal
        self.ours = ours
        self.env = env  # the environment of its runs (None: this one)
        self.runs = []


# The programs --only may name, in the order they run.
kKinds = ("jdupes", "full", "quick", "cached", "find", "metadata")

# Memory a scan may take per file beyond the file's path and what it takes for no file.
kBytesPerFileGoal = 120


def Spread(values, show):
    return f"{show(statistics.median(values))} ({show(min(values))}-{show(max(values))})"


def EmptyScanPeak(options, command_of):
    """Peak memory (KiB) of a name,time,size scan of an empty folder: what the program
    takes before it holds a single file. Measured once per run of this script."""
    if options.empty_peak_kib is None:
        with tempfile.TemporaryDirectory(prefix="twinbane-compare-empty-") as work:
            empty = os.path.join(work, "empty")
            os.mkdir(empty)
            command = command_of(empty)
            try:
                run = TimeRun(command, work, options.time_limit)
            except BenchFailure as failure:
                raise BenchFailure(f"the scan of an empty folder: {failure}\n    command: {shlex.join(command)}")
            if run.output.strip():
                raise BenchFailure(f"the scan of an empty folder listed files\n    command: {shlex.join(command)}")
        options.empty_peak_kib = run.peak_kib
    return options.empty_peak_kib


def CompareTree(tree, options, scan, peer):
    tree = os.path.realpath(tree)
    if not os.path.isdir(tree):
        raise BenchFailure(f"{tree} is not a folder")
    print(f"== {tree}", flush=True)
    only = set(options.only or kKinds)
    peer_timed = peer is not None and "jdupes" in only
    need_content = not peer_timed and bool(only & {"full", "quick", "cached"})
    # The walk alone warms what find and name,time,size use; the files' bytes are read
    # ahead only for programs that read them.
    reads_bytes = bool(only & {"jdupes", "full", "quick", "cached"})
    files, links, total, path_bytes, built_in = ReadTree(tree, need_content_groups=need_content,
                                                         warm_up=reads_bytes and not options.cold)
    print(f"  files: {files}, symbolic links: {links}, size: {total / 1048576:.1f} MiB")
    print(f"  conditions: {Conditions(options)}")

    ours = [scan, "-q", "--no-settings", "--no-exclusions"]
    find = ["find", tree, "-xdev", "-type", "f", "-printf", "%s %T@ %p\\n"]
    entries = []
    if peer is not None:
        entries.append(Entry("jdupes", "jdupes -r -H", [peer, "-r", "-H", "-q", tree], "content", False))
    # The content scans that race the peer read every file they compare (--no-cache);
    # the cached scan runs on a hash cache of its own, filled by one untimed run
    # before the rounds, and must give the same groups without reading the files.
    cache_home = tempfile.mkdtemp(prefix="twinbane-compare-cache-")
    cached_env = dict(os.environ, XDG_CACHE_HOME=cache_home)
    cached_command = ours + ["--criteria", "size,content", "--no-quick", tree]
    entries += [
        Entry("full", "twinbane content (full)",
              ours + ["--criteria", "size,content", "--no-quick", "--no-cache", tree], "content", True),
        # The quick scan compares each file with the first of its run only, so it may
        # leave out files the full scan groups; it must never group unequal files.
        Entry("quick", "twinbane content (quick)", ours + ["--criteria", "size,content", "--no-cache", tree],
              "quick", True),
        Entry("cached", "twinbane content (cached)", cached_command, "content", True, cached_env),
        Entry("find", "find -printf", find, "find", False),
        Entry("metadata", "twinbane name,time,size", ours + ["--criteria", "name,time,size", tree], "nts", True),
    ]
    entries = [e for e in entries if e.key in only]
    if peer is None and need_content:
        print("  jdupes not installed (bench/setup-bench-deps): no peer timed; content groups are\n"
              "  checked against groups of equal size and bytes computed here")
    elif need_content:
        print("  jdupes not timed (--only): content groups are checked against groups of equal\n"
              "  size and bytes computed here")

    references = {}
    if need_content:
        references["content"] = (built_in, "the groups computed here")
    first_output = {}
    try:
        with tempfile.TemporaryDirectory(prefix="twinbane-compare-") as work:
            if "metadata" in only and "find" not in only:
                # The name,time,size groups follow from find's listing, taken once, untimed.
                try:
                    listing = TimeRun(find, work, options.time_limit).output
                except BenchFailure as failure:
                    raise BenchFailure(f"{tree}: the listing of find for the name,time,size groups: "
                                       f"{failure}\n    command: {shlex.join(find)}")
                references["nts"] = (NameTimeSizeGroups(listing), "find")
            filled = False
            with Spinner(options.busy):
                for round_index in range(options.runs):
                    order = entries if round_index % 2 == 0 else list(reversed(entries))
                    for entry in order:
                        where = f"{tree}: run {round_index + 1} of {options.runs} of '{entry.label}'"
                        try:
                            if entry.env is cached_env and not filled:
                                # Fills the cache; untimed and unchecked (its groups are
                                # those of a full scan, checked by that entry). On a cold
                                # run the caches are dropped after it.
                                TimeRun(entry.command, work, options.time_limit, entry.env)
                                filled = True
                            if options.cold:
                                try:
                                    DropCaches()
                                except OSError as error:
                                    raise BenchFailure(f"could not drop the caches before it: {error}")
                            run = TimeRun(entry.command, work, options.time_limit, entry.env)
                        except BenchFailure as failure:
                            raise BenchFailure(f"{where}: {failure}\n    command: {shlex.join(entry.command)}")
                        CheckRun(entry, run, round_index, references, first_output, where)
                        entry.runs.append(run)
    finally:
        shutil.rmtree(cache_home, ignore_errors=True)

    for entry in entries:
        walls = [r.wall_ns / 1e9 for r in entry.runs]
        cpus = [r.cpu_s for r in entry.runs]
        peaks = [r.peak_kib / 1024 for r in entry.runs]
        print(f"  {entry.label:<26} wall {Spread(walls, lambda v: f'{v:.3f}')} s"
              f"  cpu {Spread(cpus, lambda v: f'{v:.3f}')} s"
              f"  peak {Spread(peaks, lambda v: f'{v:.1f}')} MiB")
    kinds_run = {e.kind for e in entries if e.ours}
    for name, (groups, reference_name) in sorted(references.items()):
        what = "content" if name == "content" else "name,time,size"
        if name in kinds_run:
            print(f"  {what}: every run gave the same {len(groups)} groups of "
                  f"{sum(map(len, groups))} files as {reference_name}")
        if name == "content" and "quick" in kinds_run:
            quick = first_output["twinbane content (quick)"]
            print(f"  quick content: every run gave the same {len(quick)} groups of {sum(map(len, quick))} "
                  f"files, each within one of {reference_name}")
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

    by_key = {e.key: e for e in entries}
    goals = Goals(options)
    shown_goals = False

    def Ratio(a, b, what, measure):
        nonlocal shown_goals
        if a not in by_key or b not in by_key:
            return
        if not shown_goals:
            print(f"  ratios, with the goals on a {Conditions(options, explained=False)}:")
            shown_goals = True
        ours_value = statistics.median(measure(r) for r in by_key[a].runs)
        their_value = statistics.median(measure(r) for r in by_key[b].runs)
        value = ours_value / their_value if their_value > 0 else float("inf")
        goal = goals.get((a, b, what))
        verdict = ""
        if goal is not None:
            verdict = f"(goal <= {goal}: {'ok' if value <= goal else 'MISSED'})"
        label = by_key[a].label + " / " + by_key[b].label + ", " + what
        print(f"  {label:<56} {value:6.2f}x {verdict}".rstrip())

    wall, cpu, peak = (lambda r: r.wall_ns), (lambda r: r.cpu_s), (lambda r: r.peak_kib)
    Ratio("full", "jdupes", "wall", wall)
    Ratio("full", "jdupes", "cpu", cpu)
    Ratio("full", "jdupes", "peak memory", peak)
    Ratio("quick", "jdupes", "wall", wall)
    Ratio("cached", "find", "wall", wall)
    Ratio("cached", "jdupes", "wall", wall)
    Ratio("metadata", "find", "wall", wall)
    Ratio("metadata", "find", "peak memory", peak)

    # Memory per file: the whole peak, and what is left of it beyond the paths and
    # what the program takes for no file at all.
    measured = [by_key[k] for k in ("metadata", "full") if k in by_key]
    if measured and files > 0:
        empty_kib = EmptyScanPeak(options, lambda folder: ours + ["--criteria", "name,time,size", folder])
        print(f"  bytes per file ({files} files): an empty folder's scan peaks at {empty_kib / 1024:.1f} MiB,"
              f" the paths take {path_bytes / files:.1f} bytes per file")
        for entry in measured:
            whole = statistics.median(r.peak_kib for r in entry.runs) * 1024
            beyond = (whole - empty_kib * 1024 - path_bytes) / files
            verdict = "ok" if beyond <= kBytesPerFileGoal else "MISSED"
            print(f"  {entry.label:<26} {whole / files:8.1f} bytes per file, {beyond:8.1f} beyond the "
                  f"paths and the empty scan (goal <= {kBytesPerFileGoal}: {verdict})")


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
    parser.add_argument("--cold", action="store_true",
                        help="cold cache: no warm-up read; before every timed run, sync and drop the "
                        f"page cache, dentries and inodes ({kDropCaches}; needs root)")
    parser.add_argument("--busy", action="store_true",
                        help="busy machine: a busy loop keeps one core busy while the rounds run")
    parser.add_argument("--only", type=OnlyKinds, metavar="KIND[,KIND]",
                        help="time only these programs (" + ", ".join(kKinds) + "); the results of "
                        "what runs are checked all the same")
    parser.add_argument("--min-ms", type=float, default=100, help=argparse.SUPPRESS)
    parser.add_argument("trees", nargs="+", metavar="TREE")
    options = parser.parse_args()
    options.empty_peak_kib = None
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

    if options.only and "jdupes" in options.only and peer is None:
        print("compare.sh: --only jdupes, but no jdupes to time (bench/setup-bench-deps, or --peer)",
              file=sys.stderr)
        return 2
    if options.cold:
        try:
            DropCaches()
        except OSError as error:
            print(f"compare.sh: --cold must drop the caches before every run by writing 3 to {kDropCaches}, "
                  f"which needs root (and a writable /proc/sys): {error.strerror or error}", file=sys.stderr)
            return 2

    # SIGTERM and SIGHUP end the benchmark the way Ctrl-C does, so the running program
    # and the busy loop are killed on the way out.
    def Interrupted(signum, _):
        raise KeyboardInterrupt(signal.Signals(signum).name)

    signal.signal(signal.SIGTERM, Interrupted)
    signal.signal(signal.SIGHUP, Interrupted)
    try:
        for tree in options.trees:
            try:
                CompareTree(tree, options, scan, peer)
            except BenchFailure as failure:
                print(f"compare.sh: FAILED: {failure}", file=sys.stderr)
                return 1
    except KeyboardInterrupt:
        print("compare.sh: interrupted", file=sys.stderr)
        return 130
    return 0


def OnlyKinds(text):
    kinds = [k.strip() for k in text.split(",") if k.strip()]
    unknown = [k for k in kinds if k not in kKinds]
    if unknown or not kinds:
        raise argparse.ArgumentTypeError(f"{text!r}: name programs out of " + ", ".join(kKinds))
    return kinds


if __name__ == "__main__":
    sys.exit(Main())
