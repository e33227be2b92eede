#!/usr/bin/env python3
"""Writes the C++ tables of the catalogue (core/catalogue_data.h in the build
tree) from core/catalogue.tsv.

Usage: make_catalogue_header.py CATALOGUE_TSV OUTPUT_HEADER

The build runs it whenever the catalogue file or this generator changes, so
the tables cannot drift from the file; a catalogue that fails the checks of
catalogue.py stops the build with the line at fault. The output is written
only when it changes, so that an edit elsewhere rebuilds nothing.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402


def text(value):
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'


def code(value):
    return f"0x{value:04X}"


def table(kind, name, rows, size=None, comment=None):
    size = size if size is not None else str(len(rows))
    out = [f"// {comment}"] if comment else []
    if not rows:
        return out + [f"inline constexpr {kind.format(0)} {name}{{}};", ""]
    out.append(f"inline constexpr {kind.format(size)} {name}{{{{")
    out += [f"    {{{', '.join(row)}}}," for row in rows]
    return out + ["}};", ""]


def header(cat, source):
    sets, blocks = cat.sets, cat.blocks
    old_sets, old_blocks = cat.catalogue_sets(), cat.catalogue_blocks()
    rule = {"list": "set_rule::list", "blocks": "set_rule::blocks", "union": "set_rule::union_of"}
    out = [
        f"// Generated from {source} by tools/make_catalogue_header.py; edit that file,",
        "// not this one. The catalogue's own rows come first in every table of all",
        "// rows, and the tables under the catalogue's names hold those rows alone.",
        "#pragma once",
        "",
        '#include "core/catalogue_row.h"',
        "",
        "namespace korvasto {",
        "",
        f"inline constexpr std::size_t set_total = {len(old_sets)};",
        f"inline constexpr std::size_t block_total = {len(old_blocks)};",
        f"inline constexpr std::size_t set_row_total = {len(sets)};",
        f"inline constexpr std::size_t block_row_total = {len(blocks)};",
        "",
    ]
    out += table("std::array<set_row, {}>", "set_rows", [
        [text(r.key), text(r.name), str(r.size), rule[r.counted_by],
         "true" if r.catalogue else "false", text(r.since), "true" if r.all_codes else "false"]
        for r in sets], "set_row_total",
        "Every set, in the order of display.")
    out += table("std::array<block_row, {}>", "block_rows", [
        [text(r.key), text(r.name), text(r.zh_name), str(r.size), code(r.range.first),
         code(r.range.last), "true" if r.catalogue else "false", text(r.since)] for r in blocks],
        "block_row_total", "Every block, in the order of display.")
    out += table("std::array<assigned_range, {}>", "unicode_assigned", [
        [text(r.key), code(a.first), code(a.last)] for r in blocks for a in r.assigned],
        comment="The code points Unicode assigns in each block (13.0 for the catalogue's).")
    out += table("std::array<later_assigned_range, {}>", "unicode_assigned_later", [
        [text(r.key), code(a.first), code(a.last), text(version)]
        for r in blocks for a, version in r.assigned_later],
        comment="Code points Unicode assigned in a catalogue block after 13.0.")
    out += table("std::array<set_part, {}>", "set_block_parts", [
        [text(r.key), text(b)] for r in sets for b in r.blocks],
        comment="The blocks whose counts add up to a set counted by blocks.")
    out += table("std::array<set_part, {}>", "set_set_parts", [
        [text(r.key), text(s)] for r in sets for s in r.sets],
        comment="The sets whose characters a union set takes in.")
    out += table("std::array<assigned_range, {}>", "set_code_parts", [
        [text(r.key), code(c.first), code(c.last)] for r in sets for c in r.ranges],
        comment="The code points a union set takes in.")
    zh = [cat.set(key) for key in cat.zh_order]
    out += table("std::array<zh_set_row, {}>", "zh_set_rows", [
        [str(catalogue.GROUPS.index(r.zh_group)), text(r.key), text(r.zh_label)] for r in zh],
        "set_row_total", "The Chinese window's sets, group after group, with their labels there.")

    out += ["// The catalogue's own rows, under the names they have always had.", ""]
    out += table("ordered_table<std::string_view, {}>", "cjk_list",
                 [[text(r.key), text(r.name)] for r in old_sets], "set_total",
                 "Set key -> display name.")
    out += table("ordered_table<std::size_t, {}>", "cjk_count",
                 [[text(r.key), str(r.size)] for r in old_sets], "set_total",
                 "Set key -> number of characters in the set (the denominator shown).")
    out += table("ordered_table<std::string_view, {}>", "unicode_list",
                 [[text(r.key), text(r.name)] for r in old_blocks], "block_total",
                 "Block key -> English block name.")
    out += table("ordered_table<std::string_view, {}>", "unicode_cn_list",
                 [[text(r.key), text(r.zh_name)] for r in old_blocks], "block_total",
                 "Block key -> Chinese block name.")
    out += table("ordered_table<std::size_t, {}>", "unicode_count",
                 [[text(r.key), str(r.size)] for r in old_blocks], "block_total",
                 "Block key -> number of characters Unicode 13.0 assigns in the block.")
    out += table("std::array<block_range, {}>", "unicode_range",
                 [[text(r.key), code(r.range.first), code(r.range.last)] for r in old_blocks],
                 "block_total", "Block key -> first and last code point of the block.")
    for group in catalogue.GROUPS:
        rows = [[text(r.key), text(r.zh_label)] for r in zh
                if r.zh_group == group and r.catalogue]
        out += table("ordered_table<std::string_view, {}>", group, rows,
                     comment="Set key -> label in the Chinese window's group.")
    out += ["}  // namespace korvasto", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) != 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    source, output = argv[1], argv[2]
    try:
        cat = catalogue.read(source)
    except (catalogue.CatalogueError, OSError) as error:
        print(f"make_catalogue_header.py: {error}", file=sys.stderr)
        return 1
    text_out = header(cat, os.path.basename(os.path.dirname(source)) + "/" +
                      os.path.basename(source))
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text_out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
