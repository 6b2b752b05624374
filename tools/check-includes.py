#!/usr/bin/env python3
"""Fails when a source file includes a folder it may not use, or two units include each other.

Each folder may use only the folders listed for it in tools/layout.json (and itself); the README's
layout table is made from the same file (--write-readme), and a table that no longer matches it
fails the check. Tests, tools and
benchmarks may use everything. A unit is a header with its source file; two units that include
each other's headers are one idea cut in two, or a cycle that an interface should break.
"""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LAYOUT = ROOT / "tools" / "layout.json"
README = ROOT / "README.md"
# A use of "platform:top" reaches the top-level headers of platform/ without its layers.
TOP = "platform:top"
FOLDERS = json.loads(LAYOUT.read_text())["folders"]
# Folders whose includes are checked; help/, tools/, tests/ and bench/ may use everything.
ALLOWED = {f["folder"]: f["uses"] + [f["folder"]] for f in FOLDERS if "uses" in f}
# Folders whose code never sees Qt.
QT_FREE = [f["folder"] for f in FOLDERS if f.get("qtFree")]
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
                if QT_HEADER.match(header) and folder in QT_FREE:
                    yield f"{path.relative_to(ROOT)}: Qt header <{header}> in a Qt-free folder"
                continue
            if "/" not in header:
                continue
            # A folder's own subfolders are folders of their own, below it in the order.
            own = folder_of(ROOT / header) == folder
            if not own and not any(within(header, a) for a in ALLOWED[folder] if a != folder):
                yield f"{path.relative_to(ROOT)}: includes \"{header}\", outside {folder}'s reach"


def uses_text(entry) -> str:
    uses = [
        "`platform/` (its top files)" if use == TOP else f"`{use}/`" for use in entry.get("uses", [])
    ]
    if entry.get("alsoUses"):
        uses.append(entry["alsoUses"])
    return ", ".join(uses)


def layout_table() -> str:
    lines = ["| folder | holds | may use |", "|---|---|---|"]
    for entry in FOLDERS:
        lines.append(f"| `{entry['folder']}/` | {entry['holds']} | {uses_text(entry)} |".rstrip())
    return "\n".join(lines) + "\n"


TABLE = re.compile(r"^\| folder \| holds \| may use \|\n(?:\|.*\n)*", re.M)


def readme_drift():
    if TABLE.search(README.read_text()).group(0) != layout_table():
        yield "README.md: the layout table differs from tools/layout.json (run with --write-readme)"


def main() -> int:
    if sys.argv[1:] == ["--write-readme"]:
        README.write_text(TABLE.sub(lambda _: layout_table(), README.read_text(), count=1))
        return 0
    found = list(problems()) + list(mutual_units()) + list(readme_drift())
    for line in found:
        print(line)
    print(f"include directions: {len(found)} problem(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
