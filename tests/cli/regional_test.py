#!/usr/bin/python3
"""korvasto-cli's regional forms ('locl' of 'GSUB') against HarfBuzz.

Usage: regional_test.py KORVASTO_CLI LISTS_DIR WORK_DIR [REAL_FONT...]

A font built here with fontTools' feaLib gives 骨, 直 and 刃 other glyphs
under ZHS (single substitution), ZHT (alternate substitution, in an
extension lookup) and ZHH (a contextual lookup, not followed, beside a
single one); --regional must list, for each language, exactly the
characters whose glyph hb-shape changes, with hb-shape's glyph ids, and
say on standard error that the contextual lookup is not followed. Its
'vert' gives U+3001 (Tu) and U+3008 (Tr) glyphs of their own, not U+3002
and U+3009: --json's vertical counts must be what hb-shape --direction=ttb
changes, and --vertical list the rest, on it and on face 0 of each real
font. For each real font given that exists, face 0's
listing of the basic row under each language must be the glyphs hb-shape
gives those characters. Exits 77 (skipped) without hb-shape
(Debian: libharfbuzz-bin).
"""
import json
import os
import shutil
import subprocess
import sys

from fixture_font import build_font  # beside this script
from fontTools.ttLib import TTFont

LANGUAGES = ["zh-Hans", "zh-Hant", "zh-HK", "ja", "ko"]

FEATURES = """
languagesystem DFLT dflt;
languagesystem hani dflt;
languagesystem hani ZHS;
languagesystem hani ZHT;
languagesystem hani ZHH;
lookup simplified { sub bone by bone.sc; sub blade by blade.sc; } simplified;
lookup traditional useExtension { sub bone from [bone.tc bone.sc]; } traditional;
lookup hongkong { sub straight by straight.hk; } hongkong;
lookup context { sub blade' bone by blade.sc; } context;
feature vert { sub comma by comma.v; sub bracket by bracket.v; } vert;
feature locl {
  script hani;
  language ZHS exclude_dflt; lookup simplified;
  language ZHT exclude_dflt; lookup traditional;
  language ZHH exclude_dflt; lookup hongkong; lookup context;
} locl;
"""


def fixture(path):
    glyphs = [".notdef", "bone", "straight", "blade", "bone.sc", "blade.sc", "bone.tc",
              "straight.hk", "comma", "stop", "bracket", "closing", "comma.v", "bracket.v"]
    cmap = {0x9AA8: "bone", 0x76F4: "straight", 0x5203: "blade", 0x3001: "comma",
            0x3002: "stop", 0x3008: "bracket", 0x3009: "closing"}
    build_font(path, "Regional", glyphs, cmap, features=FEATURES)


def run(cli, *args):
    return subprocess.run([cli, *args], check=True, capture_output=True, text=True).stdout


def shaped(font, language, text, face=0, direction="ltr"):
    """The glyph ids hb-shape gives the characters of `text`, one each."""
    out = subprocess.run(
        ["hb-shape", f"--font-file={font}", f"--face-index={face}", f"--language={language}",
         "--script=hani", f"--direction={direction}", "--no-positions", "--no-glyph-names",
         "--no-clusters"],
        input=text, check=True, capture_output=True, text=True).stdout
    return [int(g) for g in out.strip().strip("[]").split("|")]


def check_listing(cli, lists, font, key, text, failures):
    """--regional of each language against hb-shape on `text`."""
    defaults = shaped(font, "en", text)  # no language system of the face
    for language in LANGUAGES:
        listed = {}
        for line in run(cli, "--lists", lists, "--index", "0", "--regional", language, key,
                        font).splitlines():
            code, char, default, regional = line.split(" ")
            listed[char] = (int(default), int(regional))
        glyphs = shaped(font, language, text)
        want = {c: (d, g) for c, d, g in zip(text, defaults, glyphs) if d != g}
        got = {c: v for c, v in listed.items() if c in text}
        if got != want:
            failures.append((font, language, "listed", got, "hb-shape", want))
    return failures


def marked(kind):
    """The code points VerticalOrientation.txt marks `kind` (Tu or Tr)."""
    codes = []
    with open("/usr/share/unicode/VerticalOrientation.txt", encoding="utf-8") as f:
        for line in f:
            fields = line.split("#")[0].split(";")
            if len(fields) == 2 and fields[1].strip() == kind:
                first, _, last = fields[0].strip().partition("..")
                codes += range(int(first, 16), int(last or first, 16) + 1)
    return codes


def check_vertical(cli, lists, font, failures):
    """--json's vertical counts against hb-shape --direction=ttb."""
    report = json.loads(run(cli, "--lists", lists, "--json", "--index", "0", font))
    vertical = report.get("vertical", {})
    mapped = set(TTFont(font, fontNumber=0, lazy=True)["cmap"].getBestCmap())
    left = {}
    for line in run(cli, "--lists", lists, "--index", "0", "--vertical", font).splitlines():
        code, char, kind = line.split(" ")
        left.setdefault(kind, set()).add(char)
    for kind, total, changed in (("Tu", "upright", "upright_vert"),
                                 ("Tr", "rotated", "rotated_vert")):
        text = "".join(chr(c) for c in marked(kind) if c in mapped)
        if not text:
            continue
        # No language system of the font: its script's default one.
        across = shaped(font, "en", text)
        down = shaped(font, "en", text, direction="ttb")
        want = (len(text), sum(1 for a, b in zip(across, down) if a != b))
        got = (vertical.get(total), vertical.get(changed))
        if got != want:
            failures.append((font, kind, "counted", got, "hb-shape", want))
        same = {c for c, a, b in zip(text, across, down) if a == b}
        if left.get(kind, set()) != same:
            failures.append((font, kind, "--vertical", left.get(kind), "hb-shape", same))


def main(cli, lists, work, *real_fonts):
    if not shutil.which("hb-shape"):
        print("skipped: no hb-shape (Debian: libharfbuzz-bin)")
        return 77
    failures = []
    path = os.path.join(work, "regional.ttf")
    fixture(path)
    check_listing(cli, lists, path, "basic", "骨直刃", failures)
    hongkong = subprocess.run([cli, "--lists", lists, "--regional", "zh-HK", "basic", path],
                              capture_output=True, text=True)
    note = f"korvasto-cli: {path}: note: lookup 3 (type 6, contextual) is not followed\n"
    if hongkong.returncode != 0 or hongkong.stderr != note:
        failures.append(("the contextual lookup is not reported", hongkong.stderr))
    # zh-MO falls back to ZHH, as HarfBuzz does.
    macao = run(cli, "--lists", lists, "--regional", "zh-MO", "basic", path)
    if macao != run(cli, "--lists", lists, "--regional", "zh-HK", "basic", path):
        failures.append(("zh-MO is not ZHH's", macao))
    check_vertical(cli, lists, path, failures)
    for real in real_fonts:
        if not os.path.exists(real):
            continue
        # Every character some language changes, and as many that none does.
        changed = set()
        for language in LANGUAGES:
            for line in run(cli, "--lists", lists, "--index", "0", "--regional", language,
                            "basic", real).splitlines()[:400]:
                changed.add(line.split(" ")[1])
        sample = "".join(sorted(changed)) + "".join(chr(c) for c in range(0x4E00, 0x4E00 + 400))
        check_listing(cli, lists, real, "basic", sample, failures)
        check_vertical(cli, lists, real, failures)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
