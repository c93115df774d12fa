#!/usr/bin/env python3
"""Keeps file names bytes: fails when a source file under src/ hands a path to one of
Qt's (or the standard library's) own conversions instead of the one lossless mapping of
src/platform/file_names.h.

Those conversions replace every byte of a name that is not UTF-8, so the name that
reaches the system is another one: `--settings $'s\\xE9.tws'` read `s?.tws`, and an
output file beside a link named `out?.twl` overwrote the link's target.

A line that must use one anyway says why, with a marker on the line itself or on a
comment line right above it:

    return PathFromBytes(QFile::encodeName(chosen));  // bytes-ok: undoes Qt's decoding

Usage: check_path_conversions.py SRC_DIR      checks every .h and .cpp below SRC_DIR
       check_path_conversions.py --selfcheck  checks the rules against known lines
"""

import pathlib
import re
import sys

# The one place that may convert: the mapping itself.
EXEMPT = {"platform/file_names.h", "platform/file_names.cpp"}

MARKER = re.compile(r"//\s*bytes-ok:\s*\S")

RULES = [
    (re.compile(r"\bQFile::(encodeName|decodeName)\b"),
     "QFile::encodeName/decodeName convert with the locale's encoding"),
    (re.compile(r"\b(toLocal8Bit|fromLocal8Bit)\b"),
     "the locale's encoding replaces bytes that are not text"),
    (re.compile(r"\b(fromStdString|toStdString)\b"),
     "std::string <-> QString through UTF-8 loses bytes that are not UTF-8; "
     "use PathFromBytes / PathToStdString"),
    # A QFile given anything at all opens by a converted name (a QFile given no name
    # is opened on a descriptor by OpenFile).
    (re.compile(r"\bQFile>?\s*\(\s*[^)\s]|\bQFile\s+\w+\s*[({]\s*[^)}\s]"),
     "a QFile given a name opens it by a converted name; use OpenFile or ReadFileBytes"),
    (re.compile(r"\bQFile::(exists|remove|rename|copy|link|resize|permissions|"
                r"setPermissions|symLinkTarget|moveToTrash)\s*\("),
     "QFile's static calls take converted names; use platform/file_ops.h"),
    (re.compile(r"\b(QFileInfo|QSaveFile|QDirIterator|QLockFile|QTemporaryFile)\b"),
     "this class looks at a converted name; use platform/file_ops.h or TAtomicFileWriter"),
    (re.compile(r"\bQDir\b(?!::(cleanPath|isAbsolutePath|isRelativePath)\b)"),
     "QDir reads and lists by converted names; use platform/file_ops.h and dirs.h"),
    (re.compile(r"\bQUrl::fromLocalFile\b|\.toLocalFile\s*\("),
     "QUrl encodes a name as UTF-8 text; use FileUrl / PathOfFileUrl"),
    (re.compile(r"\bmimeTypeForFile\s*\("),
     "the type database opens the file by a converted name; "
     "use mimeTypeForFileNameAndData on a file opened by OpenFile"),
    (re.compile(r"\bQProcess\b"),
     "QProcess converts every argument; use platform/processes.h"),
    (re.compile(r"\bQ(Core)?Application::(applicationFilePath|applicationDirPath|arguments)\b"),
     "the program's path and arguments come decoded; take them as bytes"),
]


def code_of(line, in_block_comment):
    """The line without comments and string or character literals, and whether a
    block comment is still open at its end."""
    out = []
    i = 0
    quote = None
    while i < len(line):
        c = line[i]
        if in_block_comment:
            if line.startswith("*/", i):
                in_block_comment = False
                i += 2
            else:
                i += 1
            continue
        if quote:
            if c == "\\":
                i += 2
                continue
            if c == quote:
                quote = None
                out.append(c)
            i += 1
            continue
        if line.startswith("//", i):
            break
        if line.startswith("/*", i):
            in_block_comment = True
            i += 2
            continue
        if c in "\"'":
            quote = c
        out.append(c)
        i += 1
    return "".join(out), in_block_comment


