#!/usr/bin/env python3
"""Prints every sheet of a grid's .xlsx as JSON for the hand-over tests: name, row count, the title row
with its bold flags, column widths and formats, and the first and last data rows."""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    rows = [[c.value for c in row] for row in sheet.iter_rows()]
    columns = sheet.max_column if rows else 0
    sheets.append({
        "name": sheet.title,
        "rows": len(rows),
        "titles": rows[0] if rows else [],
        "bold": [bool(sheet.cell(row=1, column=i + 1).font.b) for i in range(columns)],
        "widths": [sheet.column_dimensions[get_column_letter(i + 1)].width for i in range(columns)],
        "formats": [sheet.cell(row=2, column=i + 1).number_format for i in range(columns)],
        "first": rows[1] if len(rows) > 1 else [],
        "last": rows[-1] if len(rows) > 1 else [],
    })
json.dump({"active": book.active.title, "sheets": sheets}, sys.stdout, ensure_ascii=False)
