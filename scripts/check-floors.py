#!/usr/bin/env python3
"""scripts/check-floors.py [SOURCE | --self-test]: the program's folders stand in floors, each on the
ones below it.

A file may include files of its own folder and of folders on lower floors, never of a folder on its
own floor or above. Besides the floors: imgctl includes nothing of the core, the core includes of
imgctl only its public C header, and nothing under core/ names Qt. Every break is printed as
`file:line: includes "header" (why)`, and the script then ends with 1. A folder in the list that does
not exist yet is passed over. --self-test runs the check on a small made-up tree with one break of
each kind and fails unless it names each of them.
"""
import os
import re
import sys

# The floors, bottom to top. Folders on one floor stand side by side: none includes another.
FLOORS = [
    # The BMP file layout shared by the core and imgctl; the message keys and catalogues; the
    # operating system's layer.
    ["format", "text", "platform"],
    # The photograph conversion library: it stands on the BMP layout alone.
    ["imgctl"],
    # Checked 16-bit arithmetic and rounding.
    ["core/numeric"],
    # Grids, luminance rows, grey images (a grid throws numeric's IndexError).
    ["core/raster"],
    # The shell's state, the ports to the windows, the file slot, the work folder, the long-loop step.
    ["core/shell"],
    # The subsystems, each with its state beside its procedures.
    ["core/picture"],
    ["core/measurement"],
    ["core/trimming"],
    ["core/chart"],
    # Session: the states of every subsystem, grouped.
    ["core/session"],
    # Rendered pictures with known answers; the drawn reports.
    ["synth", "report"],
    # The command line; the windows' ground floor (picture surface, widget kit, dialogs, texts).
    ["cli", "gui/shell", "installer"],
    # The subsystems' windows.
    ["gui/measurement", "gui/chart"],
    ["gui/trimming"],
    # The main window and what builds the whole program's windows.
    ["gui/app"],
    # The programs.
    ["app", "launchers"],
    ["tools"],
    # The tests and the benchmarks stand on everything (the test support's fake host and builders
    # included); nothing stands on them.
    ["tests", "bench"],
]

# The folders whose own includes are not checked: they may include what they like.
UNCHECKED = {"tests", "bench"}

# The subsystems' procedures work on the whole Session (Measurement(Session&, Host&) ...), so they
# include its header, which stands above them. The state headers it groups stand below it, and so do
# the shell and everything under it: they never include it.
SESSION_HEADER = "core/session/session.h"
SESSION_USERS = ["core/picture", "core/measurement", "core/trimming", "core/chart"]
STATE_HEADER = re.compile(r"_state\.h$")

# The one header of imgctl that the core includes: its C boundary.
IMGCTL_PUBLIC = "imgctl/imgctl.h"

# Includes that still break the floors, each with its reason: {("file", "header"): "why it stays"}.
# None is left; keep it so. An exception that is no longer needed is itself reported.
EXCEPTIONS = {
}

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
QT_TOKEN = re.compile(r"\bQ_[A-Z_]+\b|\bQString\b|\bQ[A-Z][a-z]\w*\b")


def floor_of(path, floors):
    """The floor and folder of a path: the longest listed folder that holds it."""
    best = None
    for level, folders in enumerate(floors):
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best[1]):
                    best = (level, folder)
    return best


def without_comments(line, in_block):
    """The line's code, without // and /* */ comments; and whether a block comment goes on."""
    code = ""
    i = 0
    while i < len(line):
        if in_block:
            end = line.find("*/", i)
            if end < 0:
                return code, True
            i = end + 2
            in_block = False
        elif line.startswith("//", i):
            break
        elif line.startswith("/*", i):
            in_block = True
            i += 2
        elif line[i] == '"':
            # A string literal: kept whole, comment marks inside it are text.
            end = i + 1
            while end < len(line) and line[end] != '"':
                end += 2 if line[end] == "\\" else 1
            code += line[i:end + 1]
            i = end + 1
        else:
            code += line[i]
            i += 1
    return code, in_block


