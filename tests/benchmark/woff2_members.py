#!/usr/bin/python3
"""Writes a WOFF2 collection of MEMBERS faces (100 by default), each with an
'OS/2' of its own stored before a table of MIB mebibytes of zeros (100) that
no face reads, and the 'cmap' and 'maxp' they share after it: about 2 KB that
cost a reader which unpacks the stream again for each member 100 times the
zeros.

    /usr/bin/python3 tests/benchmark/woff2_members.py OUT.woff2 [MEMBERS] [MIB]

Needs python3-brotli.
"""

import struct
import sys

import brotli


def base128(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def u255(n):
    return bytes([n]) if n < 253 else bytes([253]) + struct.pack(">H", n)


def main():
    out = sys.argv[1]
    members = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    zeros = (int(sys.argv[3]) if len(sys.argv) > 3 else 100) << 20
    # Format 4: U+4E00 to U+4E0F on glyphs 1 to 16, and the closing segment.
    subtable = struct.pack(">7H", 4, 32, 0, 4, 4, 1, 0)
    subtable += struct.pack(">2H", 0x4E0F, 0xFFFF) + b"\0\0" + struct.pack(">2H", 0x4E00, 0xFFFF)
    subtable += struct.pack(">2H", (1 - 0x4E00) & 0xFFFF, 1) + struct.pack(">2H", 0, 0)
    cmap = struct.pack(">4HI", 0, 1, 3, 1, 12) + subtable
    maxp = struct.pack(">IH", 0x00005000, 64)
    os2 = struct.pack(">H", 4) + bytes(94)
    tables = [("OS/2", os2)] * members + [("zzzz", bytes(zeros)), ("cmap", cmap), ("maxp", maxp)]
    directory = b"".join(bytes([0x3F]) + tag.encode() + base128(len(data)) for tag, data in tables)
    collection = struct.pack(">I", 0x00010000) + u255(members)
    for m in range(members):
        indices = [m, members + 1, members + 2]
        collection += u255(len(indices)) + struct.pack(">I", 0x00010000)
        collection += b"".join(u255(i) for i in indices)
    stream = brotli.compress(b"".join(data for _, data in tables))
    sfnt_size = 12 + 16 * len(tables) + sum((len(data) + 3) & ~3 for _, data in tables)
    body = directory + collection
    header = struct.pack(">4s4sIHHIIHHIIIII", b"wOF2", b"ttcf", 48 + len(body) + len(stream),
                         len(tables), 0, sfnt_size, len(stream), 1, 0, 0, 0, 0, 0, 0)
    with open(out, "wb") as f:
        f.write(header + body + stream)


if __name__ == "__main__":
    main()