def findings_in(text):
    """(line number, reason, line) for each conversion without a marker."""
    found = []
    in_block_comment = False
    previous = ""
    for number, line in enumerate(text.splitlines(), 1):
        code, in_block_comment = code_of(line, in_block_comment)
        allowed = MARKER.search(line) or (
            previous.lstrip().startswith("//") and MARKER.search(previous))
        previous = line
        if code.lstrip().startswith("#include") or allowed:
            continue
        for pattern, reason in RULES:
            if pattern.search(code):
                found.append((number, reason, line.strip()))
                break
    return found


def check_tree(src):
    failures = 0
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    if not files:
        print(f"no sources found below {src}", file=sys.stderr)
        return 1
    for path in files:
        relative = path.relative_to(src).as_posix()
        if relative in EXEMPT:
            continue
        for number, reason, line in findings_in(path.read_text(encoding="utf-8")):
            print(f"src/{relative}:{number}: {reason}\n    {line}")
            failures += 1
    if failures:
        print(f"\n{failures} path conversion(s) outside src/platform/file_names.*: go through "
              "the lossless mapping, or add '// bytes-ok: <why>' where a reviewed exception "
              "is needed.")
        return 1
    return 0


def selfcheck():
    flagged = [
        'const QByteArray b = QFile::encodeName(path);',
        'QString p = QFile::decodeName(raw);',
        'fprintf(stderr, "%s", text.toLocal8Bit().constData());',
        'const QString v = QString::fromLocal8Bit(qgetenv("HOME"));',
        'file = QString::fromStdString(options.settings_file);',
        'rows.push_back(list.FullPath(row).toStdString());',
        'QFile f(file);',
        'QFile in{xbel};',
        'auto file = std::make_unique<QFile>(path);',
        'if (QFile::exists(path)) QFile::remove(path);',
        'const QFileInfo info(path);',
        'QSaveFile file(download_file_);',
        'QDir().mkpath(dir);',
        'const QString home = QDir::homePath();',
        'QDirIterator it(folder);',
        'setSource(QUrl::fromLocalFile(path));',
        'if (link.toLocalFile() == address_) return;',
        'const QMimeType t = db.mimeTypeForFile(path);',
        'QProcess::startDetached(program, arguments);',
        'return QCoreApplication::applicationDirPath();',
        'x = 1; /* note */ QFileInfo info(path);',
    ]
    passed = [
        'QFile file;',
        'if (!OpenFile(file, path, QIODevice::ReadOnly)) return false;',
        'auto* file = new QFile;',
        'bool OpenFile(QFile& file, const QString& path, QIODevice::OpenMode mode);',
        'const QString clean = QDir::cleanPath(path);',
        'if (QDir::isAbsolutePath(v)) return v;',
        '#include <QFileInfo>',
        '// QFileInfo would pass the name through a lossy conversion.',
        'const QString s = QStringLiteral("QFile(path) and toStdString() in a text");',
        'return PathFromBytes(QFile::encodeName(chosen));  // bytes-ok: undoes Qt\'s decoding',
        '// bytes-ok: only an icon is asked for\nconst QIcon icon = provider.icon(QFileInfo(p));',
        '/* QFileInfo\n   toLocal8Bit */ int x = 0;',
    ]
    not_allowed = [
        # A marker needs a reason, and covers only the line it is on or the next.
        'QFile f(file);  // bytes-ok:',
        '// bytes-ok: first\nint x = 0;\nQFile f(file);',
    ]
    wrong = []
    for line in flagged:
        if not findings_in(line):
            wrong.append(f"not flagged: {line}")
    for text in passed:
        if findings_in(text):
            wrong.append(f"flagged: {text!r}")
    for text in not_allowed:
        if not findings_in(text):
            wrong.append(f"allowed: {text!r}")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


def main():
    if sys.argv[1:] == ["--selfcheck"]:
        return selfcheck()
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    return check_tree(pathlib.Path(sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
