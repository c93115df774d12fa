#!/usr/bin/env python3
"""bench/compare.sh passes only a scanner that runs cleanly and gives the right groups.

    compare_selfcheck.py COMPARE_SH [BIN_DIR_OF_TWINBANE_SCAN]

Builds a tiny tree, writes stand-in scanners (one that fails at once, one killed by a
signal, ones that list a path twice, give other groups or go wrong in a later round,
and a correct one) and a stand-in jdupes, runs compare.sh against each and checks its
exit status and the run its message names. With BIN_DIR, the real twinbane-scan must
pass too. No jdupes needed.
"""

import concurrent.futures
import os
import stat
import subprocess
import sys
import tempfile
import textwrap

# Groups the way a correct scanner prints them; the stand-ins below start from this.
kOracle = textwrap.dedent(
    r'''
    import collections, os, stat, sys, time

    def Files(tree):
        for folder, dirs, names in os.walk(tree):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                st = os.lstat(path)
                if stat.S_ISREG(st.st_mode) and st.st_size > 0:
                    yield path, st

    def DosTime(seconds):
        t = time.localtime(int(seconds // 1))
        return ((t.tm_year - 1980) << 25 | t.tm_mon << 21 | t.tm_mday << 16 |
                t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2)

    def Groups(argv):
        tree = argv[-1]
        criteria = argv[argv.index("--criteria") + 1] if "--criteria" in argv else "size,content"
        keyed = collections.defaultdict(list)
        for path, st in Files(tree):
            if criteria == "name,time,size":
                key = (os.path.basename(path).lower(), DosTime(st.st_mtime), st.st_size)
            else:
                with open(path, "rb") as f:
                    key = (st.st_size, f.read())
            keyed[key].append(path)
        return [g for g in keyed.values() if len(g) > 1]

    def Print(groups):
        sys.stdout.write("\n".join("\n".join(g) + "\n" for g in groups))
    '''
)

kScanners = {
    "correct": "Print(Groups(sys.argv))",
    # Every group right as a set of paths, one path listed twice inside its group.
    "path_twice": "g = Groups(sys.argv)\ng[0].append(g[0][0])\nPrint(g)",
    # The same group printed twice: as a set of sets nothing would differ.
    "group_twice": "g = Groups(sys.argv)\nPrint(g + g[:1])",
    # One group lost.
    "other_groups": "Print(Groups(sys.argv)[1:])",
    # A file left out of its group: a group is split into fewer paths.
    "file_missing": "g = Groups(sys.argv)\ng = [x[:-1] if len(x) > 2 else x for x in g]\nPrint(g)",
    # Right in the first round (five calls: the full, quick, cache-filling, cached and
    # name,time,size runs), wrong from the sixth call on.
    "wrong_later": textwrap.dedent(
        """
        counter = os.path.join(os.path.dirname(os.path.abspath(__file__)), "calls")
        calls = int(open(counter).read()) if os.path.exists(counter) else 0
        open(counter, "w").write(str(calls + 1))
        Print(Groups(sys.argv)[: (None if calls < 5 else -1)])
        """
    ),
}

kShellScanners = {
    "exits_1": 'echo "cannot read the settings" >&2\nexit 1\n',
    "killed": "kill -KILL $$\n",
}


def WriteProgram(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def MakeTree(root):
    """Content duplicates (with a hard link), a name,time,size group whose bytes differ,
    empty files and a symbolic link that no one may list."""
    stamp = 1700000000
    files = {
        "a/one.txt": b"hello world\n",
        "b/one.txt": b"hello world\n",
        "c/One.TXT": b"hello world\n",
        "d/one.txt": b"HELLO WORLD\n",
        "a/two.bin": b"xyz" * 1000,
        "c/copy of two.bin": b"xyz" * 1000,
        "b/unique.dat": b"only me",
        "a/empty": b"",
        "b/empty": b"",
    }
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (stamp, stamp))
    os.link(os.path.join(root, "a/two.bin"), os.path.join(root, "d/hard link.bin"))
    os.symlink("one.txt", os.path.join(root, "a/link.txt"))


