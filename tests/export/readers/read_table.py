#!/usr/bin/python3
"""Reads an exported file with Python's own libraries and prints its rows as JSON.

usage: read_table.py FORMAT FILE [DELIMITER]
FORMAT is csv, html, xml, sql or ldif. The output is a JSON array of rows, each an array of
texts; the first row holds the titles where the format has them (for ldif: attribute names).
"""
import csv
import html.parser
import json
import sqlite3
import sys
import xml.etree.ElementTree as ET


def read_csv(path, delimiter):
    with open(path, newline="", encoding="utf-8") as f:
        return [row for row in csv.reader(f, delimiter=delimiter, quotechar='"')]


class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.meta = [], None, {}

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "meta":
            a = dict(attrs)
            if "name" in a:
                self.meta[a["name"]] = a.get("content")
            if "charset" in a:
                self.meta["charset"] = a["charset"]

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_html(path):
    parser = Cells()
    with open(path, encoding="utf-8") as f:
        parser.feed(f.read())
    parser.close()
    assert parser.meta.get("charset", "").upper() == "UTF-8", parser.meta
    assert parser.meta.get("generator") == "Tidemark Export", parser.meta
    return parser.rows


def read_xml(path):
    root = ET.parse(path).getroot()
    assert root.get("generator") == "Tidemark Export"
    columns = root.find("Columns").findall("Column")
    rows = [[c.get("title") for c in columns]]
    for record in root.find("Records").findall("Record"):
        rows.append([(record.find(c.get("field")).text or "") for c in columns])
    return rows


def read_sql(path):
    db = sqlite3.connect(":memory:")
    with open(path, encoding="utf-8") as f:
        db.executescript(f.read())
    (name,) = db.execute("SELECT name FROM sqlite_master WHERE type='table'").fetchone()
    cursor = db.execute('SELECT * FROM "%s" ORDER BY rowid' % name.replace('"', '""'))
    rows = [[d[0] for d in cursor.description]]
    rows += [["" if v is None else str(v) for v in row] for row in cursor]
    return rows


def read_ldif(path):
    import ldif
    with open(path, "rb") as f:
        parser = ldif.LDIFRecordList(f)
        parser.parse()
    names = []
    for _, entry in parser.all_records:
        for name in entry:
            if name not in names:
                names.append(name)
    rows = [names]
    for dn, entry in parser.all_records:
        rows.append([entry[n][0].decode("utf-8") if n in entry else "" for n in names])
    return rows


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "csv":
        rows = read_csv(path, sys.argv[3] if len(sys.argv) > 3 else ",")
    else:
        rows = {"html": read_html, "xml": read_xml, "sql": read_sql, "ldif": read_ldif}[kind](path)
    json.dump(rows, sys.stdout)


main()
