#!/usr/bin/env python3
"""Writes Korvasto's character lists (lists/*-han.txt), one a set of the
catalogue (core/catalogue.tsv) that is counted through a list.

Sources:
  * The Unihan database of Debian's unicode-data package
    (/usr/share/unicode/Unihan_*.txt.bz2; see Unicode TR38 for the fields):
      gb2312-han.txt           kGB0      GB 2312-80
      gb12345-han.txt          kGB1      GB 12345-90
      tongyong-guifan-han.txt  kTGH      Table of General Standard Chinese
                                         Characters, 2013 ("2013:<number>")
      3500changyong-han.txt    kTGH      numbers 1-3500: level one of the 2013
                                         table, the successor of the 1988 list
                                         of 3,500 common characters
      tongyong-guifan-2-han.txt
                               kTGH      numbers 3501-6500: level two (二级)
      tongyong-guifan-3-han.txt
                               kTGH      numbers 6501-8105: level three (三级)
      big5-han.txt             kBigFive  Big5
      hkscs-han.txt            kHKSCS    HKSCS-2008
      hkscs-2016-han.txt       kIRG_HSource values H-... (4,579) and HD-...
                                         (26): HKSCS's Han characters up to
                                         the 2016 edition
      hk-glyph-han.txt         kHKGlyph  every code point given a serial of
                                         the List of Graphemes of
                                         Commonly-Used Chinese Characters
                                         (Hong Kong); where two code points
                                         share a serial, both are entries
      cns11643-1-han.txt       kIRG_TSource values T1-...: CNS 11643 plane 1
      cns11643-2-han.txt       kIRG_TSource values T2-...: CNS 11643 plane 2
  * The Taiwan Ministry of Education's lists in tools/data/moe (see the
    README there):
      4808changyong-han.txt    moe-changyong-4808.tsv     甲表, 4,808
      6341cichangyong-han.txt  moe-cichangyong-6343.tsv   乙表 of 1993, 6,343
    Each is checked first: every line's character is the code point it names,
    no character is given twice within or across the two files, and each has
    its count. Any mismatch stops the run, naming the line.
  * Adobe's CMaps in tools/data/adobe (see the README there):
      adobe-gb1-6-han.txt      UniGB-UTF32-H    every code point it maps
      adobe-cns1-7-han.txt     UniCNS-UTF32-H   outside the Private Use Area
    These two lists keep code points of every block (punctuation, kana,
    Latin, Yi): their rows count them all. Each file is checked as it is read
    (the form of every line, each block's number of entries, no code point
    mapped twice); a mismatch stops the run, naming the line.
  * Python's "gbk" codec:
      gbk-han.txt  every character of the twelve CJK blocks that a GBK
                   double-byte code (lead byte 81-FE, trail byte 40-FE)
                   decodes to. Other GBK tables differ in a few codes; this one
                   gives exactly the set's size in the catalogue.

Each file is UTF-8 without BOM, one character per line, LF endings, sorted by
code point. Output is deterministic, so the committed files can be checked
against a fresh run (tests/lists).

Usage: make_lists.py [OUTPUT_DIR] [--unihan-dir DIR] [--moe-dir DIR] [--adobe-dir DIR]
"""

import argparse
import bz2
import glob
import os
import re
import sys

UNIHAN_DIR = "/usr/share/unicode"
MOE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "moe")

# The Ministry's lists: set key -> source file, which must give the list's
# EXPECTED number of entries.
MOE_LISTS = {
    "4808changyong": "moe-changyong-4808.tsv",
    "6341cichangyong": "moe-cichangyong-6343.tsv",
}
MOE_CHANGES = {"moved-to-unit-word-table", "moved-to-pending-table"}
MOE_LINE = re.compile(r"U\+([0-9A-F]{4,6})\t(.)(?:\t(.*))?")

ADOBE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "adobe")
# Adobe's collections: set key -> the CMap whose code points make its list.
ADOBE_LISTS = {
    "adobe-gb1-6": "UniGB-UTF32-H",
    "adobe-cns1-7": "UniCNS-UTF32-H",
}
CMAP_BEGIN = re.compile(r"(\d+) begin(cidrange|cidchar)")
CMAP_ENTRY = {
    "cidrange": re.compile(r"<([0-9a-f]{8})> <([0-9a-f]{8})> (\d+)"),
    "cidchar": re.compile(r"<([0-9a-f]{8})> (\d+)"),
}

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

# The twelve blocks of the catalogue, first and last code point inclusive.
# Characters outside them are never counted, so the lists leave them out too.
BLOCKS = [(row.range.first, row.range.last) for row in catalogue.read().catalogue_blocks()]

