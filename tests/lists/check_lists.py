#!/usr/bin/env python3
"""Checks the shipped character lists and their generator.

  check_lists.py counts LISTS_DIR           line count and form of each file
  check_lists.py reproduce LISTS_DIR GEN    files equal a fresh run of GEN
  check_lists.py fixture GEN                GEN on a small made-up Unihan
"""

import bz2
import filecmp
import glob
import os
import subprocess
import sys
import tempfile

SKIP = 77  # SKIP_RETURN_CODE in CMakeLists.txt
UNIHAN_DIR = "/usr/share/unicode"

# The catalogue's size of each set; the lists are built to match them.
SIZES = {
    "gb2312": 6763,
    "gb12345": 6866,
    "gbk": 20923,
    "tongyong-guifan": 8105,
    "3500changyong": 3500,
    "4808changyong": 5401,
    "6341cichangyong": 7652,
    "big5": 13062,
    "hkscs": 4579,
}


def fail(message):
    print(f"FAIL: {message}")
    return 1


def counts(lists_dir):
    errors = 0
    for key, size in SIZES.items():
        name = f"{key}-han.txt"
        data = open(os.path.join(lists_dir, name), "rb").read()
        # The counter keeps a BOM and anything but line ends as part of an
        # entry, so a stray byte silently drops a character from the count.
        if data.startswith(b"\xef\xbb\xbf") or b"\r" in data or not data.endswith(b"\n"):
            errors += fail(f"{name}: BOM, CR or missing final LF")
            continue
        lines = data.decode("utf-8").split("\n")[:-1]
        if len(lines) != size:
            errors += fail(f"{name}: {len(lines)} lines, expected {size}")
        if any(len(line) != 1 for line in lines):
            errors += fail(f"{name}: a line is not exactly one character")
        elif [ord(c) for c in lines] != sorted({ord(c) for c in lines}):
            errors += fail(f"{name}: not sorted by code point or has repeats")
    return 1 if errors else 0


def run(generator, out_dir, unihan_dir):
    return subprocess.run(
        [sys.executable, generator, out_dir, "--unihan-dir", unihan_dir],
        capture_output=True, text=True)


def reproduce(lists_dir, generator):
    if not glob.glob(os.path.join(UNIHAN_DIR, "Unihan_*.txt.bz2")):
        print(f"SKIP: unicode-data is not installed (no Unihan_*.txt.bz2 in "
              f"{UNIHAN_DIR}); install it with 'apt-get install unicode-data'")
        return SKIP
    with tempfile.TemporaryDirectory() as out:
        result = run(generator, out, UNIHAN_DIR)
        print(result.stdout, result.stderr, end="")
        if result.returncode != 0:
            return fail(f"generator exited with {result.returncode}")
        names = [f"{key}-han.txt" for key in SIZES]
        if sorted(os.listdir(out)) != sorted(names):
            return fail(f"generator wrote {sorted(os.listdir(out))}")
        _, differ, missing = filecmp.cmpfiles(lists_dir, out, names, shallow=False)
        if differ or missing:
            return fail(f"committed lists differ from a fresh run: "
                        f"{differ + missing}; run tools/make_lists.py")
    return 0


# (file, record) of a made-up Unihan, and the lists it must give. Splitting
# the fields over two files checks that every file is read.
FIXTURE = [
    ("Unihan_OtherMappings.txt", "# comment line\n\n"),
    ("Unihan_OtherMappings.txt", "U+3007\tkGB0\t0101\n"),  # outside the blocks
    ("Unihan_OtherMappings.txt", "U+4E00\tkGB0\t5027\n"),
    ("Unihan_OtherMappings.txt", "U+4E00\tkGB1\t5027\n"),
    ("Unihan_OtherMappings.txt", "U+4E00\tkTGH\t2013:3500\n"),
    ("Unihan_OtherMappings.txt", "U+4E01\tkTGH\t2013:3501\n"),
    ("Unihan_OtherMappings.txt", "U+4E03\tkTGH\t2013:8000 2013:12\n"),
    ("Unihan_OtherMappings.txt", "U+4E00\tkBigFive\tA440\n"),
    ("Unihan_OtherMappings.txt", "U+4E01\tkBigFive\tC67E\n"),
    ("Unihan_OtherMappings.txt", "U+4E03\tkBigFive\tC6A1\n"),
    ("Unihan_OtherMappings.txt", "U+4E07\tkBigFive\tC940\n"),
    ("Unihan_OtherMappings.txt", "U+20000\tkBigFive\tF9D5\n"),
    ("Unihan_OtherMappings.txt", "U+4E08\tkBigFive\tF9D6\n"),
    ("Unihan_OtherMappings.txt", "U+A259\tkBigFive\tA259\n"),  # outside
    ("Unihan_Other.txt", "U+3134F\tkHKSCS\t8840\n"),
]
FIXTURE_LISTS = {
    "gb2312": "\u4e00",
    "gb12345": "\u4e00",
    "tongyong-guifan": "\u4e00\u4e01\u4e03",
    "3500changyong": "\u4e00\u4e03",
    "4808changyong": "\u4e00\u4e01",
    "6341cichangyong": "\u4e07\U00020000",
    "big5": "\u4e00\u4e01\u4e03\u4e07\u4e08\U00020000",
    "hkscs": "\U0003134f",
}


def write_unihan(directory, records):
    files = {}
    for name, record in records:
        files[name] = files.get(name, "") + record
    for name, text in files.items():
        with bz2.open(os.path.join(directory, name + ".bz2"), "wt", encoding="utf-8") as f:
            f.write(text)


def fixture(generator):
    errors = 0
    with tempfile.TemporaryDirectory() as tmp:
        unihan, out = os.path.join(tmp, "unihan"), os.path.join(tmp, "out")
        os.mkdir(unihan)
        write_unihan(unihan, FIXTURE)
        result = run(generator, out, unihan)
        # Only gbk, which comes from the codec, reaches its full size here.
        if "gbk-han.txt: 20923\n" not in result.stdout:
            errors += fail(f"gbk size not 20923:\n{result.stdout}")
        for key, chars in FIXTURE_LISTS.items():
            got = open(os.path.join(out, f"{key}-han.txt"), "rb").read()
            want = "".join(c + "\n" for c in chars).encode("utf-8")
            if got != want:
                errors += fail(f"{key}: got {got!r}, expected {want!r}")

        # A value of an unknown shape must stop the run, not drop a character.
        bad = os.path.join(tmp, "bad")
        os.mkdir(bad)
        write_unihan(bad, [("Unihan_OtherMappings.txt", "U+4E00\tkGB0\t50A7\n")])
        result = run(generator, os.path.join(tmp, "bad-out"), bad)
        if result.returncode == 0 or "kGB0" not in result.stderr:
            errors += fail(f"malformed kGB0 accepted: {result.stderr!r}")
    return 1 if errors else 0


def main(argv):
    command, args = argv[1], argv[2:]
    return {"counts": counts, "reproduce": reproduce, "fixture": fixture}[command](*args)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
