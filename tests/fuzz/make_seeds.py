#!/usr/bin/env python3
"""Writes the small generated seed files of the fuzzers into tests/fuzz/seeds (the photos come from
ImageMagick and the templates and lists from resources/, see docs/reliability.md)."""
import datetime
import os
import struct
import sys

import openpyxl
import xlwt

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def put(kind, name, data):
    os.makedirs(os.path.join(here, kind), exist_ok=True)
    with open(os.path.join(here, kind, name), "wb") as f:
        f.write(data)


def gbk(s):
    return s.encode("gb18030")


def record(rid, body):
    return struct.pack("<HH", rid, len(body)) + body


def cell(row, col):
    return struct.pack("<HH", row, col) + b"\0\0\0"


def biff2():
    out = record(0x0009, struct.pack("<HH", 0x0002, 0x0010))
    out += record(0x0042, struct.pack("<H", 936))
    out += record(0x0000, struct.pack("<HHHH", 0, 3, 0, 4))
    name = gbk("张三")
    out += record(0x0004, cell(0, 0) + bytes([len(name)]) + name)
    out += record(0x0002, cell(0, 1) + struct.pack("<H", 42))
    out += record(0x0003, cell(0, 2) + struct.pack("<d", 3.25))
    out += record(0x0005, cell(1, 0) + bytes([1, 0]))
    out += record(0x0005, cell(1, 1) + bytes([0x07, 1]))
    # A formula with a text result, followed by its STRING record.
    out += record(0x0006, cell(2, 0) + bytes([0, 0, 0, 0, 0, 0]) + b"\xff\xff" + b"\0" + b"\0\0")
    out += record(0x0007, bytes([2]) + b"ok")
    out += record(0x0006, cell(2, 1) + struct.pack("<d", 1.5) + b"\0" + b"\0\0")
    out += record(0x000A, b"")
    put("biff2", "cells.xls", out)
    put("biff2", "western.xls", record(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0, 0))
        + record(0x0042, struct.pack("<H", 1252)) + record(0x0004, cell(0, 0) + b"\x03caf") + record(0x000A, b""))


def xls():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("员工")
    ws.write(0, 0, "姓名")
    ws.write(0, 1, "出生日期")
    ws.write(0, 2, "工资")
    ws.write(1, 0, "李四")
    ws.write(1, 1, datetime.date(1980, 5, 17), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
    ws.write(1, 2, 1234.5)
    ws.write(2, 0, True)
    ws.write(2, 2, xlwt.Formula("C2*2"))
    path = os.path.join(here, "xls", "small.xls")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    wb.save(path)


def xlsx():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "员工"
    ws.append(["姓名", "出生日期", "工资", "在职"])
    ws.append(["王五", datetime.date(1979, 1, 2), 2345.75, True])
    ws.append(["赵六", datetime.datetime(2001, 3, 4, 5, 6, 7), None, False])
    ws["F4"] = "=1/0"
    path = os.path.join(here, "xlsx", "small.xlsx")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    wb.save(path)


def tabtext():
    rows = [["姓名", "部门", "备注"], ["张三", "人事部", '说"明"'], ["李四", "", "两\r\n行\t值"]]
    out = b""
    for row in rows:
        for v in row:
            if any(c in v for c in '\t\r\n"'):
                v = '"' + v.replace('"', '""') + '"'
            out += gbk(v) + b"\t"
        out += b"\r\n"
    put("tabtext", "export.txt", out)


def qstring(s):
    b = s.encode("utf-16-be")
    return struct.pack(">I", len(b)) + b


def frp():
    out = b"HRFRP\x1a" + struct.pack(">Iff", 1, 210, 297)
    style = struct.pack(">fBHIIBfIf", 10.0, 1, 0x81, 0xff000000, 0, 15, 0.2, 0xff000000, 0.8)
    out += struct.pack(">I", 1) + style
    image = open(os.path.join(here, "bmp", "rgb24.bmp"), "rb").read()
    out += struct.pack(">I", 1) + struct.pack(">I", len(image)) + image
    out += struct.pack(">I", 2)
    item_text = struct.pack(">BBHffff", 0, 0, 0, 10, 10, 50, 8) + qstring("人事档案 第1页") + struct.pack(">i", -1)
    item_total = struct.pack(">BBHffff", 0, 1, 0, 10, 20, 50, 8) + qstring("共\ue000页") + struct.pack(">i", -1)
    item_pic = struct.pack(">BBHffff", 1, 0, 0, 10, 30, 30, 40) + qstring("") + struct.pack(">i", 0)
    out += struct.pack(">I", 3) + item_text + item_total + item_pic
    item_line = struct.pack(">BBHffff", 2, 0, 0, 10, 10, 100, 0) + qstring("") + struct.pack(">i", -1)
    out += struct.pack(">I", 1) + item_line
    put("frp", "two-pages.frp", out)


def lists():
    put("listfile", "listview.txt", gbk("学历\r\n\t大学\r\n\t 中专 \r\n@2\r\n职务\n@\r\n\r\n性别\r\t男\r\t女"))


biff2()
xls()
xlsx()
tabtext()
frp()
lists()
print("seeds written to", here, file=sys.stderr)
