#!/usr/bin/env python3
"""Fails when a source file includes a folder it may not use, or two units include each other.

Each folder may use only the folders listed for it below (and itself); the list mirrors the
layout table of the README, where every folder uses only folders above it. Tests, tools and
benchmarks may use everything. A unit is a header with its source file; two units that include
each other's headers are one idea cut in two, or a cycle that an interface should break.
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
    "dialogs": ["platform", "engine", "dialogs"],
    "update": ["platform", "update", "dialogs"],
    "machine": ["platform", "machine"],
    "grid": ["platform", "engine/text", "engine/results", "dialogs", "grid"],
    "grid/printing": ["platform", "engine/text", "engine/results", "dialogs", "grid"],
    "exportwizard": ["platform", "engine/text", "engine/results", "export", "dialogs", "exportwizard"],
    "mainwindow": [
        "platform", "engine", "export", "dialogs", "update", "machine", "grid", "exportwizard",
        "mainwindow",
    ],
    "program": ["platform", "engine", "dialogs", "machine", "mainwindow", "program"],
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


def sources():
    for path in sorted(ROOT.glob("*/**/*")):
        if path.suffix in (".h", ".cpp") and not path.parts[len(ROOT.parts)].startswith("build"):
            yield path


def unit_includes():
    """Maps each unit ("grid/ResultsGrid") to the units whose headers it includes."""
    units = {}
    for path in sources():
        unit = path.relative_to(ROOT).with_suffix("").as_posix()
        headers = units.setdefault(unit, set())
        for kind, header in INCLUDE.findall(path.read_text(errors="replace")):
            if kind == '"' and header.endswith(".h") and header[:-2] != unit:
                headers.add(header[:-2])
    return units


def mutual_units():
    units = unit_includes()
    for unit, used in sorted(units.items()):
        for other in sorted(used):
            if other > unit and unit in units.get(other, ()):
                yield f"{unit} and {other} include each other"


def problems():
    for path in sources():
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
            # A folder's own subfolders are folders of their own, below it in the order.
            own = folder_of(ROOT / header) == folder
            if not own and not any(within(header, a) for a in ALLOWED[folder] if a != folder):
                yield f"{path.relative_to(ROOT)}: includes \"{header}\", outside {folder}'s reach"


def main() -> int:
    found = list(problems()) + list(mutual_units())
    for line in found:
        print(line)
    print(f"include directions: {len(found)} problem(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
