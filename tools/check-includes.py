#!/usr/bin/env python3
"""Fails when a source file includes a folder it may not use.

Each folder may use only the folders listed for it below (and itself); the list mirrors the
layout table of the README. Tests, tools and benchmarks may use everything.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The top-level headers of platform/ (exceptions, conversions, atomic files) without its layers.
TOP = "platform:top"
ALLOWED = {
    "platform": [TOP],
    "platform/net": [TOP],
    "platform/registry": [TOP],
    "platform/tables": [TOP],
    "engine/text": ["platform", "engine/text"],
    "engine/script": ["platform", "engine/text", "engine/script"],
    "engine/results": ["platform", "engine/text", "engine/results"],
    "engine/pages": ["platform", "engine/text", "engine/script", "engine/results", "engine/pages"],
    "engine/http": ["platform", "engine/text", "engine/http"],
    "engine/poll": ["platform", "engine"],
    "export": ["platform", "engine/text", "export"],
    "update": ["platform", "update", "dialogs"],
    "dialogs": ["platform", "engine", "dialogs"],
    "mainwindow": ["platform", "engine", "export", "dialogs", "update", "mainwindow"],
}
# Folders whose code never sees Qt.
QT_FREE = ["platform", "engine", "export"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r"^Q[A-Za-z]*(/|$)")


def folder_of(path: pathlib.Path) -> str:
    parts = path.relative_to(ROOT).parts[:-1]
    for depth in range(len(parts), 0, -1):
        candidate = "/".join(parts[:depth])
        if candidate in ALLOWED:
            return candidate
    return ""


def within(target: str, allowed: str) -> bool:
    if allowed == TOP:
        return target.count("/") == 1 and target.startswith("platform/")
    return target.startswith(allowed + "/")


def problems():
    for path in sorted(ROOT.glob("*/**/*")):
        if path.suffix not in (".h", ".cpp") or path.parts[len(ROOT.parts)].startswith("build"):
            continue
        folder = folder_of(path)
        if not folder:
            continue
        for kind, header in INCLUDE.findall(path.read_text(errors="replace")):
            if kind == "<":
                if QT_HEADER.match(header) and folder.split("/")[0] in QT_FREE:
                    yield f"{path.relative_to(ROOT)}: Qt header <{header}> in a Qt-free folder"
                continue
            if "/" not in header:
                continue
            if not any(within(header, a) for a in ALLOWED[folder] + [folder]):
                yield f"{path.relative_to(ROOT)}: includes \"{header}\", outside {folder}'s reach"


def main() -> int:
    found = list(problems())
    for line in found:
        print(line)
    print(f"include directions: {len(found)} problem(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
