#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Writes small synthetic seeds for the metafile fuzz targets into fuzz/corpus/emf_fuzzer/
# and fuzz/corpus/wmf_fuzzer/: each one exercises a family of records (shapes, text,
# mapping, clipping, paths, bitmaps, regions), so that the fuzzer starts from every
# branch of the player. Run it from anywhere; it rewrites the gen-*.emf / gen-*.wmf files.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def pad2(b):
    return b + b"\0" * (len(b) % 2)


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


# ---- Device-independent bitmaps ------------------------------------------------------

def bmi(width, height, bpp, palette=(), compression=0):
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, 0, 2835, 2835,
                         len(palette), 0)
    return header + b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)


def rows(width, height, bpp, pixel):
    stride = (width * bpp + 31) // 32 * 4
    out = b""
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            v = pixel(x, y)
            if bpp == 24:
                row[3 * x:3 * x + 3] = bytes(v)
            elif bpp == 32:
                row[4 * x:4 * x + 4] = bytes(v)
            elif bpp == 8:
                row[x] = v
            elif bpp == 4:
                row[x // 2] |= v << (4 if x % 2 == 0 else 0)
            elif bpp == 1:
                row[x // 8] |= v << (7 - x % 8)
        out += bytes(row)
    return out


GREY4 = [(i * 17, i * 17, i * 17) for i in range(16)]


def dib_samples():
    """(info, bits) pairs in several depths and codings."""
    out = []
    out.append((bmi(4, 4, 24), rows(4, 4, 24, lambda x, y: (x * 60, y * 60, 200))))
    out.append((bmi(4, -3, 32), rows(4, 3, 32, lambda x, y: (x * 60, 100, y * 80, 128))))
    out.append((bmi(5, 3, 8, GREY4), rows(5, 3, 8, lambda x, y: (x + y) % 16)))
    out.append((bmi(6, 2, 4, GREY4), rows(6, 2, 4, lambda x, y: x + y)))
    out.append((bmi(9, 2, 1, [(0, 0, 0), (255, 255, 255)]), rows(9, 2, 1, lambda x, y: (x + y) % 2)))
    # 8-bit run-length coding: a run, a literal, end of line, a delta, end of bitmap.
    rle8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 0, 2, 5, 0, 1])
    out.append((bmi(6, 3, 8, GREY4, 1), rle8))
    rle4 = bytes([4, 0x12, 0, 4, 0x34, 0x56, 0, 0, 2, 0x77, 0, 1])
    out.append((bmi(6, 2, 4, GREY4, 2), rle4))
    # 16 bits with bit fields after the header.
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    info = struct.pack("<IiiHHIIiiII", 40, 3, 2, 1, 16, 3, 0, 0, 0, 0, 0) + masks
    out.append((info, rows(3, 2, 24, lambda x, y: (x * 80, 0, y * 200))[:16]))
    return out


# ---- Enhanced metafiles ----------------------------------------------------------------

def emr(kind, payload=b""):
    payload = pad4(payload)
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def rectl(l, t, r, b):
    return struct.pack("<iiii", l, t, r, b)


BOUNDS = rectl(0, 0, 199, 199)


