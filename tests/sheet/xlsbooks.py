#!/usr/bin/env python3
"""BIFF5/BIFF8 workbooks put together record by record in a compound file written here, for the .xls
reader's tests: the forms office programs use (512- and 4096-byte sectors, the mini stream, extra DIFAT
sectors, BIFF5 in code pages) and the damage a reader must refuse (a cut file, a looping or
out-of-range sector chain, a broken shared-string reference).

Usage: xlsbooks.py KIND OUT"""
import struct
import sys

END, FREE, FATSECT, DIFSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFC


# ---- BIFF records -------------------------------------------------------------------------------

def rec(rid, body=b""):
    return struct.pack("<HH", rid, len(body)) + body


def ustr(text, length_bytes=2):
    """A BIFF8 string: compressed when every character fits a byte, else UTF-16."""
    wide = any(ord(c) > 0xFF for c in text)
    head = struct.pack("<H" if length_bytes == 2 else "<B", len(text)) + bytes([1 if wide else 0])
    return head + (text.encode("utf-16-le") if wide else text.encode("latin-1"))


def cell(row, col, xf=0):
    return struct.pack("<HHH", row, col, xf)


def number(row, col, value, xf=0):
    return rec(0x0203, cell(row, col, xf) + struct.pack("<d", value))


def rk_int(value):
    return (value << 2) | 2


def mulrk(row, first, values, xf=0):
    body = struct.pack("<HH", row, first)
    for v in values:
        body += struct.pack("<HI", xf, rk_int(v))
    return rec(0x00BD, body + struct.pack("<H", first + len(values) - 1))


def label8(row, col, text, xf=0):
    return rec(0x0204, cell(row, col, xf) + ustr(text))


def label5(row, col, raw, xf=0):
    return rec(0x0204, cell(row, col, xf) + struct.pack("<H", len(raw)) + raw)


def labelsst(row, col, index, xf=0):
    return rec(0x00FD, cell(row, col, xf) + struct.pack("<I", index))


def boolerr(row, col, value, is_error):
    return rec(0x0205, cell(row, col) + bytes([value, 1 if is_error else 0]))


def formula_text(row, col, text):
    """A formula whose last result was text: the result marker, then a STRING record."""
    result = bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF])
    return rec(0x0006, cell(row, col) + result + b"\0\0" + b"\0\0\0\0" + b"\0\0") + rec(0x0207, ustr(text))


def xf(fmt):
    return rec(0x00E0, struct.pack("<HH", 0, fmt) + bytes(16))


def xf5(fmt):
    return rec(0x00E0, struct.pack("<HH", 0, fmt) + bytes(12))


def workbook(sheets, version=0x0600, globals_records=b"", active=0):
    """A workbook stream: globals (BOF, what is given, one BOUNDSHEET per sheet, EOF), then each
    sheet's BOF, records and EOF. `sheets` holds (name bytes, kind, records)."""
    bof_globals = rec(0x0809, struct.pack("<HH", version, 0x0005) + bytes(12 if version == 0x0600 else 4))
    window = rec(0x003D, struct.pack("<HHHHHHHHH", 0, 0, 0x4000, 0x2000, 0x38, active, 0, 1, 0x258))

    def boundsheet(pos, kind, name):
        return rec(0x0085, struct.pack("<IBB", pos, 0, kind) + name)

    size = len(bof_globals) + len(window) + len(globals_records) + len(rec(0x000A))
    size += sum(len(boundsheet(0, kind, name)) for name, kind, _ in sheets)
    bodies, positions = b"", []
    for name, kind, records in sheets:
        positions.append(size + len(bodies))
        sheet_kind = 0x0010 if kind == 0 else 0x0020
        bof = rec(0x0809, struct.pack("<HH", version, sheet_kind) + bytes(12 if version == 0x0600 else 4))
        bodies += bof + records + rec(0x000A)
    out = bof_globals + window + globals_records
    for (name, kind, _), pos in zip(sheets, positions):
        out += boundsheet(pos, kind, name)
    return out + rec(0x000A) + bodies


def sheet_name(text):
    return ustr(text, length_bytes=1)


# ---- the compound file --------------------------------------------------------------------------

