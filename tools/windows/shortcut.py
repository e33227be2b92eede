"""Prints the target and the working folder of a Windows shortcut (.lnk), one
a line, as the Shell Link format stores them: the local path of its LinkInfo
and the WORKING_DIR of its string data.
    python3 shortcut.py FILE.lnk
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 1, 2, 4, 8, 16
IS_UNICODE = 0x80


def read(data):
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError("not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header = struct.unpack_from("<II", data, at)
        base = struct.unpack_from("<I", data, at + 16)[0]
        if header >= 0x24:  # the Unicode local path is there too
            unicode_base = struct.unpack_from("<I", data, at + 28)[0]
            end = data.index(b"\0\0", at + unicode_base)
            end += (end - at - unicode_base) % 2
            target = data[at + unicode_base:end].decode("utf-16-le")
        else:
            target = data[at + base:data.index(b"\0", at + base)].decode("mbcs" if sys.platform == "win32" else "latin-1")
        at += size
    working = ""
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
        if not flags & flag:
            continue
        count = struct.unpack_from("<H", data, at)[0]
        at += 2
        width = 2 if flags & IS_UNICODE else 1
        text = data[at:at + count * width].decode("utf-16-le" if width == 2 else "latin-1")
        at += count * width
        if flag == HAS_WORKING_DIR:
            working = text
    return target, working


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        for line in read(f.read()):
            print(line)