# Every value of these fields must match its pattern; anything else means the
# data changed shape and the lists would silently be wrong.
FIELDS = {
    "kGB0": re.compile(r"\d{4}"),
    "kGB1": re.compile(r"\d{4}"),
    "kTGH": re.compile(r"(\d{4}):(\d+)"),
    "kBigFive": re.compile(r"[0-9A-F]{4}"),
    "kHKSCS": re.compile(r"[0-9A-F]{4}"),
    "kIRG_HSource": re.compile(r"(H[A-Z0-9]*)-[0-9A-F]{4,5}"),
    "kIRG_TSource": re.compile(r"(T[A-Z0-9]*)-[0-9A-F]{4,5}"),
    "kHKGlyph": re.compile(r"\d{4}"),
}

# The size of each list this generator builds; a run that does not produce
# them is reported as a failure. They are the catalogue's sizes, except for
# big5 (13,058 in the catalogue), hkscs (4,640) and 6341cichangyong (6,341:
# the 1982 edition; the list is the 1993 one).
EXPECTED = {
    "gb2312": 6763,
    "gb12345": 6866,
    "gbk": 20923,
    "tongyong-guifan": 8105,
    "3500changyong": 3500,
    "4808changyong": 4808,
    "6341cichangyong": 6343,
    "big5": 13062,
    "hkscs": 4579,
    "tongyong-guifan-2": 3000,
    "tongyong-guifan-3": 1605,
    "hkscs-2016": 4605,
    "hk-glyph": 4823,
    "cns11643-1": 5413,
    "cns11643-2": 7650,
    "adobe-gb1-6": 30400,
    "adobe-cns1-7": 18897,
}


def in_blocks(cp):
    return any(first <= cp <= last for first, last in BLOCKS)


# The counter holds no code past the last block row's, of the catalogue or
# later: a list code beyond it could never count.
LAST_ROW_CODE = max(row.range.last for row in catalogue.read().blocks)


def private_use(cp):
    return 0xE000 <= cp <= 0xF8FF or cp >= 0xF0000


def read_unihan(unihan_dir):
    """Returns {field: {code point: [values]}} for the fields in FIELDS.

    Every Unihan file is scanned because Unicode has moved fields between
    files across versions.
    """
    paths = sorted(glob.glob(os.path.join(unihan_dir, "Unihan_*.txt.bz2")))
    if not paths:
        raise FileNotFoundError(f"no Unihan_*.txt.bz2 in {unihan_dir}")
    data = {field: {} for field in FIELDS}
    for path in paths:
        with bz2.open(path, "rt", encoding="utf-8") as f:
            for lineno, line in enumerate(f, 1):
                if line.startswith("#") or not line.strip():
                    continue
                cp_text, field, value = line.rstrip("\n").split("\t")
                if field not in FIELDS:
                    continue
                values = value.split(" ")
                for v in values:
                    if not FIELDS[field].fullmatch(v):
                        raise ValueError(
                            f"{os.path.basename(path)}:{lineno}: "
                            f"unexpected {field} value {v!r}")
                cp = int(cp_text.removeprefix("U+"), 16)
                if cp in data[field]:
                    raise ValueError(f"{field} given twice for {cp_text}")
                data[field][cp] = values
    return data


def tgh(values, last=None, first=1):
    """True if some kTGH value is in the 2013 table, numbered first to last."""
    for v in values:
        year, number = FIELDS["kTGH"].fullmatch(v).groups()
        if year == "2013" and first <= int(number) and (last is None or int(number) <= last):
            return True
    return False


class SourceError(Exception):
    """A source line that is not what it should be; the text names it."""


def read_moe(moe_dir):
    """Returns {set key: set of code points} of the Ministry's lists.

    Raises SourceError naming the file and line of the first mismatch.
    """
    lists, seen = {}, {}
    for key, name in MOE_LISTS.items():
        count = EXPECTED[key]
        path = os.path.join(moe_dir, name)
        cps = set()
        with open(path, encoding="utf-8", newline="") as f:
            for lineno, line in enumerate(f, 1):
                where = f"{path}:{lineno}"
                if line.startswith("#"):
                    continue
                match = MOE_LINE.fullmatch(line.removesuffix("\n"))
                if not match:
                    raise SourceError(f"{where}: not 'U+XXXX<TAB>character[<TAB>change]'")
                cp, char, change = int(match[1], 16), match[2], match[3]
                if ord(char) != cp:
                    raise SourceError(f"{where}: {char!r} is U+{ord(char):04X}, not U+{cp:04X}")
                if change is not None and change not in MOE_CHANGES:
                    raise SourceError(f"{where}: unknown change {change!r}")
                if cp in seen:
                    raise SourceError(f"{where}: U+{cp:04X} given again (first at {seen[cp]})")
                seen[cp] = where
                cps.add(cp)
        if len(cps) != count:
            raise SourceError(f"{path}: {len(cps)} characters, expected {count}")
        lists[key] = cps
    return lists