def Main():
    compare = os.path.abspath(sys.argv[1])
    real_bin = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    failures = []
    with tempfile.TemporaryDirectory(prefix="compare-selfcheck-") as work:
        tree = os.path.join(work, "tree")
        MakeTree(tree)
        bins = {}
        for name, body in kScanners.items():
            bins[name] = os.path.join(work, name)
            os.mkdir(bins[name])
            WriteProgram(os.path.join(bins[name], "twinbane-scan"), "#!/usr/bin/env python3\n" + kOracle + body + "\n")
        for name, body in kShellScanners.items():
            bins[name] = os.path.join(work, name)
            os.mkdir(bins[name])
            WriteProgram(os.path.join(bins[name], "twinbane-scan"), "#!/bin/sh\n" + body)
        peer = os.path.join(work, "peer-jdupes")
        WriteProgram(peer, "#!/usr/bin/env python3\n" + kOracle + "Print(Groups(sys.argv))\n")
        failing_peer = os.path.join(work, "failing-jdupes")
        WriteProgram(failing_peer, "#!/bin/sh\nexit 2\n")

        # (case, bin dir, peer, extra options, exit status, texts the message must hold)
        cases = [
            ("correct, beside the peer", bins["correct"], peer, [], 0, []),
            ("correct, no peer", bins["correct"], "none", [], 0, []),
            ("exits 1 at once", bins["exits_1"], peer, [], 1,
             ["'twinbane content (full)'", "exited with status 1", "cannot read the settings"]),
            ("killed by a signal", bins["killed"], peer, [], 1, ["'twinbane content (full)'", "killed by signal 9"]),
            ("a path twice in its group", bins["path_twice"], peer, [], 1,
             ["'twinbane content (full)'", "listed more than once"]),
            ("a group twice, no peer", bins["group_twice"], "none", [], 1,
             ["'twinbane content (full)'", "listed more than once"]),
            ("other groups", bins["other_groups"], peer, [], 1, ["'twinbane content (full)'", "other groups than"]),
            ("other groups, no peer", bins["other_groups"], "none", [], 1, ["other groups than the groups computed"]),
            ("a file missing from a group", bins["file_missing"], peer, [], 1, ["other groups than"]),
            ("wrong in a later round", bins["wrong_later"], peer, [], 1, ["run 2 of 2 of 'twinbane name,time,size'"]),
            ("the peer fails", bins["correct"], failing_peer, [], 1, ["'jdupes -r -H'", "exited with status 2"]),
            ("too small to time", bins["correct"], peer, ["--no-allow"], 1, ["too small to time"]),
            # Programs left out of the timing still have their results checked.
            ("only some programs timed", bins["correct"], peer, ["--only", "full,metadata"], 0, []),
            ("other groups, only name,time,size timed", bins["other_groups"], peer, ["--only", "metadata"], 1,
             ["'twinbane name,time,size'", "other groups than"]),
            ("other groups, only the full scan timed, no peer", bins["other_groups"], "none", ["--only", "full"], 1,
             ["'twinbane content (full)'", "other groups than"]),
            ("an unknown kind to time", bins["correct"], peer, ["--only", "full,everything"], 2, ["everything"]),
            ("a busy machine", bins["correct"], peer, ["--busy"], 0, ["busy machine"]),
            ("a busy machine and a failing run", bins["exits_1"], peer, ["--busy"], 1, ["exited with status 1"]),
        ]
        if real_bin:
            cases.append(("the real twinbane-scan", real_bin, peer, [], 0, []))

        def Check(case, bin_dir, peer_program, extra, want_status, want_texts):
            options = [] if "--no-allow" in extra else ["--allow-small"] + extra
            # Two rounds: the second runs the programs in the opposite order.
            command = [compare, "-n", "2", "-t", "20", "-b", bin_dir, "--peer", peer_program] + options + [tree]
            done = subprocess.run(command, capture_output=True, text=True, timeout=120)
            said = done.stdout + done.stderr
            missing = [t for t in want_texts if t not in said]
            if done.returncode != want_status or missing:
                return (f"FAIL {case}", f"{case}: exit status {done.returncode} (wanted {want_status}), "
                        f"missing {missing}\n{said}")
            return (f"ok   {case}", None)

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for line, failure in pool.map(lambda c: Check(*c), cases):
                print(line)
                if failure:
                    failures.append(failure)
    # The busy loop must be gone with the runs that started it, failed ones included.
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command_line = f.read()
        except OSError:
            continue
        if b"-c" in command_line.split(b"\0") and b'sys.stdout.write("spinning' in command_line:
            failures.append(f"a busy loop outlived its run: process {pid}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(Main())
