#!/usr/bin/python3
"""korvasto-cli --regional-check on a collection whose faces are regions.

Usage: regional_check_test.py KORVASTO_CLI LISTS_DIR WORK_DIR [REAL_COLLECTION...]

A three-face collection built here with fontTools ("Test Sans CJK SC", "TC"
and "JP", one glyph set) gives 骨 and 直 each region's glyph by default and
each other region's through 'locl', but for one deliberate fault: the JP
face's ZHT form of 直 is the SC glyph. The check must find exactly it, in
text and in --json. On each real collection given that exists (Debian's
Noto Sans CJK), every face is paired only with the faces of its glyph set,
and the characters listed for each pair are, by hb-shape, those whose glyph
under the region's language is not the region's face's default one.
Exits 77 (skipped) without hb-shape (Debian: libharfbuzz-bin).
"""
import json
import os
import shutil
import subprocess
import sys
import unicodedata

from fixture_font import build_font  # beside this script
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection
from regional_test import run, shaped

REGIONS = {"SC": ("ZHS", "zh-Hans"), "TC": ("ZHT", "zh-Hant"), "JP": ("JAN", "ja")}
GLYPHS = [".notdef"] + [f"{base}.{r.lower()}" for base in ("bone", "straight") for r in REGIONS]


def face_features(own):
    """'locl' giving each other region's glyphs, but for the JP face's ZHT 直."""
    lines = ["languagesystem DFLT dflt;", "languagesystem hani dflt;"]
    lines += [f"languagesystem hani {tag};" for r, (tag, _) in REGIONS.items() if r != own]
    lines.append("feature locl { script hani;")
    for region, (tag, _) in REGIONS.items():
        if region == own:
            continue
        straight = "sc" if (own, region) == ("JP", "TC") else region.lower()
        lines.append(f"  language {tag} exclude_dflt;"
                     f" sub bone.{own.lower()} by bone.{region.lower()};"
                     f" sub straight.{own.lower()} by straight.{straight};")
    lines.append("} locl;")
    return "\n".join(lines)


def fixture(work):
    faces = []
    for region in REGIONS:
        path = os.path.join(work, f"regions-{region}.ttf")
        cmap = {0x9AA8: f"bone.{region.lower()}", 0x76F4: f"straight.{region.lower()}"}
        build_font(path, f"Test Sans CJK {region}", GLYPHS, cmap, features=face_features(region))
        faces.append(TTFont(path))
    collection = TTCollection()
    collection.fonts = faces
    path = os.path.join(work, "regions.ttc")
    collection.save(path)
    return path


def check_fixture(cli, lists, path, failures):
    text = run(cli, "--lists", lists, "--regional-check", path)
    listed = [line.strip() for line in text.splitlines() if line.strip().startswith("U+")]
    sc, tc = GLYPHS.index("straight.sc"), GLYPHS.index("straight.tc")
    if listed != [f"U+76F4 直 {sc} {tc}"]:
        failures.append(("fixture listing", text))
    if f"{path}#2: Test Sans CJK JP Regular, region JP\n" \
       f"  under SC against face 0: 0 characters differ\n" \
       f"  under TC against face 1: 1 character differs\n" not in text:
        failures.append(("fixture text", text))
    objects = [json.loads(line) for line in
               run(cli, "--lists", lists, "--json", "--regional-check", path).splitlines()]
    got = {o["region"]: {r: (v["face"], v["differ"]) for r, v in o["regional_check"].items()}
           for o in objects}
    want = {"SC": {"TC": (1, 0), "JP": (2, 0)}, "TC": {"SC": (0, 0), "JP": (2, 0)},
            "JP": {"SC": (0, 0), "TC": (1, 1)}}
    if got != want or objects[2]["regional_check"]["TC"]["rows"].get("basic") != 1:
        failures.append(("fixture json", got))


def check_real(cli, lists, path, failures):
    objects = [json.loads(line) for line in
               run(cli, "--lists", lists, "--json", "--regional-check", path).splitlines()]
    names = [o["name"] for o in objects]
    languages = {"JP": "ja", "KR": "ko", "SC": "zh-Hans", "TC": "zh-Hant", "HK": "zh-HK"}
    for o in objects:
        for region, pair in o["regional_check"].items():
            other = names[pair["face"]]
            if ("Mono" in other) != ("Mono" in o["name"]) or objects[pair["face"]]["region"] != region:
                failures.append(("paired across glyph sets", o["name"], other))
    # The first face's listing, checked character by character by hb-shape.
    text = run(cli, "--lists", lists, "--regional-check", path).split("\n\n")[0]
    pair, checked = None, 0
    for line in text.splitlines()[1:]:
        fields = line.strip(" ").split(" ")
        if fields[0] == "under":
            pair = (fields[1], int(fields[4].rstrip(":")), [])
            failures += [] if pair[0] in languages else [("region", line)]
        elif fields[0].startswith("U+") and len(pair[2]) < 60:
            char = chr(int(fields[0][2:], 16))
            if unicodedata.category(char) == "Cf":
                continue  # a shaper hides default ignorables whatever the font maps
            pair[2].append(char)
            want = (shaped(path, languages[pair[0]], char)[0], shaped(path, "en", char, face=pair[1])[0])
            got = (int(fields[-2]), int(fields[-1]))
            checked += 1
            if got != want:
                failures.append((path, pair[:2], fields[0], "listed", got, "hb-shape", want))
    if checked < 100:
        failures.append((path, "only", checked, "characters checked"))


def main(cli, lists, work, *real):
    if not shutil.which("hb-shape"):
        print("skipped: no hb-shape (Debian: libharfbuzz-bin)")
        return 77
    failures = []
    check_fixture(cli, lists, fixture(work), failures)
    for path in real:
        if os.path.exists(path):
            check_real(cli, lists, path, failures)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
