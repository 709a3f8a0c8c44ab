#!/usr/bin/env python3
"""Prints the first sheet of an .xls (xlrd) or .xlsx (openpyxl) file as JSON, for the export tests."""
import json
import sys


def cell(kind, value=None):
    return [kind] if kind == "e" else [kind, value]


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    kinds = {xlrd.XL_CELL_TEXT: "s", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_EMPTY: "e",
             xlrd.XL_CELL_BLANK: "e"}
    rows = []
    for r in range(sheet.nrows):
        rows.append([cell(kinds.get(sheet.cell_type(r, c), "?"), sheet.cell_value(r, c))
                     for c in range(sheet.row_len(r))])
    return {"rows": rows}


def read_xlsx(path):
    import re
    import zipfile

    import openpyxl
    from openpyxl.utils import get_column_letter
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = []
    for row in sheet.iter_rows():
        out = []
        for c in row:
            if c.value is None:
                out.append(cell("e"))
            elif isinstance(c.value, str):
                out.append(cell("s", c.value))
            else:
                out.append(cell("n", float(c.value)))
        rows.append(out)
    columns = sheet.max_column
    # The cells the file holds, blank ones included, which the values above do not tell apart.
    with zipfile.ZipFile(path) as z:
        cells = len(re.findall(rb"<c[ >/]", z.read("xl/worksheets/sheet1.xml")))
    return {"sheet": sheet.title, "rows": rows, "cells": cells,
            "bold": [bool(sheet.cell(row=1, column=i + 1).font.b) for i in range(columns)],
            "formats": [sheet.cell(row=2, column=i + 1).number_format for i in range(columns)],
            "columnFormats": [sheet.column_dimensions[get_column_letter(i + 1)].number_format
                              for i in range(columns)]}


path = sys.argv[1]
result = read_xlsx(path) if path.lower().endswith(".xlsx") else read_xls(path)
# Trailing empty cells are the reader's business, not the file's.
for row in result["rows"]:
    while row and row[-1] == ["e"]:
        row.pop()
json.dump(result, sys.stdout, ensure_ascii=False)
