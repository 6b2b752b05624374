"""Reads an exported file with a library no one in this project wrote and prints what it holds.

Usage: read_back.py KIND FILE, KIND one of xlsx, xls, docx, dbf, sav. Prints "#key=value" lines for metadata, then one line per sheet
row or table record, cells separated by tabs, each cell tagged by its type: s: text, n: number,
d: date (ISO), e: empty.
"""
import datetime
import sys


def cell(value):
    if value is None or value == "":
        return "e:"
    if isinstance(value, datetime.datetime):
        return "d:" + value.date().isoformat()
    if isinstance(value, datetime.date):
        return "d:" + value.isoformat()
    if isinstance(value, bool):
        return "s:" + str(value)
    if isinstance(value, (int, float)):
        return "n:%d" % value if float(value).is_integer() else "n:%r" % value
    return "s:" + str(value)


def xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    print("#creator=%s" % book.properties.creator)
    first = list(sheet.iter_rows(min_row=1, max_row=1))[0] if sheet.max_row else []
    print("#titlebold=%s" % " ".join(str(int(bool(c.font.b))) for c in first))
    print("#titlealign=%s" % " ".join(str(c.alignment.horizontal) for c in first))
    letters = [openpyxl.utils.get_column_letter(i + 1) for i in range(sheet.max_column)]
    print("#widths=%s" % " ".join("%g" % round(sheet.column_dimensions[l].width or 0) for l in letters))
    formats = sorted({c.number_format for row in sheet.iter_rows(min_row=2) for c in row if c.is_date})
    print("#dateformats=%s" % " ".join(formats))
    for row in sheet.iter_rows(values_only=True):
        print("\t".join(cell(v) for v in row))


def xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    titles = [book.xf_list[sheet.cell_xf_index(0, c)] for c in range(sheet.ncols)] if sheet.nrows else []
    print("#titlebold=%s" % " ".join(str(int(book.font_list[x.font_index].bold)) for x in titles))
    print("#titlealign=%s" % " ".join(str(x.alignment.hor_align) for x in titles))
    print("#widths=%s" % " ".join("%d" % round(sheet.computed_column_width(c) / 256) for c in range(sheet.ncols)))
    formats = set()
    for r in range(sheet.nrows):
        values = []
        for c in range(sheet.ncols):
            item = sheet.cell(r, c)
            if item.ctype == xlrd.XL_CELL_DATE:
                formats.add(book.format_map[book.xf_list[item.xf_index].format_key].format_str)
                values.append("d:" + xlrd.xldate.xldate_as_datetime(item.value, book.datemode).date().isoformat())
            elif item.ctype == xlrd.XL_CELL_EMPTY:
                values.append("e:")
            else:
                values.append(cell(item.value))
        print("\t".join(values))
    print("#dateformats=%s" % " ".join(sorted(formats)))


def docx(path):
    import docx as python_docx
    document = python_docx.Document(path)
    print("#creator=%s" % document.core_properties.author)
    table = document.tables[0]
    first = table.rows[0].cells
    print("#titlebold=%s" % " ".join(str(int(bool(c.paragraphs[0].runs[0].bold))) for c in first))
    print("#titlealign=%s" % " ".join(str(c.paragraphs[0].alignment) for c in first))
    for row in table.rows:
        print("\t".join(cell(c.text) for c in row.cells))


def dbf(path):
    import dbfread
    table = dbfread.DBF(path, load=True)
    print("#fields=%s" % " ".join("%s:%s:%d" % (f.name, f.type, f.length) for f in table.fields))
    print("#changedrecently=%d" % (abs((datetime.date.today() - table.date).days) <= 1))
    print("#encoding=%s" % table.encoding)
    print("\t".join("s:" + n for n in table.field_names))
    for record in table.records:
        print("\t".join(cell(v) for v in record.values()))


def sav(path):
    """Reads through ReadStat's own command-line tools: the data as CSV, the variables as JSON."""
    import csv
    import io
    import json
    import os
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        meta_path = os.path.join(folder, "meta.json")
        subprocess.run(["extract_metadata", path, meta_path], check=True, capture_output=True)
        with open(meta_path, encoding="utf-8") as meta_file:
            variables = json.load(meta_file)["variables"]
    data = subprocess.run(["readstat", path, "-"], check=True, capture_output=True).stdout.decode("utf-8")
    print("#labels=%s" % "|".join(v.get("label", "") for v in variables))
    print("#types=%s" % " ".join("%s:%s" % (v["type"], v.get("format", "")) for v in variables))
    print("#patterns=%s" % " ".join(v.get("pattern", "") for v in variables if v.get("pattern")))
    rows = list(csv.reader(io.StringIO(data)))
    print("\t".join("s:" + n for n in rows[0]))
    start = datetime.date(1582, 10, 14)
    for row in rows[1:]:
        cells = []
        for variable, value in zip(variables, row):
            if value == "":
                cells.append("e:")
            elif variable.get("format") == "DATE":
                cells.append("d:" + (start + datetime.timedelta(seconds=float(value))).isoformat())
            elif variable["type"] == "NUMERIC":
                cells.append(cell(float(value)))
            else:
                cells.append("s:" + value)
        print("\t".join(cells))


if __name__ == "__main__":
    {"xlsx": xlsx, "xls": xls, "docx": docx, "dbf": dbf, "sav": sav}[sys.argv[1]](sys.argv[2])
