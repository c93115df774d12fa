#!/usr/bin/env python3
"""Installs the build tree into a temporary prefix and checks the result is a complete
desktop program: programs, data, menu entry, icon, file types, software-centre
description, manual pages and shell completion, each checked by the tool that reads it.

Usage: check_install.py BUILD_DIR SOURCE_DIR VERSION [CMAKE]
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# The Debian package that brings each tool; scripts/setup-deps installs them.
TOOLS = {
    "desktop-file-validate": "desktop-file-utils",
    "update-desktop-database": "desktop-file-utils",
    "update-mime-database": "shared-mime-info",
    "xmllint": "libxml2-utils",
    "appstreamcli": "appstream",
    "man": "man-db",
    "groff": "groff-base",
    "bash": "bash",
}

METAINFO = "share/metainfo/org.example.twinbane.metainfo.xml"
DESKTOP = "share/applications/twinbane.desktop"
MIME = "share/mime/packages/twinbane.xml"
ICON = "share/icons/hicolor/scalable/apps/twinbane.svg"
MAN_PAGES = ["share/man/man1/twinbane.1", "share/man/man1/twinbane-scan.1"]
COMPLETION = "share/bash-completion/completions/twinbane-scan"
# The plug-ins shipped with the program, each in its own folder of ProgramDir/Plugins.
PLUGINS = ["share/twinbane/Plugins/SimilarImages/similar_images.so",
           "share/twinbane/Plugins/PdfViewer/pdf_viewer.so"]
MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, file=sys.stderr)


def run(args, env, **kwargs):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=120, **kwargs)


def check_tool_output(what, result):
    """A check passes only with exit status 0 and nothing said on either stream."""
    said = (result.stdout + result.stderr).strip()
    if result.returncode != 0 or said:
        fail("%s (exit %d):\n%s" % (what, result.returncode, said))


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    build, source, version = sys.argv[1:4]
    cmake = sys.argv[4] if len(sys.argv) > 4 else "cmake"

    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("missing tools: %s; scripts/setup-deps must install the packages %s" %
              (", ".join(missing), ", ".join(sorted({TOOLS[t] for t in missing}))),
              file=sys.stderr)
        return 1

    with tempfile.TemporaryDirectory(prefix="twinbane-install-") as tmp:
        # Nothing the tools run may reach the real home.
        home = os.path.join(tmp, "home")
        os.mkdir(home)
        env = dict(os.environ, HOME=home, LC_ALL="C.UTF-8",
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"))
        prefix = os.path.join(tmp, "prefix")
        result = run([cmake, "--install", build, "--prefix", prefix], env)
        if result.returncode != 0:
            fail("cmake --install failed:\n" + result.stdout + result.stderr)
            return 1

        def at(relative):
            return os.path.join(prefix, relative)

        check_layout(source, at)
        check_desktop_entry(at, env)
        check_mime(at, env)
        check_metainfo(at, env)
        check_man_pages(at, env, version)
        check_scan_options(at, env, version)
        check_completion(at, env, tmp)

    if failures:
        print("%d install check(s) failed" % len(failures), file=sys.stderr)
        return 1
    return 0


def check_layout(source, at):
    for program in ["bin/twinbane", "bin/twinbane-scan"]:
        if not os.access(at(program), os.X_OK):
            fail("%s is not installed as a program" % program)
    # Every data file of the checkout lands in share/twinbane, at the same place.
    data = os.path.join(source, "data")
    for folder, _, files in os.walk(data):
        for name in files:
            relative = os.path.relpath(os.path.join(folder, name), data)
            if relative == "CMakeLists.txt":
                continue
            if not os.path.isfile(at(os.path.join("share/twinbane", relative))):
                fail("share/twinbane/%s is not installed" % relative)
    for relative in [DESKTOP, MIME, ICON, METAINFO, COMPLETION] + MAN_PAGES + PLUGINS:
        if not os.path.isfile(at(relative)):
            fail("%s is not installed" % relative)
    if os.path.isfile(at(ICON)):
        root = ET.parse(at(ICON)).getroot()
        if root.tag != "{http://www.w3.org/2000/svg}svg":
            fail("%s is not an SVG picture" % ICON)


def desktop_values(path):
    values = {}
    group = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                values[key] = value
    return values


def check_desktop_entry(at, env):
    if not os.path.isfile(at(DESKTOP)):
        return
    check_tool_output("desktop-file-validate " + DESKTOP,
                      run(["desktop-file-validate", at(DESKTOP)], env))
    values = desktop_values(at(DESKTOP))
    expected = {"Type": "Application", "Exec": "twinbane %f", "Icon": "twinbane"}
    for key, value in expected.items():
        if values.get(key) != value:
            fail("%s: %s=%r, expected %r" % (DESKTOP, key, values.get(key), value))
    types = set(filter(None, values.get("MimeType", "").split(";")))
    wanted = {"application/x-twinbane-list", "application/x-twinbane-settings"}
    if types != wanted:
        fail("%s: MimeType names %s, expected %s" % (DESKTOP, sorted(types), sorted(wanted)))
    # The desktop database built from the entry opens both file types with Twinbane.
    result = run(["update-desktop-database", at("share/applications")], env)
    if result.returncode != 0:
        fail("update-desktop-database on the installed entry:\n" + result.stdout + result.stderr)
    else:
        with open(at("share/applications/mimeinfo.cache"), encoding="utf-8") as f:
            cache = dict(line.strip().split("=", 1) for line in f if "=" in line)
        for mime_type in sorted(wanted):
            if "twinbane.desktop" not in cache.get(mime_type, "").split(";"):
                fail("the desktop database does not open %s with Twinbane" % mime_type)
    # The icon it names is the one installed into the theme.
    if not os.path.isfile(at("share/icons/hicolor/scalable/apps/%s.svg" % values.get("Icon"))):
        fail("%s: its icon %r is not installed" % (DESKTOP, values.get("Icon")))


def check_mime(at, env):
    if not os.path.isfile(at(MIME)):
        return
    check_tool_output("xmllint --noout " + MIME, run(["xmllint", "--noout", at(MIME)], env))
    expected = {
        "application/x-twinbane-list": ("*.twl", "Twinbane File List"),
        "application/x-twinbane-settings": ("*.tws", "Twinbane Settings"),
    }
    found = {}
    for node in ET.parse(at(MIME)).getroot().findall(MIME_NS + "mime-type"):
        globs = [g.get("pattern") for g in node.findall(MIME_NS + "glob")]
        comments = [c.text for c in node.findall(MIME_NS + "comment")]
        icons = node.findall(MIME_NS + "icon") + node.findall(MIME_NS + "generic-icon")
        if not icons:
            fail("%s: %s has no icon" % (MIME, node.get("type")))
        found[node.get("type")] = (globs[0] if len(globs) == 1 else globs,
                                   comments[0] if len(comments) == 1 else comments)
    if found != expected:
        fail("%s declares %s, expected %s" % (MIME, found, expected))
    # The database built from the package maps our extensions to our types.
    result = run(["update-mime-database", "-V", at("share/mime")], env)
    if result.returncode != 0 or "warning" in (result.stdout + result.stderr).lower():
        fail("update-mime-database on the installed package:\n" + result.stdout + result.stderr)
        return
    with open(at("share/mime/globs2"), encoding="utf-8") as f:
        globs = {tuple(line.strip().split(":")[1:3]) for line in f if not line.startswith("#")}
    for mime_type, (pattern, _) in expected.items():
        if (mime_type, pattern) not in globs:
            fail("the MIME database does not map %s to %s" % (pattern, mime_type))


def check_metainfo(at, env):
    if not os.path.isfile(at(METAINFO)):
        return
    result = run(["appstreamcli", "validate", "--no-net", at(METAINFO)], env)
    if result.returncode != 0:
        fail("appstreamcli validate --no-net %s:\n%s" % (METAINFO, result.stdout + result.stderr))
    with open(at(METAINFO), encoding="utf-8") as f:
        text = f.read()
    if "@" in text:
        fail("%s holds a value the build did not fill in" % METAINFO)
    root = ET.fromstring(text)
    launchable = root.findtext("launchable")
    if launchable != os.path.basename(DESKTOP):
        fail("%s launches %r, not the installed desktop entry" % (METAINFO, launchable))
    if root.findtext("project_license") != "GPL-3.0-or-later":
        fail("%s: the program's licence is not GPL-3.0-or-later" % METAINFO)
    for binary in root.iter("binary"):
        if not os.access(at("bin/" + binary.text), os.X_OK):
            fail("%s provides %s, which is not installed" % (METAINFO, binary.text))


def check_man_pages(at, env, version):
    for page in MAN_PAGES:
        if not os.path.isfile(at(page)):
            continue
        man_env = dict(env, MANWIDTH="80")
        result = run(["man", "-l", "-Tutf8", at(page)], man_env)
        if result.returncode != 0 or result.stderr.strip():
            fail("man -l %s (exit %d):\n%s" % (page, result.returncode, result.stderr))
        check_tool_output("groff -ww -z -man " + page,
                          run(["groff", "-ww", "-z", "-man", at(page)], env))
        with open(at(page), encoding="utf-8") as f:
            text = f.read()
        if "@" in text or version not in text:
            fail("%s does not carry the version %s" % (page, version))


def check_scan_options(at, env, version):
    """The manual page and the completion know every option the installed scanner has."""
    scan = at("bin/twinbane-scan")
    result = run([scan, "--version"], env)
    if result.returncode != 0 or version not in result.stdout:
        fail("installed twinbane-scan --version (exit %d): %s" % (result.returncode,
                                                                   result.stdout + result.stderr))
    result = run([scan, "--help"], env)
    if result.returncode != 0:
        fail("installed twinbane-scan --help exits %d" % result.returncode)
        return
    long_options = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", result.stdout))
    short_options = set(re.findall(r"(?<![\w-])-[a-zA-Z](?=,)", result.stdout))
    if len(long_options) < 10 or not short_options:
        fail("cannot read the options from twinbane-scan --help:\n" + result.stdout)
        return
    with open(at("share/man/man1/twinbane-scan.1"), encoding="utf-8") as f:
        man = f.read()
    with open(at(COMPLETION), encoding="utf-8") as f:
        completion = f.read()
    offered = set(re.search(r"options='([^']*)'", completion).group(1).split())
    for option in sorted(long_options | short_options):
        if option.replace("-", "\\-") not in man:
            fail("twinbane-scan.1 does not describe %s" % option)
        if option not in offered:
            fail("the completion does not offer %s" % option)
    for option in sorted(offered - long_options - short_options):
        fail("the completion offers %s, which twinbane-scan does not have" % option)


def check_completion(at, env, tmp):
    completion = at(COMPLETION)
    if not os.path.isfile(completion):
        return
    check_tool_output("bash -n " + COMPLETION, run(["bash", "-n", completion], env))
    folder = os.path.join(tmp, "files")
    os.mkdir(folder)
    for name in ["a.twl", "b.CSV", "c.tws", "d.txt"]:
        open(os.path.join(folder, name), "w").close()
    os.mkdir(os.path.join(folder, "sub"))
    # Each line: the words of the command line (the last one is being completed) and
    # what the completion offers for it, sorted.
    cases = [
        (["--format", ""], "json text"),
        (["--format=j"], "json"),
        (["--priority", "h"], "higher highest"),
        (["--priority", "re"], "realtime"),
        (["-c", "size,co"], "size,content"),
        (["--criteria", "n"], "name none"),
        (["--cri"], "--criteria"),
        (["--no-s"], "--no-settings --no-subfolders"),
        (["--load", ""], "a.twl b.CSV sub"),
        (["--settings", ""], "c.tws sub"),
        (["--exclude-dir", ""], "sub"),
        ([""], "a.twl b.CSV c.tws d.txt sub"),
        (["-o", "d"], "d.txt"),
    ]
    script = ["set -u", "source %s" % shlex.quote(completion),
              "complete -p twinbane-scan || exit 3",
              "offer() { COMP_WORDS=(twinbane-scan \"$@\"); COMP_CWORD=$#; COMPREPLY=();"
              " _twinbane_scan; printf '%s\\n' \"${COMPREPLY[@]}\" | sort | paste -sd' '; }"]
    for words, _ in cases:
        script.append("offer " + " ".join(shlex.quote(w) for w in words))
    result = run(["bash", "--norc", "--noprofile", "-c", "\n".join(script)], env, cwd=folder)
    if result.returncode != 0:
        fail("sourcing the completion (exit %d):\n%s" % (result.returncode,
                                                         result.stdout + result.stderr))
        return
    lines = result.stdout.split("\n")
    if not lines[0].startswith("complete -F ") or not lines[0].endswith(" twinbane-scan"):
        fail("complete -p twinbane-scan says %r" % lines[0])
    for (words, expected), got in zip(cases, lines[1:]):
        if got != expected:
            fail("completing twinbane-scan %s offers %r, expected %r" % (" ".join(words), got,
                                                                       expected))
    if result.stderr.strip():
        fail("the completion wrote errors:\n" + result.stderr)


if __name__ == "__main__":
    sys.exit(main())
