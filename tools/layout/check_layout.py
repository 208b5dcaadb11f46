#!/usr/bin/python3
"""Checks that the tree keeps the layout CONTRIBUTING.md states: each folder includes only the
folders below it, no two files include each other (directly or round a loop), and clang-format
finds nothing to change. Prints each fault on a line of its own; exits 1 if there is one.

    check_layout.py [--no-format] [ROOT]
"""
import re
import shutil
import subprocess
import sys
from pathlib import Path

# What each folder may include besides itself; the layer order of CONTRIBUTING.md. `assets`
# is the generated blob of embedded files, below everything.
LIBRARIES = {
    "assets": set(),
    "platform": {"assets", "modplayer"},
    "modplayer": set(),
    "modfile": {"modplayer"},
    "song_compiler": {"modfile", "modplayer"},
    "xm": {"modfile", "modplayer"},
    "mod": {"xm", "modfile", "modplayer"},
    "s3m": {"xm", "modfile", "modplayer"},
    "import": {"mod", "s3m", "xm", "modfile", "modplayer"},
    "libmxm": {"import", "xm", "modfile", "modplayer"},
    "music": {"libmxm", "modplayer", "platform"},
    "sound": {"platform", "assets"},
    "gameplay": {"sound"},
    "graphics": {"gameplay", "sound", "platform", "assets"},
}
ALL_LIBRARIES = set(LIBRARIES)
# The programs sit on top: any library, never another program; the tools may also look at the
# game's and mxm's own code (brackleton-shot runs the game's frame).
PROGRAMS = {
    "game": ALL_LIBRARIES,
    "mxm": ALL_LIBRARIES,
    # C programs of the library's users: only the installed <mxm.h>, nothing of the tree.
    "examples": set(),
    "tools": ALL_LIBRARIES | {"game", "mxm", "tests"},
}
ALLOWED = {**LIBRARIES, **PROGRAMS}
SOURCES = ("*.cpp", "*.h", "*.c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(root, folder):
    for pattern in SOURCES:
        yield from (root / folder).rglob(pattern)


def includes(path):
    return INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace"))


def layer_faults(root):
    faults = []
    for folder, allowed in ALLOWED.items():
        for path in sources(root, folder):
            for name in includes(path):
                top = name.split("/")[0] if "/" in name else folder
                if top != folder and top not in allowed:
                    faults.append(f"{path.relative_to(root)}: includes {name}: {folder}/ may not include {top}/")
    return faults


def cycle_faults(root):
    """Files whose includes lead back to themselves."""
    graph = {}
    for folder in ALLOWED:
        for path in sources(root, folder):
            rel = str(path.relative_to(root))
            graph[rel] = [n for n in includes(path) if (root / n).is_file()]
    faults, state = [], {}

    def visit(node, trail):
        state[node] = 1
        for nxt in graph.get(node, ()):
            if state.get(nxt) == 1:
                loop = trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
                faults.append("include loop: " + " -> ".join(loop))
            elif state.get(nxt) is None:
                visit(nxt, trail + [nxt])
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return faults


def format_faults(root):
    clang_format = shutil.which("clang-format")
    if clang_format is None:
        return ["clang-format is not installed (Debian's clang-format package)"]
    tracked = subprocess.run(["git", "-C", str(root), "ls-files", *SOURCES], capture_output=True,
                             text=True, check=True).stdout.split()
    files = [f for f in tracked if (root / f).is_file()]
    if not files:
        return []
    run = subprocess.run([clang_format, "--dry-run", "-Werror", *files], cwd=root, capture_output=True,
                         text=True)
    changed = sorted({line.split(":")[0] for line in run.stderr.splitlines() if ": error:" in line})
    return [f"{name}: clang-format would change it (clang-format -i {name})" for name in changed]


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    root = Path(args[0] if args else Path(__file__).resolve().parents[2]).resolve()
    faults = layer_faults(root) + cycle_faults(root)
    if "--no-format" not in argv:
        faults += format_faults(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