def emf(records, size=200, handles=16):
    dev, mm = (1024, 768), (320, 240)
    frame = rectl(0, 0, size * mm[0] * 100 // dev[0], size * mm[1] * 100 // dev[1])
    eof = emr(14, struct.pack("<III", 0, 16, 20))
    body = b"".join(records) + eof
    header_size = 108
    total = header_size + len(body)
    header = struct.pack("<II", 1, header_size) + rectl(0, 0, size - 1, size - 1) + frame
    header += struct.pack("<IIIIHHIII", 0x464D4520, 0x10000, total, len(records) + 2, handles, 0, 0, 0, 0)
    header += struct.pack("<iiii", *dev, *mm) + struct.pack("<IIIii", 0, 0, 0, mm[0] * 1000, mm[1] * 1000)
    assert len(header) == header_size
    return header + body


def pen(index, style=0, width=1, colour=0):
    return emr(38, struct.pack("<IIiiI", index, style, width, 0, colour))


def brush(index, style=0, colour=0xFFFFFF, hatch=0):
    return emr(39, struct.pack("<IIII", index, style, colour, hatch))


def select(index):
    return emr(37, struct.pack("<I", index))


def font(index, height, face="Arial", escapement=0, weight=400, italic=0, charset=0):
    name = face.encode("utf-16-le")[:62].ljust(64, b"\0")
    logfont = struct.pack("<iiiiiBBBBBBBB", height, 0, escapement, escapement, weight, italic, 0, 0, charset,
                          0, 0, 0, 0) + name
    return emr(82, struct.pack("<I", index) + logfont + b"\0" * (332 - 8 - 4 - len(logfont)))


def points32(kind, pts):
    return emr(kind, BOUNDS + struct.pack("<I", len(pts)) + b"".join(struct.pack("<ii", *p) for p in pts))


def points16(kind, pts):
    return emr(kind, BOUNDS + struct.pack("<I", len(pts)) + b"".join(struct.pack("<hh", *p) for p in pts))


def poly_poly(kind, polys, small):
    fmt = "<hh" if small else "<ii"
    counts = b"".join(struct.pack("<I", len(p)) for p in polys)
    pts = b"".join(struct.pack(fmt, *q) for p in polys for q in p)
    return emr(kind, BOUNDS + struct.pack("<II", len(polys), sum(len(p) for p in polys)) + counts + pts)


def text_w(x, y, s, options=0, dx=True, rect=(0, 0, 0, 0)):
    data = s.encode("utf-16-le")
    n = len(s)
    fixed = 8 + 16 + 12 + 20 + 16 + 4  # emr, bounds, mode/scales, emrtext, rect, offDx
    off_string = fixed
    off_dx = off_string + len(pad4(data)) if dx else 0
    emrtext = struct.pack("<iiIII", x, y, n, off_string, options) + rectl(*rect) + struct.pack("<I", off_dx)
    payload = BOUNDS + struct.pack("<Iff", 1, 1.0, 1.0) + emrtext + pad4(data)
    if dx:
        payload += b"".join(struct.pack("<i", 9) for _ in range(n))
    return emr(84, payload)


def text_a(x, y, s, options=0):
    data = s.encode("cp1252")
    fixed = 8 + 16 + 12 + 20 + 16 + 4
    emrtext = struct.pack("<iiIII", x, y, len(data), fixed, options) + rectl(x, y, x + 80, y + 20) + struct.pack("<I", 0)
    return emr(83, BOUNDS + struct.pack("<Iff", 1, 1.0, 1.0) + emrtext + pad4(data))


def small_text(x, y, s):
    data = s.encode("latin-1")
    return emr(108, struct.pack("<iiIIIff", x, y, len(data), 0x300, 1, 1.0, 1.0) + data)


def stretchdibits(x, y, w, h, info, bits, rop=0x00CC0020, usage=0):
    fixed = 8 + 16 + 8 + 8 + 8 + 16 + 4 + 4 + 8
    off_bmi = fixed
    off_bits = off_bmi + len(pad4(info))
    width, height = struct.unpack_from("<ii", info, 4)
    return emr(81, BOUNDS + struct.pack("<iiiiii", x, y, 0, 0, width, abs(height)) +
               struct.pack("<IIIIII", off_bmi, len(info), off_bits, len(bits), usage, rop) +
               struct.pack("<ii", w, h) + pad4(info) + bits)


def blit(kind, x, y, w, h, info, bits, rop=0x00CC0020, extra=b""):
    xform = struct.pack("<ffffff", 1, 0, 0, 1, 0, 0)
    fixed = 100 + len(extra)
    off_bmi = fixed if info else 0
    off_bits = off_bmi + len(pad4(info)) if info else 0
    if kind == 114:  # alpha blend: the blend function sits where the operation is
        head = struct.pack("<iiii", x, y, w, h) + bytes([0, 0, 200, 1])
    else:
        head = struct.pack("<iiiiI", x, y, w, h, rop)
    payload = BOUNDS + head + struct.pack("<ii", 0, 0) + xform + struct.pack("<IIIIII", 0xFFFFFF, 0, off_bmi,
                                                                            len(info), off_bits, len(bits))
    return emr(kind, payload + extra + pad4(info) + bits)


def region(rects):
    data = b"".join(rectl(*r) for r in rects)
    return struct.pack("<IIII", 32, 1, len(rects), len(data)) + rectl(0, 0, 200, 200) + data


def emf_seeds():
    seeds = {}
    seeds["shapes"] = [
        pen(1, 0, 3, rgb(200, 0, 0)), select(1), brush(2, 0, rgb(0, 120, 255)), select(2),
        emr(43, rectl(10, 10, 60, 40)), emr(44, rectl(70, 10, 120, 40) + struct.pack("<ii", 12, 8)),
        emr(42, rectl(130, 10, 190, 50)),
        emr(45, rectl(10, 60, 60, 110) + struct.pack("<iiii", 60, 85, 35, 60)),
        emr(46, rectl(70, 60, 120, 110) + struct.pack("<iiii", 120, 85, 95, 60)),
        emr(47, rectl(130, 60, 180, 110) + struct.pack("<iiii", 180, 85, 155, 60)),
        emr(57, struct.pack("<I", 2)),
        emr(27, struct.pack("<ii", 10, 130)), emr(55, rectl(20, 120, 60, 160) + struct.pack("<iiii", 60, 140, 40, 120)),
        emr(41, struct.pack("<iiIff", 100, 140, 20, 30.0, 240.0)),
        emr(54, struct.pack("<ii", 190, 190)),
        points16(87, [(10, 170), (40, 190), (70, 170)]), points16(86, [(80, 170), (110, 195), (120, 165)]),
        points32(2, [(130, 170), (140, 150), (160, 199), (190, 170)]),
        points16(88, [(10, 10), (20, 30), (30, 0)]), points32(6, [(5, 5), (150, 5)]),
        poly_poly(91, [[(5, 5), (50, 5), (50, 50)], [(20, 20), (40, 20), (30, 45)]], True),
        poly_poly(7, [[(100, 100), (150, 150)], [(150, 100), (100, 150)]], False),
        emr(92, BOUNDS + struct.pack("<I", 4) + struct.pack("<hhhhhhhh", 10, 10, 50, 10, 60, 40, 20, 60) +
            bytes([6, 2, 4 | 0, 3])),
        emr(15, struct.pack("<iiI", 3, 3, rgb(0, 255, 0))),
    ]
    seeds["pens"] = [
        emr(95, struct.pack("<IIIII", 1, 0, 0, 0, 0) + struct.pack("<IIIIII", 0x10000 | 0x2000 | 0x200 | 7, 6, 0, 0xFF, 0, 4) +
            struct.pack("<IIII", 8, 2, 3, 2)), select(1),
        emr(58, struct.pack("<I", 4)), points32(4, [(10, 10), (100, 20), (20, 120), (190, 190)]),
        pen(2, 1, 0, 0), select(2), points16(87, [(10, 150), (190, 150)]),
        pen(3, 0x10000 | 3, 4, rgb(0, 0, 255)), select(3), points16(87, [(10, 170), (190, 170)]),
        brush(4, 2, rgb(255, 0, 0), 3), select(4), emr(18, struct.pack("<I", 2)), emr(25, struct.pack("<I", rgb(255, 255, 0))),
        emr(43, rectl(120, 20, 190, 100)), brush(5, 1), select(5), emr(42, rectl(30, 30, 90, 90)),
        select(0x80000005), select(0x80000008), emr(20, struct.pack("<I", 7)), emr(43, rectl(0, 0, 100, 100)),
        emr(20, struct.pack("<I", 13)),
    ]
    seeds["text"] = [
        font(1, -20), select(1), emr(24, struct.pack("<I", rgb(0, 0, 160))), emr(22, struct.pack("<I", 24)),
        text_w(10, 30, "Metafile ÉÈ", dx=True), emr(22, struct.pack("<I", 6 | 8)),
        text_w(100, 60, "centred", options=0x2, rect=(60, 40, 140, 62), dx=False),
        font(2, 16, "Times New Roman", escapement=450, weight=700, italic=1), select(2), emr(22, struct.pack("<I", 1)),
        emr(27, struct.pack("<ii", 20, 180)), text_a(20, 180, "tournée"), text_a(0, 0, "suite"),
        font(3, -18, "Symbol", charset=2), select(3), text_a(20, 120, "abgD"), small_text(30, 150, "petit"),
        emr(18, struct.pack("<I", 1)), text_w(120, 150, "x", options=0x4 | 0x2000, rect=(0, 0, 199, 199), dx=False),
    ]
    seeds["mapping"] = [
        emr(17, struct.pack("<I", 8)), emr(9, struct.pack("<ii", 1000, 1000)), emr(11, struct.pack("<ii", 200, -200)),
        emr(10, struct.pack("<ii", 0, 1000)), emr(12, struct.pack("<ii", 0, 0)),
        emr(43, rectl(100, 100, 400, 400)), emr(33), emr(17, struct.pack("<I", 2)), emr(43, rectl(100, 100, 300, 300)),
        emr(17, struct.pack("<I", 3)), emr(42, rectl(100, 100, 1000, 1000)), emr(17, struct.pack("<I", 4)),
        emr(43, rectl(0, 0, 100, 100)), emr(17, struct.pack("<I", 5)), emr(17, struct.pack("<I", 6)),
        emr(42, rectl(0, 0, 900, 900)), emr(17, struct.pack("<I", 7)), emr(9, struct.pack("<ii", 100, 50)),
        emr(11, struct.pack("<ii", 200, 200)), emr(43, rectl(10, 10, 90, 40)), emr(34, struct.pack("<i", -1)),
        emr(32, struct.pack("<iiii", 2, 1, 3, 1)), emr(31, struct.pack("<iiii", 1, 2, 1, 3)),
        emr(35, struct.pack("<ffffff", 0.7, 0.7, -0.7, 0.7, 100, 0)), emr(43, rectl(0, 0, 50, 50)),
        emr(36, struct.pack("<ffffffI", 1, 0, 0, 1, 10, 10, 2)), emr(36, struct.pack("<ffffffI", 2, 0, 0, 2, 0, 0, 3)),
        emr(42, rectl(0, 0, 30, 30)), emr(36, struct.pack("<ffffffI", 1, 0, 0, 1, 0, 0, 1)), emr(34, struct.pack("<i", 1)),
    ]
    seeds["clip"] = [
        brush(1, 0, rgb(0, 160, 0)), select(1), emr(30, rectl(20, 20, 180, 180)), emr(29, rectl(60, 60, 140, 140)),
        emr(43, rectl(0, 0, 200, 200)), emr(26, struct.pack("<ii", 10, 0)), emr(28),
        emr(75, struct.pack("<II", len(region([(0, 0, 50, 50), (100, 100, 150, 150)])), 2) +
            region([(0, 0, 50, 50), (100, 100, 150, 150)])),
        emr(43, rectl(0, 0, 200, 200)), emr(75, struct.pack("<II", 0, 5)),
        emr(59), emr(42, rectl(50, 50, 150, 150)), emr(60), emr(67, struct.pack("<I", 4)),
        emr(43, rectl(0, 0, 200, 200)),
        emr(71, BOUNDS + struct.pack("<II", len(region([(5, 5, 30, 30)])), 1) + region([(5, 5, 30, 30)])),
        emr(72, BOUNDS + struct.pack("<IIii", len(region([(40, 5, 90, 30)])), 0x80000004, 2, 2) + region([(40, 5, 90, 30)])),
        emr(73, BOUNDS + struct.pack("<I", len(region([(100, 5, 130, 30)]))) + region([(100, 5, 130, 30)])),
        emr(74, BOUNDS + struct.pack("<I", len(region([(140, 5, 190, 30)]))) + region([(140, 5, 190, 30)])),
    ]
    seeds["paths"] = [
        pen(1, 0x10000 | 0x1000, 5, 0), select(1), brush(2, 0, rgb(255, 200, 0)), select(2), emr(19, struct.pack("<I", 2)),
        emr(59), emr(27, struct.pack("<ii", 20, 20)), points16(89, [(180, 20), (180, 100)]), emr(61),
        points16(88, [(150, 150), (50, 150), (20, 100)]), emr(61), emr(42, rectl(60, 40, 140, 90)), emr(60), emr(63, BOUNDS),
        emr(59), emr(43, rectl(10, 120, 90, 190)), emr(60), emr(65), emr(62, BOUNDS),
        emr(59), points16(87, [(100, 120), (190, 190)]), emr(60), emr(66), emr(64, BOUNDS),
        emr(59), emr(42, rectl(0, 0, 10, 10)), emr(68), emr(64, BOUNDS),
    ]
    dibs = dib_samples()
    bitmaps = []
    for i, (info, bits) in enumerate(dibs):
        bitmaps.append(stretchdibits(10 + 22 * i, 10, 20, 20 - (i % 3) * 5, info, bits))
    info, bits = dibs[0]
    bitmaps += [
        stretchdibits(10, 60, -40, 30, info, bits), blit(76, 60, 60, 4, 4, info, bits, 0x00660046),
        blit(76, 70, 60, 30, 30, b"", b"", 0x00F00021), blit(76, 100, 60, 30, 30, b"", b"", 0x00550009),
        blit(77, 140, 60, 40, 40, info, bits, 0x008800C6, struct.pack("<ii", 4, 4)),
        blit(114, 10, 110, 40, 40, dibs[1][0], dibs[1][1], extra=struct.pack("<ii", 4, 3)),
        blit(116, 60, 110, 40, 40, info, bits, 0x000000FF, struct.pack("<ii", 4, 4)),
        emr(80, BOUNDS + struct.pack("<iiiiii", 110, 110, 0, 0, 4, 4) +
            struct.pack("<IIIIIII", 76, len(info), 76 + len(info), len(bits), 0, 0, 4) + info + bits),
        emr(94, struct.pack("<IIIIII", 1, 0, 32, len(dibs[3][0]), 32 + len(pad4(dibs[3][0])), len(dibs[3][1])) +
            pad4(dibs[3][0]) + dibs[3][1]),
        select(1), emr(43, rectl(140, 110, 190, 160)),
        emr(93, struct.pack("<IIIIII", 2, 0, 32, len(dibs[4][0]), 32 + len(pad4(dibs[4][0])), len(dibs[4][1])) +
            pad4(dibs[4][0]) + dibs[4][1]),
        select(2), emr(43, rectl(140, 165, 190, 195)),
    ]
    seeds["bitmaps"] = bitmaps
    tri = struct.pack("<iiHHHH", 10, 10, 0xFF00, 0, 0, 0) + struct.pack("<iiHHHH", 90, 60, 0, 0xFF00, 0, 0) + \
        struct.pack("<iiHHHH", 10, 90, 0, 0, 0xFF00, 0)
    seeds["gradients"] = [
        emr(118, BOUNDS + struct.pack("<III", 3, 1, 2) + tri + struct.pack("<III", 0, 1, 2)),
        emr(118, BOUNDS + struct.pack("<III", 3, 1, 0) + tri + struct.pack("<II", 0, 1)),
        emr(118, BOUNDS + struct.pack("<III", 3, 1, 1) + tri + struct.pack("<II", 1, 2)),
        emr(49, struct.pack("<IHH", 3, 0x300, 2) + bytes([255, 0, 0, 0, 0, 0, 255, 0])), emr(48, struct.pack("<I", 3)),
        brush(4, 0, 0x01000001), select(4), emr(43, rectl(100, 100, 190, 190)),
    ]
    # A record libUEMF's size check rejects, then drawing; hatches, dashes and a pattern
    # brush in opaque mode.
    info, bits = dib_samples()[0]
    seeds["fidelity"] = [
        emr(120, struct.pack("<ii", 0, 0)), brush(1, 2, rgb(255, 0, 0), 3), select(1),
        emr(25, struct.pack("<I", rgb(0, 255, 0))), emr(18, struct.pack("<I", 2)), emr(43, rectl(10, 10, 90, 90)),
        pen(2, 1, 0, rgb(0, 0, 255)), select(2), emr(27, struct.pack("<ii", 5, 100)), emr(54, struct.pack("<ii", 190, 100)),
        emr(94, struct.pack("<IIIIII", 3, 0, 32, len(info), 32 + len(info), len(bits)) + info + bits), select(3),
        emr(43, rectl(100, 100, 190, 190)),
    ]
    out = {name: emf(records) for name, records in seeds.items()}
    # Only EMF+ records, in comments.
    out["emfplus-only"] = emf([emr(70, struct.pack("<I", 16) + b"EMF+" + struct.pack("<HHII", 0x4001, 1, 28, 16))])
    return out


# ---- Windows metafiles -----------------------------------------------------------------

def wmr(function, payload=b""):
    payload = pad2(payload)
    return struct.pack("<IH", (6 + len(payload)) // 2, function) + payload


def h(*values):
    return struct.pack("<%dh" % len(values), *values)


def colour(c):
    return struct.pack("<I", c)


def wmf(records, box=(0, 0, 1000, 1000), inch=1440, objects=16):
    body = b"".join(records) + wmr(0)
    words = (18 + len(body)) // 2
    largest = max(struct.unpack_from("<I", r)[0] for r in records + [wmr(0)])
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, words, objects, largest, 0)
    if box is None:
        return header + body
    place = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, *box, inch, 0)
    checksum = 0
    for (w,) in struct.iter_unpack("<H", place):
        checksum ^= w
    return place + struct.pack("<H", checksum) + header + body


