#!/usr/bin/env python3
"""Checks that includes keep to the layers of tools/layers.txt.

Every quoted #include in a source file under a layer's folder must name a
file by its path from the source root (or a generated header, "generated/..."),
lie in the same layer or a lower one, and, in another folder, be that
folder's face. Tests may also include the headers of test_programs/, a
*TestAccess.h, and other tests' support. Prints the graph of folder-to-folder
includes with --graph; exits 1 on an include against the table.
"""
import os
import re
import sys
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCES = ("app", "base", "core", "pipe", "runner", "services", "ui", "test_programs",
           "script_tool", "bench", "packaging")


def read_table():
    """(folder, rank, face) rows, longest folder first so a room wins over its folder."""
    rows = []
    for line in open(os.path.join(ROOT, "tools", "layers.txt"), encoding="utf-8"):
        line = line.split("#", 1)[0].split()
        if line:
            folder, rank, face = line
            rows.append((folder, float(rank), None if face == "-" else face))
    return sorted(rows, key=lambda r: -len(r[0]))


def main():
    table = read_table()

    def layer_of(path):
        for folder, rank, face in table:
            if path == folder or path.startswith(folder + "/"):
                return folder, rank, face
        return None, None, None

    sources = set()
    for top in SOURCES:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            rel = os.path.relpath(folder, ROOT).replace(os.sep, "/")
            sources.update(rel + "/" + f for f in files if f.endswith((".h", ".hpp", ".cpp", ".rc")))
    names = {os.path.basename(s) for s in sources}
    edges, bad = Counter(), []
    for src in sorted(sources):
        text = open(os.path.join(ROOT, src), encoding="utf-8", errors="replace").read()
        own, rank, _ = layer_of(src)
        for name in INCLUDE.findall(text):
            if name.startswith("generated/"):
                continue
            if name not in sources:
                if os.path.basename(name) in names:
                    bad.append(f"{src}: includes \"{name}\"; name it by its path from the source root")
                continue  # not ours
            if own is None:
                continue  # the stand-in tool, the benchmarks, the test programs
            other, other_rank, face = layer_of(name)
            if other is None:
                if not (name.startswith("test_programs/") and "/tests/" in src):
                    bad.append(f"{src}: includes {name}, outside the layers")
                continue
            if other == own:
                continue
            edges[(own, other)] += 1
            if "/tests/" in src and (name.endswith("TestAccess.h") or "/tests/" in name):
                pass
            elif name != face:
                bad.append(f"{src}: includes {name}, not {face}, the face of {other}")
            if other_rank > rank or (other_rank == rank and not own.startswith(other + "/")):
                bad.append(f"{src}: includes {name} ({own} -> {other})")
    if "--graph" in sys.argv:
        for (a, b), n in sorted(edges.items()):
            print(f"{a} -> {b}: {n}")
    for line in bad:
        print("include against the layers:", line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
