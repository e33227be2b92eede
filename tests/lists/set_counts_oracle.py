#!/usr/bin/python3
"""Checks korvasto-cli's count of every set with a list against fontTools.

Usage: set_counts_oracle.py CLI LISTS_DIR FONT [SET=COUNT ...]

Reads FONT's codes with fontTools (every 'cmap' subtable but variation
sequences and legacy multi-byte CJK encodings, codes mapped to glyph 0 left
out) and counts each list as the counting rules say: the characters of the
catalogue's twelve blocks, or for a set that counts all codes, every code of
its list. Each SET=COUNT must also be the oracle's figure. Exits 77 (skipped)
when FONT or fontTools is missing.
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import catalogue  # noqa: E402

SKIP = 77


def font_codes(path):
    from fontTools.ttLib import TTFont
    font = TTFont(path, fontNumber=0, lazy=True)
    codes = set()
    for table in font["cmap"].tables:
        legacy = ((table.platformID == 3 and 2 <= table.platEncID <= 6) or
                  (table.platformID == 1 and table.platEncID in (1, 2, 3, 25)))
        if table.format == 14 or legacy:
            continue
        codes |= {c for c, g in table.cmap.items() if font.getGlyphID(g) != 0}
    return codes


def main(argv):
    cli, lists_dir, font, *wanted = argv[1:]
    if not os.path.exists(font):
        print(f"SKIP: {font} is missing (fonts-noto-cjk)")
        return SKIP
    try:
        codes = font_codes(font)
    except ImportError:
        print("SKIP: fontTools is missing (python3-fonttools)")
        return SKIP
    cat = catalogue.read()
    blocks = [b for b in cat.blocks if b.catalogue]
    oracle = {}
    for row in cat.sets:
        if row.counted_by != "list":
            continue
        with open(os.path.join(lists_dir, f"{row.key}-han.txt"), encoding="utf-8") as f:
            listed = {ord(line) for line in f.read().split("\n") if len(line) == 1}
        if not row.all_codes:
            listed = {c for c in listed if cat.block_of(c, blocks)}
        oracle[row.key] = len(listed & codes)
    out = subprocess.run([cli, "--lists", lists_dir, "--json", "--index", "0", font],
                         capture_output=True, text=True)
    if out.returncode != 0:
        print(f"FAIL: korvasto-cli exited {out.returncode}: {out.stderr}")
        return 1
    counted = {s["key"]: s["count"] for s in json.loads(out.stdout)["sets"]}
    errors = 0
    for key, count in oracle.items():
        print(f"{key}: korvasto {counted.get(key)}, fontTools {count}")
        if counted.get(key) != count:
            errors += 1
    for pair in wanted:
        key, count = pair.split("=")
        if oracle[key] != int(count):
            print(f"FAIL: {key} is {oracle[key]} by fontTools, not {count}")
            errors += 1
    if errors:
        print(f"FAIL: {errors} counts differ")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