def compound(streams, shift=9, fat_sectors=None):
    """A compound file holding `streams` (name, bytes) under the root. Streams under 4,096 bytes go
    to the mini stream. Returns the bytes and where things are, for the damage made afterwards."""
    size = 1 << shift
    per = size // 4
    big = [(n, d) for n, d in streams if len(d) >= 4096]
    small = [(n, d) for n, d in streams if len(d) < 4096]

    def sectors(n):
        return (n + size - 1) // size

    mini = b""
    mini_fat = []
    mini_start = {}
    for name, data in small:
        count = (len(data) + 63) // 64
        mini_start[name] = len(mini_fat) if count else END
        for i in range(count):
            mini_fat.append(len(mini_fat) + 1 if i + 1 < count else END)
        mini += data + bytes(count * 64 - len(data))
    entries = 1 + len(streams)
    dir_count = sectors(entries * 128)
    minifat_count = sectors(len(mini_fat) * 4)
    mini_count = sectors(len(mini))
    data_count = dir_count + minifat_count + mini_count + sum(sectors(len(d)) for _, d in big)
    fat_count = 1
    while True:
        difat_count = 0 if fat_count <= 109 else (fat_count - 109 + per - 2) // (per - 1)
        if fat_count * per >= fat_count + difat_count + data_count:
            break
        fat_count += 1
    if fat_sectors and fat_sectors > fat_count:
        fat_count = fat_sectors
        difat_count = 0 if fat_count <= 109 else (fat_count - 109 + per - 2) // (per - 1)
    fat = [FREE] * (fat_count * per)
    at = 0
    fat_ids = list(range(at, at + fat_count))
    for s in fat_ids:
        fat[s] = FATSECT
    at += fat_count
    difat_ids = list(range(at, at + difat_count))
    for s in difat_ids:
        fat[s] = DIFSECT
    at += difat_count

    def place(count):
        nonlocal at
        first = at if count else END
        for i in range(count):
            fat[at + i] = at + i + 1 if i + 1 < count else END
        at += count
        return first

    dir_first = place(dir_count)
    minifat_first = place(minifat_count)
    mini_first = place(mini_count)
    starts = {}
    for name, data in big:
        starts[name] = place(sectors(len(data)))
    total = at

    def entry(name, kind, start, length, child=FREE, right=FREE):
        raw = name.encode("utf-16-le") + b"\0\0"
        return (raw + bytes(64 - len(raw)) + struct.pack("<HBB", len(raw), kind, 1)
                + struct.pack("<III", FREE, right, child) + bytes(16 + 4 + 16)
                + struct.pack("<IQ", start, length))

    directory = entry("Root Entry", 5, mini_first, len(mini), child=1 if streams else FREE)
    for i, (name, data) in enumerate(streams):
        start = starts[name] if name in starts else mini_start[name]
        directory += entry(name, 2, start, len(data), right=i + 2 if i + 1 < len(streams) else FREE)
    directory += bytes(dir_count * size - len(directory))

    header = bytes.fromhex("d0cf11e0a1b11ae1") + bytes(16)
    header += struct.pack("<HHHHH", 0x3E, 3 if shift == 9 else 4, 0xFFFE, shift, 6) + bytes(6)
    header += struct.pack("<IIIIIIIII", dir_count if shift == 12 else 0, fat_count, dir_first, 0, 4096,
                          minifat_first, minifat_count, difat_ids[0] if difat_ids else END, difat_count)
    header_difat = fat_ids[:109] + [FREE] * (109 - min(109, fat_count))
    header += struct.pack("<109I", *header_difat)
    header += bytes(size - len(header))

    body = bytearray()
    fat_bytes = struct.pack("<%dI" % len(fat), *fat)
    body += fat_bytes
    rest = fat_ids[109:]
    for i, s in enumerate(difat_ids):
        chunk = rest[i * (per - 1):(i + 1) * (per - 1)]
        chunk += [FREE] * (per - 1 - len(chunk))
        body += struct.pack("<%dI" % per, *(chunk + [difat_ids[i + 1] if i + 1 < len(difat_ids) else END]))
    body += directory
    mf = mini_fat + [FREE] * (minifat_count * per - len(mini_fat))
    body += struct.pack("<%dI" % len(mf), *mf)
    body += mini + bytes(mini_count * size - len(mini))
    for name, data in big:
        body += data + bytes(sectors(len(data)) * size - len(data))
    assert len(body) == total * size
    info = {"size": size, "fat_offset": size, "dir_offset": size * (1 + dir_first), "starts": starts,
            "mini_starts": mini_start}
    return bytes(header + body), info


def set_fat(data, info, sector, value):
    data = bytearray(data)
    struct.pack_into("<I", data, info["fat_offset"] + 4 * sector, value)
    return bytes(data)


# ---- the workbooks ------------------------------------------------------------------------------

def cells_sheet():
    """Text, RK and NUMBER numbers, MULRK, a boolean, a formula's text result, a date."""
    return (label8(0, 0, "员工编号") + label8(0, 1, "café") + number(0, 2, 1.5)
            + mulrk(1, 0, [1, 2, 3, 4]) + boolerr(1, 5, 1, False) + formula_text(2, 0, "公式")
            + number(2, 1, 43340, xf=1) + label8(4, 0, "末行"))


def globals8(extra=b""):
    return rec(0x0042, struct.pack("<H", 1200)) + xf(0) + xf(14) + extra


def big_sheet(rows):
    """Enough rows that the workbook stream needs the regular sectors."""
    return b"".join(label8(r, 0, "第%d行" % (r + 1)) + number(r, 1, r) for r in range(10, 10 + rows))