def read_cmap(path):
    """The code points a CMap's cidrange and cidchar blocks map, outside the
    Private Use Area.

    Raises SourceError naming the file and line of the first fault.
    """
    cps, seen = set(), set()
    block, given, left, begun = None, 0, 0, None
    with open(path, encoding="ascii", newline="") as f:
        for lineno, line in enumerate(f, 1):
            where = f"{path}:{lineno}"
            text = line.rstrip("\n")
            if block is None:
                match = CMAP_BEGIN.fullmatch(text)
                if match:
                    block, given, begun = match[2], int(match[1]), where
                    left = given
                elif "cidrange" in text or "cidchar" in text:
                    raise SourceError(f"{where}: not 'N begincidrange' or 'N begincidchar'")
                continue
            if text == f"end{block}":
                if left != 0:
                    raise SourceError(f"{where}: {begun} gives {given} entries, the block "
                                      f"ends after {given - left}")
                block = None
                continue
            match = CMAP_ENTRY[block].fullmatch(text)
            if not match:
                raise SourceError(f"{where}: not a {block} entry")
            if left == 0:
                raise SourceError(f"{where}: more entries than the {given} {begun} gives")
            left -= 1
            first = int(match[1], 16)
            last = int(match[2], 16) if block == "cidrange" else first
            if last < first or last > 0x10FFFF:
                raise SourceError(f"{where}: no range of code points")
            for cp in range(first, last + 1):
                if cp in seen:
                    raise SourceError(f"{where}: U+{cp:04X} mapped again")
                seen.add(cp)
                if private_use(cp):
                    continue
                if cp > LAST_ROW_CODE:
                    raise SourceError(f"{where}: U+{cp:04X} lies past every block, where "
                                      f"nothing counts")
                cps.add(cp)
    if block is not None:
        raise SourceError(f"{path}: the {block} block of {begun} does not end")
    return cps


def read_adobe(adobe_dir):
    """Returns {set key: set of code points} of Adobe's collections."""
    lists = {}
    for key, name in ADOBE_LISTS.items():
        path = os.path.join(adobe_dir, name)
        lists[key] = read_cmap(path)
    return lists


def gbk_chars():
    chars = set()
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            try:
                text = bytes((lead, trail)).decode("gbk")
            except UnicodeDecodeError:
                continue  # unassigned code, or 7F which is no trail byte
            if len(text) == 1 and in_blocks(ord(text)):
                chars.add(ord(text))
    return chars


def irg_source(*prefixes):
    """True if the IRG source's prefix (as "H" or "T1") is one of `prefixes`."""
    return lambda values: any(v.split("-")[0] in prefixes for v in values)


def build(unihan_dir, moe_dir, adobe_dir):
    moe = read_moe(moe_dir)
    adobe = read_adobe(adobe_dir)
    data = read_unihan(unihan_dir)

    def select(field, keep=lambda values: True):
        return {cp for cp, values in data[field].items()
                if keep(values) and in_blocks(cp)}

    return {
        "gb2312": select("kGB0"),
        "gb12345": select("kGB1"),
        "gbk": gbk_chars(),
        "tongyong-guifan": select("kTGH", tgh),
        "3500changyong": select("kTGH", lambda v: tgh(v, 3500)),
        "4808changyong": moe["4808changyong"],
        "6341cichangyong": moe["6341cichangyong"],
        "big5": select("kBigFive"),
        "hkscs": select("kHKSCS"),
        "tongyong-guifan-2": select("kTGH", lambda v: tgh(v, 6500, 3501)),
        "tongyong-guifan-3": select("kTGH", lambda v: tgh(v, 8105, 6501)),
        "hkscs-2016": select("kIRG_HSource", irg_source("H", "HD")),
        "hk-glyph": select("kHKGlyph"),
        "cns11643-1": select("kIRG_TSource", irg_source("T1")),
        "cns11643-2": select("kIRG_TSource", irg_source("T2")),
        "adobe-gb1-6": adobe["adobe-gb1-6"],
        "adobe-cns1-7": adobe["adobe-cns1-7"],
    }


def main(argv=None):
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("output_dir", nargs="?",
                        default=os.path.join(repo, "lists"))
    parser.add_argument("--unihan-dir", default=UNIHAN_DIR)
    parser.add_argument("--moe-dir", default=MOE_DIR)
    parser.add_argument("--adobe-dir", default=ADOBE_DIR)
    args = parser.parse_args(argv)

    try:
        lists = build(args.unihan_dir, args.moe_dir, args.adobe_dir)
    except SourceError as error:
        print(error, file=sys.stderr)
        return 1
    os.makedirs(args.output_dir, exist_ok=True)
    ok = True
    for key, cps in lists.items():
        path = os.path.join(args.output_dir, f"{key}-han.txt")
        text = "".join(chr(cp) + "\n" for cp in sorted(cps))
        with open(path, "wb") as f:
            f.write(text.encode("utf-8"))
        mark = "" if len(cps) == EXPECTED[key] else f"  (expected {EXPECTED[key]})"
        ok = ok and not mark
        print(f"{key}-han.txt: {len(cps)}{mark}")
    if not ok:
        print("some lists do not have the expected size", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
