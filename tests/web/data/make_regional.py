"""Writes regional.ttc beside this script (committed; run it again after a
change): a collection of two faces of the characters
tests/cli/regional_test.py draws. "Plain", without 'GSUB', its glyphs half as
wide, then "Regional", whose 'locl' gives 骨, 直 and 刃 other glyphs under
zh-Hans, zh-Hant and zh-HK. A browser given the file draws only its first
face, so the page must cut the second out to draw it.

    /usr/bin/python3 tests/web/data/make_regional.py   # Debian's python3-fonttools
"""
import pathlib
import sys
import tempfile

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here.parents[1] / "cli"))
import regional_test  # noqa: E402
from fontTools.ttLib import TTCollection, TTFont  # noqa: E402

with tempfile.TemporaryDirectory() as folder:
    single = str(pathlib.Path(folder) / "regional.ttf")
    regional_test.fixture(single)
    plain = TTFont(single)
    del plain["GSUB"]
    for name in plain.getGlyphOrder():
        plain["hmtx"].metrics[name] = (500, 0)
    plain["name"].setName("Plain", 1, 3, 1, 0x409)
    plain["name"].setName("Plain Regular", 4, 3, 1, 0x409)
    collection = TTCollection()
    collection.fonts = [plain, TTFont(single)]
    collection.save(str(here / "regional.ttc"))
