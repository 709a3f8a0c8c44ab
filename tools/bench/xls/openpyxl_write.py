#!/usr/bin/python3
"""Writes the rows of a query into an .xlsx with openpyxl's write-only workbook, as the export does:
a title row of field names, text fields as text, whole and real numbers as numbers, empty values and
photos left out. Prints the milliseconds the writing took (the database read included).
Usage: openpyxl_write.py DATABASE QUERY OUT.xlsx"""
import sqlite3
import sys
import time

import openpyxl


def kind(declared):
    d = (declared or "").upper()
    if "INT" in d:
        return int
    if any(t in d for t in ("REAL", "FLOA", "DOUB", "NUMERIC", "DECIMAL", "MONEY", "CURRENCY")):
        return float
    if any(t in d for t in ("BLOB", "IMAGE", "GRAPHIC", "PICTURE", "BINARY")):
        return None
    return str


def main():
    database, query, out = sys.argv[1:4]
    start = time.monotonic()
    db = sqlite3.connect(database)
    db.text_factory = lambda b: b.decode("utf-8", "replace")
    cursor = db.execute(query)
    names = [d[0] for d in cursor.description]
    table = query.split(" from ", 1)[1].split()[0]
    declared = {r[1].lower(): r[2] for r in db.execute("pragma table_info(%s)" % table)}
    kinds = [kind(declared.get(n.lower())) for n in names]
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Sheet1")
    sheet.append(names)
    for row in cursor:
        out_row = []
        for k, v in zip(kinds, row):
            if v is None or k is None:
                out_row.append(None)
            elif k is str:
                out_row.append(v if isinstance(v, str) else str(v))
            elif isinstance(v, (int, float)):
                out_row.append(v)
            else:  # text in a number column: its number, as the export converts it
                try:
                    out_row.append(k(float(v)) if str(v).strip() else None)
                except ValueError:
                    out_row.append(0)
        sheet.append(out_row)
    book.save(out)
    print("%.1f" % ((time.monotonic() - start) * 1000))


if __name__ == "__main__":
    main()
