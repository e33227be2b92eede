#!/usr/bin/env python3
"""Writes a small TrueType font as WOFF, with some of its tables padded with
zeros: a file of a few hundred kilobytes whose tables unpack to hundreds of
megabytes, of which a reader needs the first bytes only.

    make_padded_woff.py OUT.woff [TAG=MIB ...]     e.g. loca=120 cmap=127
"""
import struct
import sys
import zlib

GLYPHS = 17  # glyph 0, then one for each of U+4E00 to U+4E0F


def head():
    return struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000,
                       0, 0, 0, 0, 1000, 1000, 0, 8, 2, 0, 0)


def maxp():
    return struct.pack(">IH", 0x00005000, GLYPHS)


def cmap():
    # Format 4: U+4E00-4E0F by delta onto glyphs 1 to 16, then the last
    # segment.
    starts, ends, deltas = [0x4E00, 0xFFFF], [0x4E0F, 0xFFFF], [(1 - 0x4E00) & 0xFFFF, 1]
    segments = len(starts)
    sub = struct.pack(">HHHHHHH", 4, 16 + 8 * segments, 0, 2 * segments, 2, 0, 2 * segments - 2)
    sub += struct.pack(f">{segments}H", *ends) + b"\0\0"
    sub += struct.pack(f">{segments}H", *starts) + struct.pack(f">{segments}H", *deltas)
    sub += struct.pack(f">{segments}H", *([0] * segments))
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def loca_and_glyf():
    # Glyph 2 is empty (length 0); each of the others is a two-byte token.
    offsets, at = [], 0
    for g in range(GLYPHS):
        offsets.append(at // 2)
        at += 0 if g == 2 else 2
    offsets.append(at // 2)
    return struct.pack(f">{len(offsets)}H", *offsets), b"\0" * at


def name():
    texts = [(1, "Padded"), (2, "Regular")]
    records, strings = b"", b""
    for name_id, text in texts:
        data = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(data), len(strings))
        strings += data
    return struct.pack(">HHH", 0, len(texts), 6 + len(records)) + records + strings


def os2():
    table = bytearray(100)
    struct.pack_into(">H", table, 0, 4)
    struct.pack_into(">I", table, 78, 1 << 18)  # code page 936
    return bytes(table)


def woff(tables):
    """tables: {tag: (bytes, padded length)}; each deflated."""
    tags = sorted(tables)
    packed = {}
    for tag in tags:
        data, length = tables[tag]
        z = zlib.compressobj(9)
        out = [z.compress(data)]
        zeros = bytes(1 << 20)
        left = length - len(data)
        while left > 0:
            out.append(z.compress(zeros[:min(left, len(zeros))]))
            left -= len(zeros)
        out.append(z.flush())
        data_packed = b"".join(out)
        # WOFF stores a table as it is where packing would not make it smaller.
        packed[tag] = (data_packed if len(data_packed) < length else data, length)
    directory = 44 + 20 * len(tags)
    body, entries, at = b"", b"", directory
    sfnt_size = 12 + 16 * len(tags)
    for tag in tags:
        data, length = packed[tag]
        entries += struct.pack(">4sIIII", tag.encode(), at, len(data), length, 0)
        pad = (-len(data)) % 4
        body += data + b"\0" * pad
        at += len(data) + pad
        sfnt_size += (length + 3) & ~3
    header = struct.pack(">4sIIHHIHHIIIII", b"wOFF", 0x00010000, directory + len(body),
                         len(tags), 0, sfnt_size, 1, 0, 0, 0, 0, 0, 0)
    return header + entries + body


def main():
    out = sys.argv[1]
    padding = {}
    for arg in sys.argv[2:]:
        tag, mib = arg.split("=")
        padding[tag.ljust(4)] = int(mib) << 20
    loca, glyf = loca_and_glyf()
    tables = {"head": head(), "maxp": maxp(), "cmap": cmap(), "loca": loca, "glyf": glyf,
              "name": name(), "OS/2": os2()}
    with open(out, "wb") as f:
        f.write(woff({tag: (data, max(len(data), padding.get(tag, 0)))
                      for tag, data in tables.items()}))


main()
