#!/usr/bin/python3
"""Makes a corpus of about 2,000 font files from the installed fonts, mixed the
way a foundry's archive or a fonts repository mixes them: subsets of every
size made with fontTools, as TrueType/OpenType, WOFF and WOFF2, collections of
subsets, whole installed fonts, and some broken files (cut short, a table
directory or a 'cmap' overwritten, not a font at all). Files under 50 KB go
into small/, the rest into large/, so that a run can take either alone.

    /usr/bin/python3 tests/benchmark/make_corpus.py OUT [--files 2000] [--seed 1]

Needs python3-fonttools and python3-brotli (tests/benchmark/corpus-bench.sh
installs them, and the fonts it reads). The same seed and the same installed
fonts give the same corpus.
"""

import argparse
import io
import logging
import multiprocessing
import os
import random
import shutil
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, TTLibError
from fontTools.ttLib.ttCollection import TTCollection

FONT_ROOT = "/usr/share/fonts"
ENDINGS = (".ttf", ".otf", ".ttc", ".otc")
# The codes a base subset keeps of a large font, from which the corpus's
# subsets are cut: reading a CJK font of 20 to 50 MB once is what costs.
BASE_CODES = 6000
SMALL = 50 * 1024


def installed_fonts():
    found = []
    for folder, _, names in os.walk(FONT_ROOT):
        for name in sorted(names):
            if name.lower().endswith(ENDINGS):
                found.append(os.path.join(folder, name))
    return sorted(found)


def subset_bytes(data, codes, flavor=None, font_number=0):
    font = TTFont(io.BytesIO(data), fontNumber=font_number, lazy=False)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.layout_features = ["*"]
    options.flavor = flavor
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)
    out = io.BytesIO()
    font.flavor = flavor
    font.save(out)
    return out.getvalue()


def make_base(path):
    """A subset of at most BASE_CODES codes of the font's face 0, as bytes,
    and its codes; None when fontTools cannot read it."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        font = TTFont(io.BytesIO(data), fontNumber=0)
        codes = sorted(font.getBestCmap() or {})
        font.close()
        if not codes:
            return None
        rng = random.Random(path)
        if len(codes) > BASE_CODES:
            # Keep the ASCII and a spread of the rest, as real subsets do.
            head = [c for c in codes if c < 0x80]
            codes = sorted(set(head) | set(rng.sample(codes, BASE_CODES - len(head))))
            data = subset_bytes(data, codes, font_number=0)
        elif path.lower().endswith((".ttc", ".otc")):
            data = subset_bytes(data, codes, font_number=0)
        return path, data, codes
    except (TTLibError, Exception) as error:  # noqa: BLE001 - a font fontTools cannot read is left out
        print(f"make_corpus.py: {path}: left out ({error})", file=sys.stderr)
        return None


def broken(data, rng):
    kind = rng.randrange(5)
    data = bytearray(data)
    if kind == 0 and len(data) > 16:
        return bytes(data[: rng.randrange(12, len(data) - 1)])  # cut short
    if kind == 1 and len(data) > 64:
        for at in range(16, min(len(data), 12 + 16 * 12), 4):  # the table directory
            data[at] = rng.randrange(256)
        return bytes(data)
    if kind == 2:
        at = data.find(b"cmap")
        if at >= 0 and len(data) > at + 12:
            offset = int.from_bytes(data[at + 8 : at + 12], "big")
            for i in range(offset, min(len(data), offset + 64)):
                data[i] = rng.randrange(256)
            return bytes(data)
    if kind == 3:
        return b"This is no font.\n" * rng.randrange(1, 200)
    return bytes(len(data) // 2)  # zeros


def make_item(job):
    """One corpus file (or collection) from a job: (name, bytes)."""
    index, kind, bases, seed = job
    rng = random.Random(seed * 1000003 + index)
    path, data, codes = bases[rng.randrange(len(bases))]
    stem = os.path.splitext(os.path.basename(path))[0]
    # Log-uniform sizes: many small subsets, some large.
    count = min(len(codes), int(10 ** rng.uniform(1, 3.7)))
    picked = sorted(rng.sample(codes, count))
    try:
        if kind == "ttf":
            ending = ".otf" if data[:4] == b"OTTO" else ".ttf"
            return f"{index:04d}-{stem}{ending}", subset_bytes(data, picked)
        if kind in ("woff", "woff2"):
            return f"{index:04d}-{stem}.{kind}", subset_bytes(data, picked, kind)
        if kind == "collection":
            members = []
            for _ in range(rng.randrange(2, 13)):
                n = min(len(codes), int(10 ** rng.uniform(1, 3)))
                members.append(TTFont(io.BytesIO(subset_bytes(data, sorted(rng.sample(codes, n))))))
            collection = TTCollection()
            collection.fonts = members
            out = io.BytesIO()
            collection.save(out, shareTables=True)
            ending = ".otc" if data[:4] == b"OTTO" else ".ttc"
            return f"{index:04d}-{stem}{ending}", out.getvalue()
        if kind == "broken":
            ending = rng.choice([".ttf", ".otf", ".woff", ".woff2", ".ttc"])
            flavor = {".woff": "woff", ".woff2": "woff2"}.get(ending)
            return f"{index:04d}-{stem}-broken{ending}", broken(subset_bytes(data, picked, flavor), rng)
    except Exception as error:  # noqa: BLE001 - fontTools refuses a rare subset; leave it out
        print(f"make_corpus.py: item {index} ({kind} of {stem}): left out ({error})", file=sys.stderr)
    return None


def main():
    # fontTools says of every table it drops from a subset that it does.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if os.path.exists(args.out):
        sys.exit(f"make_corpus.py: {args.out} exists; name a new folder")
    fonts = installed_fonts()
    if not fonts:
        sys.exit(f"make_corpus.py: no fonts under {FONT_ROOT}")
    with multiprocessing.Pool() as pool:
        bases = [b for b in pool.map(make_base, fonts) if b]
        # Whole installed fonts are part of the mix, each once.
        whole = len(fonts)
        rng = random.Random(args.seed)
        kinds = ["ttf"] * 60 + ["woff"] * 12 + ["woff2"] * 12 + ["collection"] * 8 + ["broken"] * 8
        jobs = [(i, rng.choice(kinds), bases, args.seed) for i in range(max(0, args.files - whole))]
        items = [item for item in pool.imap(make_item, jobs, chunksize=8) if item]
    for folder in ("small", "large"):
        os.makedirs(os.path.join(args.out, folder))
    for name, data in items:
        folder = "small" if len(data) < SMALL else "large"
        with open(os.path.join(args.out, folder, name), "wb") as f:
            f.write(data)
    for i, path in enumerate(fonts):
        folder = "small" if os.path.getsize(path) < SMALL else "large"
        shutil.copyfile(path, os.path.join(args.out, folder, f"whole-{i:03d}-{os.path.basename(path)}"))
    counts = {folder: len(os.listdir(os.path.join(args.out, folder))) for folder in ("small", "large")}
    print(f"make_corpus.py: {counts['small'] + counts['large']} files in {args.out} "
          f"({counts['small']} under 50 KB in small/, {counts['large']} in large/)")


if __name__ == "__main__":
    main()
