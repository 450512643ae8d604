#!/usr/bin/env python3
"""Checks that includes point one way: app -> ui -> runner -> services, pipe -> core -> base.

Every quoted #include of a source file under a layer's folder is resolved to
the header it names (by path relative to the includer, else by file name,
which is unique in the tree) and must lie in the same layer or a lower one.
Tests may also include the headers of test_programs/. Another folder's header
is included only through that folder's face: the header that says "Other
folders include this header", or the folder's only header that others use (a
test may also include a *TestAccess.h, and other tests' support). Prints the graph of folder-to-folder
includes with --graph; exits 1 on an include that points up or past a face.
"""
import os
import re
import sys
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Folder prefix -> rank; a folder may include its own rank or lower ones.
# Siblings of one rank do not include each other (services and pipe; the
# core's jobs, log and kill), except where a folder names one it builds on.
LAYERS = [
    ("app", 5), ("ui/layout", 3), ("ui/parts", 3.5), ("ui", 4), ("runner", 3), ("services/files", 2.2), ("services", 2), ("pipe/text_buffer", 1.5), ("pipe", 2),
    ("core/files", 1), ("core/jobs", 1.5), ("core/batch", 1.7), ("core/log", 1.5), ("core/diff", 1.5), ("core/kill", 1.5), ("core/input", 1.5), ("core/settings", 1.5), ("base", 0),
]
OUTSIDE = ("test_programs", "script_tool", "bench", "build", ".git")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
FACE_MARK = "Other folders include this header"


def layer_of(path):
    for prefix, rank in LAYERS:
        if path == prefix or path.startswith(prefix + "/"):
            return prefix, rank
    return None, None


def main():
    sources, by_name = [], {}
    for folder, dirs, files in os.walk(ROOT):
        rel = os.path.relpath(folder, ROOT).replace(os.sep, "/")
        if rel.split("/")[0] in OUTSIDE and rel.split("/")[0] != "test_programs":
            dirs[:] = []
            continue
        for f in files:
            if f.endswith((".h", ".cpp")):
                path = f if rel == "." else rel + "/" + f
                sources.append(path)
                by_name.setdefault(f, []).append(path)
    faces = {}
    for src in sources:
        if src.endswith(".h") and FACE_MARK in open(os.path.join(ROOT, src), encoding="utf-8").read():
            faces[layer_of(src)[0]] = src
    edges, bad, used_from_outside = Counter(), [], {}
    for src in sources:
        own, rank = layer_of(src)
        if own is None:
            continue
        text = open(os.path.join(ROOT, src), encoding="utf-8", errors="replace").read()
        for name in INCLUDE.findall(text):
            beside = os.path.normpath(os.path.join(os.path.dirname(src), name)).replace(os.sep, "/")
            if beside in sources:
                target = beside
            elif name.startswith(("form_test_child/", "arg_echo/")) or name in ("Spew.h", "Escaped.h"):
                continue  # the test programs' shared headers
            elif len(by_name.get(os.path.basename(name), [])) == 1:
                target = by_name[os.path.basename(name)][0]
            else:
                continue  # generated (TolvaneVersion.h) or not ours
            other, other_rank = layer_of(target)
            if other is None or other == own:
                continue
            edges[(own, other)] += 1
            if "/tests/" in src and (target.endswith("TestAccess.h") or "/tests/" in target):
                pass
            elif other in faces:
                if target != faces[other]:
                    bad.append(f"{src}: includes {target}, not {faces[other]}, the face of {other}")
            else:
                used_from_outside.setdefault(other, set()).add(target)
            if other_rank > rank or (other_rank == rank and not own.startswith(other + "/")):
                bad.append(f"{src}: includes {target} ({own} -> {other})")
    for folder, headers in sorted(used_from_outside.items()):
        if len(headers) > 1:
            bad.append(f"{folder}: other folders include {', '.join(sorted(headers))}; give it one face")
    if "--graph" in sys.argv:
        for (a, b), n in sorted(edges.items()):
            print(f"{a} -> {b}: {n}")
    for line in bad:
        print("include against the layers:", line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
