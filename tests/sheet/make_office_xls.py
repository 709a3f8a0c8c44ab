#!/usr/bin/env python3
"""Writes tests/sheet/office.xls: a workbook made by an office program (LibreOffice Calc saving as
"Excel 97-2003"), so that the .xls reader is tested on a real writer's records: shared strings long
enough to run on in CONTINUE records, numbers in MULRK records, formulas with their last results,
date, time and custom date styles. Needs python3-openpyxl and libreoffice-calc-nogui.

Usage: make_office_xls.py"""
import datetime
import os
import shutil
import subprocess
import tempfile

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "员工"
ws["A1"] = "员工编号"
ws["B1"] = "张三丰"
ws["C1"] = 42
ws["D1"] = 1.5
ws["E1"] = True
ws["F1"] = datetime.date(2018, 8, 28)
ws["F1"].number_format = "yyyy-mm-dd"
ws["G1"] = datetime.datetime(2018, 8, 28, 12, 30, 15)
ws["G1"].number_format = "yyyy-mm-dd hh:mm:ss"
ws["H1"] = datetime.time(8, 5, 9)
ws["H1"].number_format = "hh:mm:ss"
ws["I1"] = datetime.date(2001, 2, 3)
ws["I1"].number_format = 'yyyy"年"m"月"d"日"'
ws["J1"] = 0.25
ws["J1"].number_format = "0.00"
ws["K1"] = 13800138000
ws["L1"] = "=1+1"
ws["M1"] = "=1/0"
ws["N1"] = False
for c in range(6):
    ws.cell(row=2, column=c + 1, value=c + 1)
ws.cell(row=2, column=7, value=-2.5)
ws.cell(row=2, column=8, value=123456789)
ws.cell(row=2, column=9, value=0.01)
ws["A4"] = "第三行"
ws["B4"] = "x" * 9000
ws["C4"] = "长" * 5000
wb.create_sheet("乙")["A1"] = "second sheet"

with tempfile.TemporaryDirectory() as tmp:
    src = os.path.join(tmp, "office.xlsx")
    wb.save(src)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + tmp + "/profile", "--headless",
                    "--convert-to", "xls", "--outdir", tmp, src], check=True, capture_output=True)
    shutil.copy(os.path.join(tmp, "office.xls"), os.path.join(here, "office.xls"))
