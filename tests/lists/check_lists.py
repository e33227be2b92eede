#!/usr/bin/env python3
"""Checks the shipped character lists and their generator.

  check_lists.py counts LISTS_DIR           line count and form of each file
  check_lists.py reproduce LISTS_DIR GEN    files equal a fresh run of GEN
  check_lists.py fixture GEN                GEN on a small made-up Unihan
  check_lists.py catalogue SOURCE_DIR       the lists' sizes are given for the
                                            catalogue's list sets
  check_lists.py catalogue_faults SOURCE_DIR HEADER
                                            HEADER is generated from the
                                            catalogue; faults stop the generator
"""

import ast
import bz2
import filecmp
import glob
import os
import re
import subprocess
import sys
import tempfile

SKIP = 77  # SKIP_RETURN_CODE in CMakeLists.txt
UNIHAN_DIR = "/usr/share/unicode"

# The size of each list, as the generator builds them.
SIZES = {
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


def fail(message):
    print(f"FAIL: {message}")
    return 1


def counts(lists_dir):
    errors = 0
    for key, size in SIZES.items():
        name = f"{key}-han.txt"
        data = open(os.path.join(lists_dir, name), "rb").read()
        # The counter keeps anything but line ends (and a leading BOM) as part
        # of an entry, so a stray byte silently drops a character from the count.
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


def run(generator, out_dir, unihan_dir, moe_dir=None, adobe_dir=None):
    moe = ["--moe-dir", moe_dir] if moe_dir else []
    adobe = ["--adobe-dir", adobe_dir] if adobe_dir else []
    return subprocess.run(
        [sys.executable, generator, out_dir, "--unihan-dir", unihan_dir] + moe + adobe,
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
    ("Unihan_OtherMappings.txt", "U+4E09\tkTGH\t2013:6500\n"),  # the levels' bounds
    ("Unihan_OtherMappings.txt", "U+4E0A\tkTGH\t2013:6501\n"),
    ("Unihan_OtherMappings.txt", "U+4E00\tkBigFive\tA440\n"),
    ("Unihan_OtherMappings.txt", "U+4E01\tkBigFive\tC67E\n"),
    ("Unihan_OtherMappings.txt", "U+4E03\tkBigFive\tC6A1\n"),
    ("Unihan_OtherMappings.txt", "U+4E07\tkBigFive\tC940\n"),
    ("Unihan_OtherMappings.txt", "U+20000\tkBigFive\tF9D5\n"),
    ("Unihan_OtherMappings.txt", "U+4E08\tkBigFive\tF9D6\n"),
    ("Unihan_OtherMappings.txt", "U+A259\tkBigFive\tA259\n"),  # outside
    ("Unihan_Other.txt", "U+3134F\tkHKSCS\t8840\n"),
    # HKSCS-2016 is H- and HD-, not HB1- (Big5); plane 1 is T1-, not T13-.
    ("Unihan_IRGSources.txt", "U+4E00\tkIRG_HSource\tH-8940\n"),
    ("Unihan_IRGSources.txt", "U+4E01\tkIRG_HSource\tHD-A000\n"),
    ("Unihan_IRGSources.txt", "U+4E03\tkIRG_HSource\tHB1-A440\n"),
    ("Unihan_IRGSources.txt", "U+3007\tkIRG_HSource\tH-8FE0\n"),  # outside
    ("Unihan_IRGSources.txt", "U+4E00\tkIRG_TSource\tT1-4421\n"),
    ("Unihan_IRGSources.txt", "U+4E01\tkIRG_TSource\tT2-2131\n"),
    ("Unihan_IRGSources.txt", "U+4E03\tkIRG_TSource\tT13-2A21\n"),
    ("Unihan_IRGSources.txt", "U+20000\tkIRG_TSource\tT1-4422\n"),
    # Two code points of one serial are both entries.
    ("Unihan_IRGSources.txt", "U+4E07\tkHKGlyph\t0012\n"),
    ("Unihan_IRGSources.txt", "U+4E08\tkHKGlyph\t0012\n"),
]
FIXTURE_LISTS = {
    "gb2312": "\u4e00",
    "gb12345": "\u4e00",
    "tongyong-guifan": "\u4e00\u4e01\u4e03\u4e09\u4e0a",
    "3500changyong": "\u4e00\u4e03",
    "4808changyong": "".join(chr(0x5000 + i) for i in range(4808)),
    "6341cichangyong": "\u3400" + "".join(chr(0x7000 + i) for i in range(6342)),
    "big5": "\u4e00\u4e01\u4e03\u4e07\u4e08\U00020000",
    "hkscs": "\U0003134f",
    "tongyong-guifan-2": "\u4e01\u4e09",
    "tongyong-guifan-3": "\u4e03\u4e0a",
    "hkscs-2016": "\u4e00\u4e01",
    "hk-glyph": "\u4e07\u4e08",
    "cns11643-1": "\u4e00\U00020000",
    "cns11643-2": "\u4e01",
    # Every mapped code but the Private Use Area's, in or out of a block.
    "adobe-gb1-6": " !\"\u3001\u4e00",
    "adobe-cns1-7": "\U0002f800",
}

# A made-up pair of Adobe's CMaps: ranges and single codes, the Private Use
# Area of both planes and the code space, which maps no character.
CMAP_HEAD = "%!PS-Adobe-3.0 Resource-CMap\n1 begincodespacerange\n" \
    "  <00000000> <0010FFFF>\nendcodespacerange\n1 beginnotdefrange\n" \
    "<00000000> <0000001f> 1\nendnotdefrange\n"
ADOBE_FIXTURE = {
    "UniGB-UTF32-H": CMAP_HEAD + "2 begincidrange\n<00000020> <00000022> 1\n"
    "<0000e000> <0000e0ff> 5\nendcidrange\n\n3 begincidchar\n<00003001> 9\n"
    "<00004e00> 7\n<000f0000> 8\nendcidchar\nendcmap\n",
    "UniCNS-UTF32-H": CMAP_HEAD + "1 begincidchar\n<0002f800> 3\nendcidchar\n",
}
# Changes to the good pair that must each stop the generator, and what its
# message must hold: (file, old text, new text, message text).
ADOBE_FAULTS = [
    ("UniCNS-UTF32-H", "1 begincidchar", "2 begincidchar", "ends after 1"),
    ("UniCNS-UTF32-H", "<0002f800> 3", "<0002f800> 3\n<0002f800> 4", "more entries"),
    ("UniGB-UTF32-H", "<00004e00> 7", "<00000021> 7", "U+0021 mapped again"),
    ("UniGB-UTF32-H", "<00004e00> 7", "<4e00> 7", "not a cidchar entry"),
    ("UniCNS-UTF32-H", "<0002f800> 3", "<0003f800> 3", "past every block"),
    ("UniCNS-UTF32-H", "\nendcidchar\n", "\n", "does not end"),
]


def write_adobe(directory, files):
    os.makedirs(directory)
    for name, text in files.items():
        with open(os.path.join(directory, name), "w", encoding="ascii", newline="") as f:
            f.write(text)


# A made-up pair of the Ministry's lists, of the right sizes and not in
# code-point order: 4,808 characters from U+5000 on, backwards, and 6,342 from
# U+7000 on and then U+3400 with a later change.
def moe_lines(first, count):
    return [f"U+{cp:04X}\t{chr(cp)}\n" for cp in range(first, first + count)]


MOE_HEADER = ["# code point\tcharacter\tlater change\n"]
MOE_FIXTURE = {
    "moe-changyong-4808.tsv": MOE_HEADER + moe_lines(0x5000, 4808)[::-1],
    "moe-cichangyong-6343.tsv": MOE_HEADER + moe_lines(0x7000, 6342)
    + ["U+3400\t\u3400\tmoved-to-pending-table\n"],
}

# Changes to the good pair that must each stop the generator, and what its
# message must hold: (file, line number, new line or None to drop it, text).
MOE_FAULTS = [
    ("moe-changyong-4808.tsv", 2, "U+5001\t\u5000\n", "moe-changyong-4808.tsv:2:"),
    ("moe-cichangyong-6343.tsv", 3, "U+5000\t\u5000\n", "moe-cichangyong-6343.tsv:3:"),
    ("moe-cichangyong-6343.tsv", 3, None, "6342 characters, expected 6343"),
]


def write_moe(directory, files):
    os.makedirs(directory)
    for name, lines in files.items():
        with open(os.path.join(directory, name), "w", encoding="utf-8", newline="") as f:
            f.write("".join(lines))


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
        moe = os.path.join(tmp, "moe")
        write_moe(moe, MOE_FIXTURE)
        adobe = os.path.join(tmp, "adobe")
        write_adobe(adobe, ADOBE_FIXTURE)
        result = run(generator, out, unihan, moe, adobe)
        # Only gbk, which comes from the codec, reaches its full size here.
        if "gbk-han.txt: 20923\n" not in result.stdout:
            errors += fail(f"gbk size not 20923:\n{result.stdout}")
        for key, chars in FIXTURE_LISTS.items():
            got = open(os.path.join(out, f"{key}-han.txt"), "rb").read()
            want = "".join(c + "\n" for c in chars).encode("utf-8")
            if got != want:
                errors += fail(f"{key}: got {got[:60]!r}..., expected {want[:60]!r}...")

        # A value of an unknown shape must stop the run, not drop a character.
        bad = os.path.join(tmp, "bad")
        os.mkdir(bad)
        write_unihan(bad, [("Unihan_OtherMappings.txt", "U+4E00\tkGB0\t50A7\n")])
        result = run(generator, os.path.join(tmp, "bad-out"), bad, moe, adobe)
        if result.returncode == 0 or "kGB0" not in result.stderr:
            errors += fail(f"malformed kGB0 accepted: {result.stderr!r}")

        # Each fault in the Ministry's lists must stop the run, naming it.
        for number, (name, line, new, text) in enumerate(MOE_FAULTS):
            files = {key: list(lines) for key, lines in MOE_FIXTURE.items()}
            if new is None:
                del files[name][line - 1]
            else:
                files[name][line - 1] = new
            bad_moe = os.path.join(tmp, f"bad-moe-{number}")
            write_moe(bad_moe, files)
            result = run(generator, os.path.join(tmp, f"bad-moe-out-{number}"), unihan, bad_moe,
                         adobe)
            if result.returncode != 1 or text not in result.stderr:
                errors += fail(f"{name}:{line} -> {new!r} not stopped with {text!r}: "
                               f"exit {result.returncode}, {result.stderr!r}")

        # Each fault in a CMap must stop the run, naming its file.
        for number, (name, old, new, text) in enumerate(ADOBE_FAULTS):
            files = dict(ADOBE_FIXTURE)
            assert old in files[name], old
            files[name] = files[name].replace(old, new, 1)
            bad_adobe = os.path.join(tmp, f"bad-adobe-{number}")
            write_adobe(bad_adobe, files)
            result = run(generator, os.path.join(tmp, f"bad-adobe-out-{number}"), unihan, moe,
                         bad_adobe)
            if result.returncode != 1 or text not in result.stderr or \
                    f"{name}:" not in result.stderr:
                errors += fail(f"{name}: {new!r} not stopped with {text!r}: "
                               f"exit {result.returncode}, {result.stderr!r}")
    return 1 if errors else 0


def python_constant(path, name):
    """The literal value of the top-level assignment `name` in `path`."""
    for node in ast.parse(open(path, encoding="utf-8").read()).body:
        if isinstance(node, ast.Assign) and any(
                isinstance(t, ast.Name) and t.id == name for t in node.targets):
            return ast.literal_eval(node.value)
    raise ValueError(f"no {name} in {path}")


def read_catalogue(source_dir):
    sys.path.insert(0, os.path.join(source_dir, "tools"))
    import catalogue as module
    return module, module.read(os.path.join(source_dir, "core", "catalogue.tsv"))


def catalogue(source_dir):
    """The sizes the lists are built to are given for exactly the catalogue's
    list sets, here and in the generator alike."""
    errors = 0
    _, cat = read_catalogue(source_dir)
    with_list = cat.list_keys()
    expected = python_constant(os.path.join(source_dir, "tools/make_lists.py"), "EXPECTED")
    if list(expected) != with_list or list(SIZES) != with_list:
        errors += fail(f"list keys differ from the catalogue's {with_list}")
    if expected != SIZES:
        errors += fail("tools/make_lists.py EXPECTED differs from SIZES here")
    return 1 if errors else 0


# Faults the header generator must refuse, naming the catalogue's line: the
# text to replace, what replaces it, and a word of the message.
CATALOGUE_FAULTS = [
    ("gb2312\tGB/T 2312\t6763", "gb2312\tGB/T 2312\t676x", "size"),
    ("gb18030\tGB 18030\t27581", "gb18030\tGB 18030\t27580", "blocks together"),
    ("U+4E00..9FFC", "U+4E00..9FFB", "assigned"),
    ("U+2F00..2FDF", "U+2F00..2FDE", "page"),
    ("U+2E80..2EFF", "U+2E80..2F0F", "overlaps"),
    ("cjk_fan_list\thkscs", "cjk_fan_list\tgbk", "group already"),
    ("\tcatalogue\n", "\tcatalogue\textra\n", "fields"),
    ("\n[zh groups]\n", "\n[groups]\n", "unknown table"),
    ("Level 1\t27570", "Level 1\t27571", "code points are"),
    ("union gb18030-2022-2 U+20000..2A6D6", "union gb18030-2022-2 U+4E00..4E0F", "overlaps"),
    ("union gb18030-2022-1 tongyong", "union gb18030-2022-3 tongyong", "no set above"),
    ("6763\tlist\tcatalogue", "6763\tlist all-codes\tcatalogue", "all-codes"),
    ("30400\tlist all-codes", "30400\tlist every-code", "nothing but all-codes"),
]


def catalogue_faults(source_dir, built_header):
    """The header the build holds is the generator's output for the catalogue
    file as it stands, and a faulty catalogue stops the generator."""
    errors = 0
    generator = os.path.join(source_dir, "tools", "make_catalogue_header.py")
    source = os.path.join(source_dir, "core", "catalogue.tsv")
    text = open(source, encoding="utf-8").read()
    with tempfile.TemporaryDirectory() as tmp:
        fresh = os.path.join(tmp, "core", "catalogue_data.h")
        result = subprocess.run([sys.executable, generator, source, fresh],
                                capture_output=True, text=True)
        if result.returncode != 0 or not filecmp.cmp(fresh, built_header, shallow=False):
            errors += fail(f"{built_header} is not the generator's output for {source}: "
                           f"{result.stderr!r}")
        for number, (old, new, word) in enumerate(CATALOGUE_FAULTS):
            if old not in text:
                errors += fail(f"fault {number}: {old!r} is not in {source}")
                continue
            bad = os.path.join(tmp, f"bad-{number}", "core", "catalogue.tsv")
            os.makedirs(os.path.dirname(bad))
            with open(bad, "w", encoding="utf-8", newline="") as f:
                f.write(text.replace(old, new, 1))
            out = os.path.join(tmp, f"bad-{number}", "catalogue_data.h")
            result = subprocess.run([sys.executable, generator, bad, out],
                                    capture_output=True, text=True)
            if result.returncode != 1 or word not in result.stderr or \
                    "catalogue.tsv:" not in result.stderr or os.path.exists(out):
                errors += fail(f"{new!r} not refused with {word!r}: exit "
                               f"{result.returncode}, {result.stderr!r}")
    return 1 if errors else 0


def main(argv):
    command, args = argv[1], argv[2:]
    return {"counts": counts, "reproduce": reproduce, "fixture": fixture,
            "catalogue": catalogue, "catalogue_faults": catalogue_faults}[command](*args)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
