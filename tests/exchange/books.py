#!/usr/bin/env python3
"""Workbooks made by other programs' libraries for the import tests, and the text export read back."""
import csv
import datetime
import io
import json
import sys
import zipfile


def xls_from_xlsx(src, dst):
    """Copies the first sheet of an .xlsx (openpyxl) into a BIFF8 .xls (xlwt), cell by cell."""
    import openpyxl
    import xlwt
    sheet = openpyxl.load_workbook(src).worksheets[0]
    book = xlwt.Workbook(encoding="utf-8")
    out = book.add_sheet("员工")
    for r, row in enumerate(sheet.iter_rows(values_only=True)):
        for c, v in enumerate(row):
            if v is not None:
                out.write(r, c, v)
    book.save(dst)


def xls_kinds(dst):
    """A BIFF8 sheet with each kind of cell."""
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    s = book.add_sheet("甲")
    s.write(0, 0, "员工编号")
    s.write(0, 1, "张三丰")
    s.write(0, 2, 42)
    s.write(0, 3, 1.5)
    s.write(0, 4, True)
    s.write(0, 5, datetime.date(2018, 8, 28), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
    s.write(2, 0, "第三行")
    book.add_sheet("乙").write(0, 0, "second sheet")
    book.save(dst)


def xls_encrypted(dst):
    """A BIFF8 workbook whose globals carry a FILEPASS record: what a password-protected file has."""
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    book.add_sheet("s").write(0, 0, "secret")
    bof = book._Workbook__bof_rec
    filepass = b"\x2f\x00\x36\x00" + b"\x01\x00\x01\x00\x01\x00" + bytes(48)
    book._Workbook__bof_rec = lambda: bof() + filepass
    book.save(dst)


def xlsx_handmade(dst):
    """An .xlsx written by hand: shared and inline strings with phonetic runs, cached formula results,
    booleans, errors, a date style, a skipped row and cells without references."""
    sheet = """<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><r><t>内联</t></r><r><t>文字</t></r></is></c>
<c r="C1"><f>1+1</f><v>2</v></c><c r="D1" t="str"><f>"公"&amp;"式"</f><v>公式</v></c><c r="E1" t="b"><v>1</v></c>
<c r="F1" t="e"><v>#DIV/0!</v></c><c r="G1" s="1"><v>43340</v></c><c r="H1" s="1"><v>43340.5</v></c>
<c r="I1"><v>13800138000</v></c><c r="J1"><v>0.1</v></c></row>
<row r="3"><c t="s"><v>1</v></c><c><v>7</v></c></row>
</sheetData></worksheet>"""
    strings = """<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">
<si><t>员工编号</t><rPh sb="0" eb="1"><t>YUAN</t></rPh></si><si><r><t>第</t></r><r><t>三行</t></r></si></sst>"""
    styles = """<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>
<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>"""
    workbook = """<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<bookViews><workbookView activeTab="1"/></bookViews>
<sheets><sheet name="其他" sheetId="1" r:id="rId1"/><sheet name="员工" sheetId="2" r:id="rId2"/></sheets></workbook>"""
    rels = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/other.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""
    other = """<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData><row r="1"><c r="A1"><v>99</v></c></row></sheetData></worksheet>"""
    with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", rels)
        z.writestr("xl/worksheets/sheet2.xml", sheet)
        z.writestr("xl/worksheets/other.xml", other)
        z.writestr("xl/sharedStrings.xml", strings)
        z.writestr("xl/styles.xml", styles)


def xlsx_escapes(dst):
    """Texts escaped as ECMA-376 has it (_xHHHH_), in a shared string, an inline string and a formula's
    cached text."""
    workbook = ('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                '<sheets><sheet name="s" sheetId="1" r:id="rId1"/></sheets></workbook>')
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    strings = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
               '<si><t>a_x000d_b</t></si><si><r><t>_x005F_x0041_</t></r></si></sst>')
    sheet = ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
             '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>x_x0001_y</t></is></c>'
             '<c r="C1" t="s"><v>1</v></c><c r="D1" t="str"><f>A1</f><v>c_x000D_d</v></c></row>'
             '</sheetData></worksheet>')
    with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", rels)
        z.writestr("xl/sharedStrings.xml", strings)
        z.writestr("xl/worksheets/sheet1.xml", sheet)