def check(source):
    breaks = []
    used_exceptions = set()
    checked = [f for level in FLOORS for f in level if f not in UNCHECKED]
    for top in checked:
        root = os.path.join(source, top)
        if not os.path.isdir(root):
            continue
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(folder, name), source).replace(os.sep, "/")
                own = floor_of(path, FLOORS)
                if own is None or own[1] != top:
                    continue  # a deeper listed folder checks it
                breaks += check_file(source, path, own, used_exceptions)
    for (path, header), _ in EXCEPTIONS.items():
        if (path, header) not in used_exceptions:
            breaks.append(f"{path}: the exception for \"{header}\" is no longer needed; take it out of the list")
    return breaks


def check_file(source, path, own, used_exceptions):
    breaks = []
    level, folder = own
    in_core = path.startswith("core/")
    in_block = False
    with open(os.path.join(source, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            where = f"{path}:{number}"
            match = INCLUDE.match(line)
            if match and in_core and match.group(1) == "<" and re.match(r"Q", match.group(2)):
                breaks.append(f"{where}: includes <{match.group(2)}> (the core never names Qt)")
            code, in_block = without_comments(line, in_block)
            if in_core and not match:
                for token in QT_TOKEN.findall(code):
                    breaks.append(f"{where}: names {token} (the core never names Qt)")
            if not match or match.group(1) != '"':
                continue
            header = match.group(2)
            if not os.path.exists(os.path.join(source, header)):
                beside = os.path.normpath(os.path.join(os.path.dirname(path), header)).replace(os.sep, "/")
                if os.path.exists(os.path.join(source, beside)):
                    header = beside
            why = include_break(path, level, folder, header)
            if why is None:
                continue
            if (path, header) in EXCEPTIONS:
                used_exceptions.add((path, header))
                continue
            breaks.append(f'{where}: includes "{header}" ({why})')
    return breaks


def include_break(path, level, folder, header):
    """Why the include breaks the floors, or None when it stands on a lower floor."""
    target = floor_of(header, FLOORS)
    if target is None:
        return None if "/" not in header else "a folder on no floor"
    target_level, target_folder = target
    if target_folder == folder:
        return None
    if folder.startswith("core/") and target_folder == "imgctl" and header != IMGCTL_PUBLIC:
        return f"the core includes of imgctl only {IMGCTL_PUBLIC}"
    if header == SESSION_HEADER and folder in SESSION_USERS:
        if STATE_HEADER.search(path):
            return "a state header stands below the session that groups it"
        return None
    if target_level == level:
        return f"{target_folder} stands beside {folder}, not below it"
    if target_level > level:
        return f"{target_folder} stands above {folder}"
    return None


# A made-up tree: each file but the last breaks the floors once, on its second line.
SELF_TEST_TREE = {
    "core/shell/ground.h": '#pragma once\n#include "core/chart/chart.h"\n',
    "gui/shell/surface.cpp": '// the ground floor\n#include "gui/trimming/window.h"\n',
    "gui/chart/results.cpp": '// side by side\n#include "gui/measurement/window.h"\n',
    "imgctl/decode.cpp": '// the library\n#include "core/picture/reader.h"\n',
    "core/picture/intake.cpp": '// a private header\n#include "imgctl/dib.h"\n',
    "core/measurement/plot.cpp": '#include <cmath>\n#include <QImage>\n',
    "core/measurement/label.cpp": '// Qt in a comment: QString is fine here\nstd::string label(QString text);\n',
    "core/trimming/trim_state.h": '#pragma once\n#include "core/session/session.h"\n',
    "tools/tour.cpp": '// a tool\n#include "tests/support/fake_host.h"\n',
    "core/chart/road.cpp": '#include "core/session/session.h"\n#include "core/raster/grid.h"\n',
}


def self_test():
    import tempfile
    with tempfile.TemporaryDirectory() as source:
        for path, text in SELF_TEST_TREE.items():
            os.makedirs(os.path.join(source, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(source, path), "w", encoding="utf-8") as out:
                out.write(text)
        breaks = check(source)
    expected = {f"{path}:2" for path in SELF_TEST_TREE if path != "core/chart/road.cpp"}
    named = {line.split(": ", 1)[0] for line in breaks}
    for line in breaks:
        print(line)
    if named != expected or len(breaks) != len(expected):
        print(f"self-test: expected one break in each of {sorted(expected)}, got {sorted(named)}")
        return 1
    print(f"self-test: all {len(expected)} breaks named")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    breaks = check(os.path.abspath(source))
    for line in breaks:
        print(line)
    if breaks:
        print(f"{len(breaks)} include(s) break the floors; the floors are listed in scripts/check-floors.py")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