def book8(rows=0, extra_globals=b"", records=None, active=0, sheets=None):
    records = cells_sheet() + big_sheet(rows) if records is None else records
    sheets = sheets or [(sheet_name("员工"), 0, records)]
    return workbook(sheets, globals_records=globals8(extra_globals), active=active)


def sst_split():
    """A shared-string table whose strings run on in CONTINUE records: the first switches from
    one-byte to two-byte characters at the split, the second from two-byte to one-byte; a third,
    with formatting runs and East Asian phonetic data, follows in the same record."""
    first = "abc" + "长" * 3
    second = "宽" * 2 + "xyz"
    third = "富文本"
    body = struct.pack("<II", 3, 3)
    body += struct.pack("<HB", len(first), 0) + b"abc"           # starts one byte wide
    cont1 = b"\x01" + "长长长".encode("utf-16-le")                  # goes on two bytes wide
    cont1 += struct.pack("<HB", len(second), 1) + "宽宽".encode("utf-16-le")
    cont2 = b"\x00" + b"xyz"                                       # and back to one byte wide
    cont2 += struct.pack("<HBHI", len(third), 0x0D, 1, 6) + third.encode("utf-16-le") + bytes(4 + 6)
    sst = rec(0x00FC, body) + rec(0x003C, cont1) + rec(0x003C, cont2)
    sheet = labelsst(0, 0, 0) + labelsst(0, 1, 1) + labelsst(0, 2, 2)
    return book8(extra_globals=sst, records=sheet)


def biff5(codepage, texts):
    g = rec(0x0042, struct.pack("<H", codepage)) + xf5(0) + xf5(164)
    g += rec(0x041E, struct.pack("<HB", 164, 10) + b"yyyy-mm-dd")
    g += rec(0x0022, struct.pack("<H", 1))  # the 1904 date system
    records = b"".join(label5(0, c, t) for c, t in enumerate(texts))
    records += number(1, 0, 0, xf=1) + number(1, 1, 2.5) + rec(0x027E, cell(2, 0) + struct.pack("<I", rk_int(7)))
    return workbook([(b"\x04Book", 0, records)], version=0x0500, globals_records=g)


def make(kind):
    if kind == "cells-512":
        return compound([("Workbook", book8(rows=400))])[0]
    if kind == "cells-4096":
        return compound([("Workbook", book8(rows=400))], shift=12)[0]
    if kind == "cells-mini":
        book = book8()
        assert len(book) < 4096
        return compound([("Workbook", book), ("\x05SummaryInformation", bytes(200))])[0]
    if kind == "extra-difat":
        return compound([("Workbook", book8(rows=400))], fat_sectors=120)[0]
    if kind == "active-sheet":
        other = label8(0, 0, "其他")
        return compound([("Workbook", book8(active=1, sheets=[
            (sheet_name("其他"), 0, other), (sheet_name("员工"), 0, cells_sheet())]))])[0]
    if kind == "rows-out-of-order":
        records = label8(3, 0, "第四行") + label8(0, 0, "第一行") + number(3, 1, 4) + label8(1, 2, "第二行")
        return compound([("Workbook", book8(records=records))])[0]
    if kind == "chart-inside-sheet":
        chart = rec(0x0809, struct.pack("<HH", 0x0600, 0x0020) + bytes(12)) + number(9, 9, 99) + rec(0x000A)
        return compound([("Workbook", book8(records=label8(0, 0, "前") + chart + label8(1, 0, "后")))])[0]
    if kind == "sst-split":
        return compound([("Workbook", sst_split())])[0]
    if kind == "biff5-gbk":
        return compound([("Book", biff5(936, ["张三".encode("gbk"), "人事".encode("gbk")]))])[0]
    if kind == "biff5-western":
        return compound([("Book", biff5(1252, ["café".encode("cp1252"), "€5".encode("cp1252")]))])[0]
    if kind == "truncated":
        data, _ = compound([("Workbook", book8(rows=400))])
        return data[:len(data) // 2]
    if kind == "fat-loop":
        data, info = compound([("Workbook", book8(rows=400))])
        first = info["starts"]["Workbook"]
        return set_fat(data, info, first + 3, first + 1)
    if kind == "sector-out-of-range":
        data, info = compound([("Workbook", book8(rows=400))])
        return set_fat(data, info, info["starts"]["Workbook"] + 2, 0x00FFFFF0)
    if kind == "no-workbook":
        return compound([("Other", bytes(5000))])[0]
    if kind == "bad-sst-index":
        sst = rec(0x00FC, struct.pack("<II", 1, 1) + ustr("唯一"))
        return compound([("Workbook", book8(extra_globals=sst, records=labelsst(0, 0, 5)))])[0]
    if kind == "filepass":
        return compound([("Workbook", book8(extra_globals=rec(0x002F, bytes(54))))])[0]
    if kind == "sheet-cut":
        book = book8(rows=400)
        return compound([("Workbook", book[:-200])])[0]
    sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    with open(sys.argv[2], "wb") as f:
        f.write(make(sys.argv[1]))
