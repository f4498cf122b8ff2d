#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Writes the seed corpora of bmp_fuzzer, tga_fuzzer and pcx_fuzzer: tiny files, one per
# variant the readers know, so that fuzzing starts from every code path.
# Run from anywhere: python3 fuzz/make_raster_seeds.py
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 5, 3


def save(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


def index(x, y, colours):
    return (x * 3 + y * 7) % colours


# ---- BMP ---------------------------------------------------------------------------------

def bmp_rows(bits, w=W, h=H, colours=None):
    """Bottom-up rows of palette indexes (or pixel words), padded to 32 bits."""
    out = b""
    for y in range(h):
        if bits <= 8:
            n = colours or (1 << bits)
            acc, nbits, row = 0, 0, b""
            for x in range(w):
                acc = (acc << bits) | index(x, y, n)
                nbits += bits
                if nbits == 8:
                    row += bytes([acc]); acc, nbits = 0, 0
            if nbits:
                row += bytes([acc << (8 - nbits)])
        else:
            row = b""
            for x in range(w):
                v = (x * 0x2A5F3 + y * 0x7A1B) & ((1 << bits) - 1)
                row += v.to_bytes(bits // 8, "little")
        row += b"\0" * (-len(row) % 4)
        out += row
    return out


def bmp(header_size, bits, compression, pixels, palette=b"", masks=b"", w=W, h=H,
        entry=4, extra_header=b""):
    offbits = 14 + header_size + len(masks) + len(palette)
    fh = b"BM" + struct.pack("<IHHI", offbits + len(pixels), 0, 0, offbits)
    if header_size == 12:
        info = struct.pack("<IHHHH", 12, w, h, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, len(pixels),
                           2835, 2835, len(palette) // entry, 0)
        info = struct.pack("<I", header_size) + info[4:]
        info = (info + extra_header).ljust(header_size, b"\0")[:header_size]
    return fh + info + masks + palette + pixels


def palette(n, entry=4):
    out = b""
    for i in range(n):
        c = bytes([(i * 67) & 255, (i * 151) & 255, (i * 29 + 40) & 255])
        out += c + (b"\0" if entry == 4 else b"")
    return out


def bmp_seeds():
    for bits in (1, 2, 4, 8):
        save("bmp_fuzzer", f"pal{bits}.bmp", bmp(40, bits, 0, bmp_rows(bits), palette(min(1 << bits, 6))))
    save("bmp_fuzzer", "pal8-topdown.bmp",
         bmp(40, 8, 0, bmp_rows(8, colours=6), palette(6), h=-H))
    save("bmp_fuzzer", "os2-core-pal8.bmp", bmp(12, 8, 0, bmp_rows(8, colours=6), palette(256, 3)))
    save("bmp_fuzzer", "os2-core-rgb24.bmp", bmp(12, 24, 0, bmp_rows(24)))
    save("bmp_fuzzer", "os2v2-64-pal4.bmp", bmp(64, 4, 0, bmp_rows(4, colours=6), palette(6)))
    save("bmp_fuzzer", "os2v2-16-pal8.bmp", bmp(16, 8, 0, bmp_rows(8, colours=6), palette(6)))
    rle8 = bytes([3, 1, 0, 3, 2, 0, 1, 0, 0, 0, 0, 2, 1, 1, 2, 4, 0, 0, 0, 1])
    save("bmp_fuzzer", "rle8.bmp", bmp(40, 8, 1, rle8, palette(5)))
    rle4 = bytes([5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 0, 2, 0x66, 0, 0, 0, 1])
    save("bmp_fuzzer", "rle4.bmp", bmp(40, 4, 2, rle4, palette(7)))
    save("bmp_fuzzer", "rgb16-555.bmp", bmp(40, 16, 0, bmp_rows(16)))
    save("bmp_fuzzer", "rgb16-565.bmp",
         bmp(40, 16, 3, bmp_rows(16), masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)))
    save("bmp_fuzzer", "rgb24.bmp", bmp(40, 24, 0, bmp_rows(24)))
    save("bmp_fuzzer", "rgb32.bmp", bmp(40, 32, 0, bmp_rows(32)))
    save("bmp_fuzzer", "rgb32-111110.bmp",
         bmp(40, 32, 3, bmp_rows(32), masks=struct.pack("<III", 0xFFE00000, 0x001FFC00, 0x000003FF)))
    save("bmp_fuzzer", "rgba32-abf.bmp",
         bmp(40, 32, 6, bmp_rows(32), masks=struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
    v5masks = struct.pack("<IIII", 0x0F00, 0x00F0, 0x000F, 0xF000)
    save("bmp_fuzzer", "v5-rgba16-4444.bmp", bmp(124, 16, 3, bmp_rows(16), extra_header=v5masks))
    v4masks = struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    save("bmp_fuzzer", "v4-rgba32.bmp", bmp(108, 32, 3, bmp_rows(32), extra_header=v4masks))
    save("bmp_fuzzer", "v3-56-rgba32.bmp", bmp(56, 32, 3, bmp_rows(32), extra_header=v4masks))


# ---- Targa -------------------------------------------------------------------------------

def tga(kind, depth, pixels, descriptor=0, cmap=b"", cmap_bits=0, cmap_first=0, ident=b"",
        w=W, h=H, extension=None):
    entries = len(cmap) // ((cmap_bits + 7) // 8) if cmap_bits else 0
    head = struct.pack("<BBBHHBHHHHBB", len(ident), 1 if cmap else 0, kind, cmap_first, entries,
                       cmap_bits, 0, 0, w, h, depth, descriptor)
    data = head + ident + cmap + pixels
    if extension is not None:
        ext = len(data)
        data += struct.pack("<H", 495) + b"\0" * 492 + bytes([extension])
        data += struct.pack("<II", ext, 0) + b"TRUEVISION-XFILE.\0"
    return data


def tga_pixels(bpp, n=W * H):
    return bytes(((i * 37 + k * 91) & 255) for i in range(n) for k in range(bpp))


def tga_rle(bpp, n=W * H):
    out, done = b"", 0
    while done < n:
        run = min(4, n - done)
        if done % 2:
            out += bytes([0x80 | (run - 1)]) + tga_pixels(bpp, 1)
        else:
            out += bytes([run - 1]) + tga_pixels(bpp, run)
        done += run
    return out


def tga_seeds():
    for bits in (15, 16, 24, 32):
        cmap = tga_pixels((bits + 7) // 8, 6)
        idx = bytes(index(i % W, i // W, 6) for i in range(W * H))
        save("tga_fuzzer", f"mapped-{bits}.tga", tga(1, 8, idx, 0x20, cmap, bits, cmap_first=2))
    save("tga_fuzzer", "mapped-rle.tga", tga(9, 8, tga_rle(1), 0, tga_pixels(3, 256), 24))
    save("tga_fuzzer", "mapped-16bit-index.tga",
         tga(1, 16, bytes(b for i in range(W * H) for b in (i % 3, 1)), 0, tga_pixels(3, 3), 24,
             cmap_first=0x100))
    save("tga_fuzzer", "true15.tga", tga(2, 15, tga_pixels(2), 0x10))
    save("tga_fuzzer", "true16-alpha.tga", tga(2, 16, tga_pixels(2), 0x21))
    save("tga_fuzzer", "true24-id.tga", tga(2, 24, tga_pixels(3), 0, ident=b"seed"))
    save("tga_fuzzer", "true32-alpha.tga", tga(2, 32, tga_pixels(4), 0x28))
    save("tga_fuzzer", "true32-premultiplied.tga", tga(2, 32, tga_pixels(4), 0x08, extension=4))
    save("tga_fuzzer", "true32-rle-topright.tga", tga(10, 32, tga_rle(4), 0x30, extension=0))
    save("tga_fuzzer", "true24-rle.tga", tga(10, 24, tga_rle(3)))
    save("tga_fuzzer", "grey8.tga", tga(3, 8, tga_pixels(1)))
    save("tga_fuzzer", "grey16-alpha.tga", tga(3, 16, tga_pixels(2), 0x28))
    save("tga_fuzzer", "grey-rle.tga", tga(11, 8, tga_rle(1), 0x20))
    save("tga_fuzzer", "grey16-rle.tga", tga(11, 16, tga_rle(2), 0x08))


# ---- PCX ---------------------------------------------------------------------------------

def pcx(bits, planes, lines, version=5, encoding=1, w=W, h=H, bpl=None, window=(0, 0),
        header_palette=None, vga=None, cross_rows=False):
    bpl = bpl or (((w * bits + 7) // 8 + 1) & ~1)
    pal = header_palette or bytes((i * 53) & 255 for i in range(48))
    head = struct.pack("<BBBBHHHHHH", 10, version, encoding, bits, window[0], window[1],
                       window[0] + w - 1, window[1] + h - 1, 72, 72)
    head += pal + struct.pack("<BBHHHH", 0, planes, bpl, 1, 0, 0) + b"\0" * 54
    body = b""

    def encode(data):
        if not encoding:
            return data
        out, i = b"", 0
        while i < len(data):
            n = 1
            while i + n < len(data) and data[i + n] == data[i] and n < 63:
                n += 1
            out += bytes([0xC0 | n, data[i]]) if n > 1 or data[i] >= 0xC0 else bytes([data[i]])
            i += n
        return out

    stream = b""
    for y in range(h):
        line = b""
        for k in range(planes):
            line += lines(y, k, bpl)
        if cross_rows:
            stream += line
        else:
            body += encode(line)
    body += encode(stream)
    if vga is not None:
        body += b"\x0c" + vga
    return head + body


def packed(bits, colours):
    def row(y, k, bpl):
        acc, nbits, out = 0, 0, b""
        for x in range(W):
            acc = (acc << bits) | index(x, y, colours)
            nbits += bits
            if nbits == 8:
                out += bytes([acc]); acc, nbits = 0, 0
        if nbits:
            out += bytes([acc << (8 - nbits)])
        return out.ljust(bpl, b"\0")
    return row


def planar(planes):
    def row(y, k, bpl):
        b = 0
        for x in range(W):
            if index(x, y, 1 << planes) >> k & 1:
                b |= 0x80 >> x
        return bytes([b]).ljust(bpl, b"\0")
    return row


def bytes8(y, k, bpl):
    return bytes(((x * 40 + y * 17 + k * 90) & 255) for x in range(W)).ljust(bpl, b"\0")


def pcx_seeds():
    save("pcx_fuzzer", "mono.pcx", pcx(1, 1, packed(1, 2)))
    save("pcx_fuzzer", "cga2.pcx", pcx(2, 1, packed(2, 4)))
    save("pcx_fuzzer", "packed4-v3.pcx", pcx(4, 1, packed(4, 16), version=3))
    for planes in (2, 3, 4):
        save("pcx_fuzzer", f"planar{planes}.pcx", pcx(1, planes, planar(planes), cross_rows=planes == 4))
    vga = bytes((i * 7) & 255 for i in range(768))
    save("pcx_fuzzer", "vga8.pcx", pcx(8, 1, bytes8, vga=vga, window=(3, 9)))
    save("pcx_fuzzer", "grey8-raw.pcx", pcx(8, 1, bytes8, encoding=0))
    save("pcx_fuzzer", "rgb24-odd.pcx", pcx(8, 3, bytes8, bpl=7))
    save("pcx_fuzzer", "rgba32.pcx", pcx(8, 4, bytes8, cross_rows=True))


bmp_seeds()
tga_seeds()
pcx_seeds()