def xlsx_bomb(dst, megabytes):
    """A small zip whose sheet unpacks to many megabytes of one repeated row."""
    head = '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
    workbook = ('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                '<sheets><sheet name="s" sheetId="1" r:id="rId1"/></sheets></workbook>')
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
    with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", rels)
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
            f.write(head.encode())
            block = b" " * (1024 * 1024)
            for _ in range(megabytes):
                f.write(block)
            f.write(b"</sheetData></worksheet>")


IMPORT_BOOKS = {
    # Row 3 has cells but no employee number; row 4 is complete.
    "gap": [["N1", "甲"], ["N2", "乙"], [None, "丙", "销售部"], ["N4", "丁"]],
    "empty": [],
    "no-numbers": [[None, "甲", "财务部"], [None, "乙"]],
    "twice": [["E101", "甲"], ["E102"], ["E103"], ["E104"], ["E105"], ["E101", "重复"]],
    # A clerk's own sheet: titles in its own order and spelling, a column the program does not have,
    # a date cell, dates typed, an ID number as text and a phone number as a number.
    "clerk": [["工号", "姓名", " 部门 ", "出生日期：", "身份证号码", "手机", "备注", "工资", "性别"],
              ["A01", " 张三 ", "销售部", datetime.date(1990, 1, 5), "11010519900105123X", 13800138000, "老员工",
               5000, "M"],
              ["A02", "李四", "财务部", "1992年3月15日", "110105199203151234", "13900139000", None, 6000.5, "f"],
              ["A03", "王五", "一组", 19951231, "110105951231123", None, "  ", None, "女"]],
    # Row 3's ID number was typed into a number cell: the last digits are gone.
    "clerk-id-number": [["工号", "姓名", "身份证号码"], ["A01", "张三", "11010519900105123X"],
                        ["A02", "李四", 110105199203151234]],
    "clerk-bad-date": [["工号", "姓名", "出生日期"], ["A01", "张三", "2023/2/29"]],
    "clerk-no-number": [["姓名", "部门"], ["张三", "销售部"]],
    # A clerk's roster: a title line above the titles, a wholly empty row and a row of spaces in the
    # middle, departments the tree does not have yet, and one it has.
    "roster": [["某某精密机械有限公司员工花名册（2024年12月）"],
               ["序号", "工号", "姓名", "部门", "性别", "入职日期"],
               [1, "G001", "赵一", "生产部", "男", "2020-03-01"],
               [2, "G002", "钱二", "质检部", "女", "2021/4/2"],
               [3, "G003", "孙三", "生产部", "男", None],
               [],
               ["  ", None, "   "],
               [4, "G004", "李四", "财务部", "女", "2019年5月6日"],
               [5, "G005", "周五", "生产部", "男", None],
               [],
               [6, "G006", "吴六", "质检部", "男", None]],
}


def import_book(kind, dst):
    """A workbook for the import's refusals, .xls by xlwt or .xlsx by openpyxl by the name's extension."""
    rows = IMPORT_BOOKS[kind]
    if dst.endswith(".xlsx"):
        import openpyxl
        book = openpyxl.Workbook()
        sheet = book.active
        for r, row in enumerate(rows):
            for c, v in enumerate(row):
                if v is not None:
                    sheet.cell(row=r + 1, column=c + 1, value=v)
        book.save(dst)
    else:
        import xlwt
        book = xlwt.Workbook(encoding="utf-8")
        sheet = book.add_sheet("员工")
        day = xlwt.easyxf(num_format_str="yyyy-mm-dd")
        for r, row in enumerate(rows):
            for c, v in enumerate(row):
                if isinstance(v, datetime.date):
                    sheet.write(r, c, v, day)
                elif v is not None:
                    sheet.write(r, c, v)
        book.save(dst)


def read_text_export(path):
    """The text export as the csv module reads it: GB18030, tab-separated, double quotes."""
    with open(path, "rb") as f:
        data = f.read().decode("gb18030")
    rows = list(csv.reader(io.StringIO(data, newline=""), delimiter="\t", quotechar='"'))
    return {"rows": rows, "crlf": data.count("\r\n"), "bytes": len(data)}


cmd = sys.argv[1]
if cmd == "xls-from-xlsx":
    xls_from_xlsx(sys.argv[2], sys.argv[3])
elif cmd == "xls-kinds":
    xls_kinds(sys.argv[2])
elif cmd == "xls-encrypted":
    xls_encrypted(sys.argv[2])
elif cmd == "xlsx-handmade":
    xlsx_handmade(sys.argv[2])
elif cmd == "xlsx-escapes":
    xlsx_escapes(sys.argv[2])
elif cmd == "xlsx-bomb":
    xlsx_bomb(sys.argv[2], int(sys.argv[3]))
elif cmd == "import-book":
    import_book(sys.argv[2], sys.argv[3])
elif cmd == "read-text":
    json.dump(read_text_export(sys.argv[2]), sys.stdout, ensure_ascii=False)
else:
    sys.exit("unknown command " + cmd)