def wfont(height, face="Arial", escapement=0, charset=0):
    return wmr(0x02FB, h(height, 0, escapement, escapement, 400) + bytes([0, 0, 0, charset, 0, 0, 0, 0]) +
               face.encode("cp1252")[:31].ljust(32, b"\0"))


def wpolygon(function, pts):
    return wmr(function, h(len(pts)) + b"".join(h(*p) for p in pts))


def wtext(x, y, s):
    data = s.encode("cp1252")
    return wmr(0x0521, h(len(data)) + pad2(data) + h(y, x))


def wexttext(x, y, s, options=0, rect=None, dx=True):
    data = s.encode("cp1252")
    payload = h(y, x, len(data), options) + (h(*rect) if rect else b"") + pad2(data)
    if dx:
        payload += b"".join(h(90) for _ in data)
    return wmr(0x0A32, payload)


def packed(info, bits):
    return info + bits


def wmf_seeds():
    seeds = {}
    seeds["shapes"] = [
        wmr(0x020B, h(0, 0)), wmr(0x020C, h(1000, 1000)), wmr(0x0103, h(8)),
        wmr(0x02FA, h(0, 30, 0) + colour(rgb(200, 0, 0))), wmr(0x012D, h(0)),
        wmr(0x02FC, h(0) + colour(rgb(0, 120, 255)) + h(0)), wmr(0x012D, h(1)),
        wmr(0x041B, h(400, 600, 100, 100)), wmr(0x0418, h(400, 950, 100, 650)),
        wmr(0x061C, h(80, 120, 700, 400, 450, 100)), wmr(0x0817, h(500, 700, 450, 950, 700, 950, 450, 700)),
        wmr(0x081A, h(900, 900, 700, 950, 950, 950, 700, 700)), wmr(0x0830, h(800, 450, 600, 450, 950, 650, 750, 450)),
        wmr(0x0214, h(980, 20)), wmr(0x0213, h(980, 980)),
        wpolygon(0x0324, [(50, 950), (300, 800), (500, 950)]), wpolygon(0x0325, [(600, 950), (700, 800), (800, 950)]),
        wmr(0x0538, h(2, 3, 3) + h(10, 10, 90, 10, 50, 90) + h(20, 20, 80, 20, 50, 80)),
        wmr(0x0106, h(2, 0)), wmr(0x041F, colour(rgb(0, 255, 0)) + h(5, 5)),
        wmr(0x01F0, h(0)), wmr(0x02FA, h(5, 0, 0) + colour(0)), wmr(0x012D, h(0)), wmr(0x041B, h(990, 990, 900, 900)),
    ]
    seeds["text"] = [
        wfont(-60), wmr(0x012D, h(0)), wmr(0x0209, colour(rgb(0, 0, 160))), wmr(0x012E, h(24, 0)),
        wtext(20, 100, "Métafichier"), wmr(0x0102, h(2, 0)), wmr(0x0201, colour(rgb(255, 255, 0))),
        wexttext(20, 200, "espacé", 0x4 | 0x2, (10, 150, 600, 260)),
        wfont(50, "Symbol", charset=2), wmr(0x012D, h(1)), wexttext(20, 400, "abgD", dx=False),
        wfont(-40, "Times New Roman", escapement=900), wmr(0x012D, h(2)), wmr(0x012E, h(1 | 6, 0)),
        wmr(0x0214, h(900, 500)), wtext(0, 0, "cp"), wmr(0x0108, h(10)), wtext(500, 900, "extra"),
    ]
    seeds["mapping"] = [
        wmr(0x0103, h(7)), wmr(0x020B, h(0, 0)), wmr(0x020C, h(500, 1000)), wmr(0x020E, h(1000, 1000)),
        wmr(0x020D, h(10, 10)), wmr(0x041B, h(500, 1000, 0, 0)), wmr(0x001E), wmr(0x020F, h(50, 50)),
        wmr(0x0211, h(5, 5)), wmr(0x0410, h(1, 2, 1, 2)), wmr(0x0412, h(2, 1, 2, 1)), wmr(0x0418, h(300, 300, 0, 0)),
        wmr(0x0127, h(-1)), wmr(0x0103, h(2)), wmr(0x041B, h(100, 100, 0, 0)),
    ]
    seeds["clip"] = [
        wmr(0x02FC, h(0) + colour(rgb(0, 160, 0)) + h(0)), wmr(0x012D, h(0)),
        wmr(0x0416, h(900, 900, 100, 100)), wmr(0x0415, h(600, 600, 300, 300)), wmr(0x041B, h(1000, 1000, 0, 0)),
        wmr(0x0220, h(20, 20)),
        wmr(0x06FF, h(0, 6) + struct.pack("<I", 0) + h(48, 1, 4, 100, 100, 400, 400) + h(4, 100, 400, 100, 200, 300, 400, 4)),
        wmr(0x012C, h(1)), wmr(0x041B, h(1000, 1000, 0, 0)), wmr(0x0228, h(1, 0)), wmr(0x0429, h(1, 0, 10, 10)),
        wmr(0x012A, h(1)), wmr(0x012B, h(1)), wmr(0x012C, h(-1)),
        wmr(0x061D, struct.pack("<I", 0x00F00021) + h(100, 100, 800, 800)),
        wmr(0x061D, struct.pack("<I", 0x00550009) + h(100, 100, 850, 850)),
    ]
    dibs = dib_samples()
    bitmaps = []
    for i, (info, bits) in enumerate(dibs):
        x = 20 + 110 * i
        bitmaps.append(wmr(0x0F43, struct.pack("<IH", 0x00CC0020, 0) + h(2, 2, 0, 0, 100, 100, 20, x) + packed(info, bits)))
    info, bits = dibs[0]
    bitmaps += [
        wmr(0x0B41, struct.pack("<I", 0x00CC0020) + h(4, 4, 0, 0, 200, 200, 200, 20) + packed(info, bits)),
        wmr(0x0940, struct.pack("<I", 0x00660046) + h(0, 0, 4, 4, 250, 250) + packed(info, bits)),
        wmr(0x0940, struct.pack("<I", 0x00FF0062) + h(0, 0, 0, 100, 100, 450, 250)),
        wmr(0x0D33, h(0, 4, 0, 0, 0, 4, 4, 500, 500) + packed(info, bits)),
        wmr(0x0142, h(5, 0) + packed(*dibs[3])), wmr(0x012D, h(0)), wmr(0x041B, h(900, 900, 600, 600)),
        wmr(0x0922, struct.pack("<I", 0x00CC0020) + h(0, 0, 8, 8, 700, 20) +
            struct.pack("<hhhhBB", 0, 8, 8, 2, 1, 1) + bytes([0x55, 0, 0xAA, 0] * 4)),
        wmr(0x0B23, struct.pack("<I", 0x00CC0020) + h(8, 8, 0, 0, 100, 100, 700, 200) +
            struct.pack("<hhhhBB", 0, 8, 8, 2, 1, 1) + bytes([0x0F, 0] * 8)),
        wmr(0x00F7, h(0x300, 2) + bytes([255, 0, 0, 0, 0, 255, 0, 0])), wmr(0x0234, h(1)), wmr(0x0035),
    ]
    seeds["bitmaps"] = bitmaps
    out = {name: wmf(records) for name, records in seeds.items()}
    out["window"] = wmf([wmr(0x020B, h(0, 0)), wmr(0x020C, h(300, 400))] + seeds["shapes"][3:], box=None)
    out["measured"] = wmf(seeds["text"][:6] + seeds["shapes"][3:8], box=None)
    return out


def main():
    for name, files in (("emf_fuzzer", emf_seeds()), ("wmf_fuzzer", wmf_seeds())):
        folder = os.path.join(HERE, "corpus", name)
        os.makedirs(folder, exist_ok=True)
        ext = "emf" if name.startswith("emf") else "wmf"
        for stem, data in files.items():
            with open(os.path.join(folder, "gen-%s.%s" % (stem, ext)), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
