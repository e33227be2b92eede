"""Reads core/catalogue.tsv, the one place that holds Korvasto's catalogue,
and checks that it is whole and consistent.

The C++ header generator, the list generator and the tests all read the
catalogue through this module, so what one of them takes from the file the
others take too. `read` raises CatalogueError naming the line of the first
fault; a build whose catalogue fails here stops.
"""

import os
import re
from dataclasses import dataclass, field

DEFAULT_PATH = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                            "core", "catalogue.tsv")

CATALOGUE = "catalogue"  # the "since" of the rows every count has reported from the start
GROUPS = ("cjk_jian_list", "cjk_jian_fan_list", "cjk_fan_list")
# A block's classifier looks up 16-code pages (core/count_char.cpp).
PAGE = 16

COLUMNS = {
    "sets": ["key", "name", "size", "counted_by", "since"],
    "blocks": ["key", "name", "zh_name", "size", "range", "assigned", "since"],
    "assigned later": ["block", "codes", "unicode"],
    "zh groups": ["group", "set", "label"],
}

KEY = re.compile(r"[a-z0-9]+(?:-[a-z0-9]+)*")
CODES = re.compile(r"U\+([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?")
VERSION = re.compile(r"\d+\.\d+")


class CatalogueError(Exception):
    """A fault in the catalogue file; the text names the line."""


@dataclass
class CodeRange:
    first: int
    last: int

    def __len__(self):
        return self.last - self.first + 1

    def __contains__(self, code):
        return self.first <= code <= self.last


@dataclass
class SetRow:
    key: str
    name: str
    size: int
    counted_by: str          # "list", "blocks" or "union"
    blocks: list             # for "blocks": block keys
    sets: list               # for "union": set keys
    ranges: list             # for "union": CodeRange
    since: str
    all_codes: bool = False  # a list whose every code counts, whatever its block
    zh_group: str = ""
    zh_label: str = ""

    @property
    def catalogue(self):
        return self.since == CATALOGUE


@dataclass
class BlockRow:
    key: str
    name: str
    zh_name: str
    size: int
    range: CodeRange
    assigned: list
    since: str
    assigned_later: list = field(default_factory=list)  # (CodeRange, Unicode version)

    @property
    def catalogue(self):
        return self.since == CATALOGUE


@dataclass
class Catalogue:
    sets: list
    blocks: list
    zh_order: list  # set keys in the Chinese window's order, group by group

    def set(self, key):
        return next(row for row in self.sets if row.key == key)

    def block(self, key):
        return next(row for row in self.blocks if row.key == key)

    def catalogue_sets(self):
        return [row for row in self.sets if row.catalogue]

    def catalogue_blocks(self):
        return [row for row in self.blocks if row.catalogue]

    def list_keys(self):
        """The sets counted through a list file, in catalogue order."""
        return [row.key for row in self.sets if row.counted_by == "list"]

    def block_of(self, code, rows=None):
        """The key of the block (of `rows`, default all) holding `code`, or None."""
        for row in self.blocks if rows is None else rows:
            if code in row.range:
                return row.key
        return None

    def members(self, key, lists):
        """The code points of set `key`, with `lists` mapping each list set's
        key to its code points (as the counter keeps them: inside a catalogue
        block, or all of them for an all-codes list)."""
        row = self.set(key)
        if row.counted_by == "list":
            return set(lists[key])
        if row.counted_by == "blocks":
            return {code for block in row.blocks for r in self.block(block).assigned
                    for code in range(r.first, r.last + 1)}
        codes = {code for r in row.ranges for code in range(r.first, r.last + 1)}
        for part in row.sets:
            codes |= self.members(part, lists)
        return codes


def parse_codes(text, where):
    """Code points and ranges separated by spaces, as CodeRange."""
    ranges = []
    for token in text.split(" "):
        match = CODES.fullmatch(token)
        if not match:
            raise CatalogueError(f"{where}: {token!r} is no U+XXXX or U+XXXX..YYYY")
        first = int(match[1], 16)
        last = int(match[2], 16) if match[2] else first
        if last < first or last > 0x10FFFF:
            raise CatalogueError(f"{where}: {token} is no range of code points")
        ranges.append(CodeRange(first, last))
    return ranges


def read_tables(path):
    """{table name: [(line number, {column: field})]} in file order."""
    tables, current, columns = {}, None, None
    with open(path, encoding="utf-8", newline="") as f:
        for number, line in enumerate(f, 1):
            line = line.removesuffix("\n")
            where = f"{path}:{number}"
            if "\r" in line:
                raise CatalogueError(f"{where}: a carriage return")
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1]
                if current not in COLUMNS:
                    raise CatalogueError(f"{where}: unknown table [{current}]")
                if current in tables:
                    raise CatalogueError(f"{where}: table [{current}] again")
                tables[current], columns = [], None
                continue
            if current is None:
                raise CatalogueError(f"{where}: a row before any [table]")
            fields = line.split("\t")
            if columns is None:
                if fields != COLUMNS[current]:
                    raise CatalogueError(f"{where}: [{current}] has the columns "
                                         f"{COLUMNS[current]}, not {fields}")
                columns = fields
                continue
            if len(fields) != len(columns) or any(not f or f != f.strip() for f in fields):
                raise CatalogueError(f"{where}: {len(columns)} fields, none empty or padded")
            tables[current].append((where, dict(zip(columns, fields))))
    for name in COLUMNS:
        if name not in tables:
            raise CatalogueError(f"{path}: no table [{name}]")
    return tables


def number(text, where):
    if not text.isdigit():
        raise CatalogueError(f"{where}: size {text!r} is no whole number")
    return int(text)


def since(text, where):
    if text != CATALOGUE and not text.strip():
        raise CatalogueError(f"{where}: since is empty")
    return text


def check_order(rows, what, path):
    """The catalogue's rows come first: later rows never move them."""
    later = False
    for row in rows:
        if row.catalogue and later:
            raise CatalogueError(f"{path}: {what} {row.key} of the catalogue after a later row")
        later = later or not row.catalogue


def read_blocks(tables, path):
    blocks = []
    for where, f in tables["blocks"]:
        if not KEY.fullmatch(f["key"]):
            raise CatalogueError(f"{where}: key {f['key']!r} is not lower case with hyphens")
        (block_range,) = parse_codes(f["range"], where)
        if block_range.first % PAGE or (block_range.last + 1) % PAGE:
            raise CatalogueError(f"{where}: the range does not start and end on a page of {PAGE}")
        row = BlockRow(f["key"], f["name"], f["zh_name"], number(f["size"], where), block_range,
                       parse_codes(f["assigned"], where), since(f["since"], where))
        if any(r.first not in block_range or r.last not in block_range for r in row.assigned):
            raise CatalogueError(f"{where}: an assigned code point outside the block")
        if sum(len(r) for r in row.assigned) != row.size:
            raise CatalogueError(f"{where}: the assigned code points are "
                                 f"{sum(len(r) for r in row.assigned)}, the size {row.size}")
        for other in blocks:
            if other.key == row.key:
                raise CatalogueError(f"{where}: block {row.key} again")
            if block_range.first <= other.range.last and other.range.first <= block_range.last:
                raise CatalogueError(f"{where}: the range overlaps that of {other.key}")
        blocks.append(row)
    check_order(blocks, "block", path)
    by_key = {row.key: row for row in blocks}
    for where, f in tables["assigned later"]:
        row = by_key.get(f["block"])
        if row is None or not row.catalogue:
            raise CatalogueError(f"{where}: {f['block']} is no block of the catalogue")
        if not VERSION.fullmatch(f["unicode"]):
            raise CatalogueError(f"{where}: {f['unicode']!r} is no Unicode version")
        for r in parse_codes(f["codes"], where):
            if r.first not in row.range or r.last not in row.range or any(
                    r.first <= a.last and a.first <= r.last for a in row.assigned):
                raise CatalogueError(f"{where}: {f['codes']} is not unassigned space of "
                                     f"{row.key}")
            row.assigned_later.append((r, f["unicode"]))
    return blocks


def read_sets(tables, blocks, path):
    sets = []
    block_keys = {row.key: row for row in blocks}
    for where, f in tables["sets"]:
        key = f["key"]
        if not KEY.fullmatch(key):
            raise CatalogueError(f"{where}: key {key!r} is not lower case with hyphens")
        if key in block_keys or any(row.key == key for row in sets):
            raise CatalogueError(f"{where}: key {key} again")
        kind, *parts = f["counted_by"].split(" ")
        row = SetRow(key, f["name"], number(f["size"], where), kind, [], [], [],
                     since(f["since"], where))
        if kind == "list":
            if parts == ["all-codes"]:
                if row.catalogue:
                    raise CatalogueError(f"{where}: the catalogue's sets count inside its "
                                         f"blocks alone, not all-codes")
                row.all_codes = True
            elif parts:
                raise CatalogueError(f"{where}: a list set names nothing but all-codes")
        elif kind == "blocks":
            row.blocks = parts
            if not parts or any(b not in block_keys for b in parts):
                raise CatalogueError(f"{where}: counted_by names a block the catalogue lacks")
            if sum(block_keys[b].size for b in parts) != row.size:
                raise CatalogueError(f"{where}: the size is not that of its blocks together")
        elif kind == "union":
            for part in parts:
                if part.startswith("U+"):
                    row.ranges += parse_codes(part, where)
                elif any(s.key == part and s.all_codes for s in sets):
                    # A union counts as the catalogue's lists do: inside its blocks.
                    raise CatalogueError(f"{where}: {part} counts all codes; a union cannot "
                                         f"take it in")
                elif any(s.key == part for s in sets):
                    row.sets.append(part)
                else:
                    raise CatalogueError(f"{where}: {part} is no set above this row")
            if not parts:
                raise CatalogueError(f"{where}: a union of nothing")
            # The counter keeps set members only inside the catalogue's blocks.
            for r in row.ranges:
                if not any(r.first in b.range and r.last in b.range
                           for b in blocks if b.catalogue):
                    raise CatalogueError(f"{where}: U+{r.first:04X}..{r.last:04X} lies in no "
                                         f"one block of the catalogue")
            # The counter fills a union's code points in one go: none twice.
            for r in row.ranges:
                for other in [o for s in sets for o in s.ranges] + [
                        o for o in row.ranges if o is not r]:
                    if r.first <= other.last and other.first <= r.last:
                        raise CatalogueError(f"{where}: U+{r.first:04X}..{r.last:04X} overlaps "
                                             f"code points a union gives already")
            if not row.sets:
                codes = {c for r in row.ranges for c in range(r.first, r.last + 1)}
                if len(codes) != row.size:
                    raise CatalogueError(f"{where}: its code points are {len(codes)}, "
                                         f"the size {row.size}")
        else:
            raise CatalogueError(f"{where}: counted_by {kind!r} is not list, blocks or union")
        sets.append(row)
    check_order(sets, "set", path)
    return sets


def read_groups(tables, sets, path):
    by_key = {row.key: row for row in sets}
    order, last_group = [], -1
    for where, f in tables["zh groups"]:
        if f["group"] not in GROUPS:
            raise CatalogueError(f"{where}: group {f['group']!r} is not one of {GROUPS}")
        group = GROUPS.index(f["group"])
        if group < last_group:
            raise CatalogueError(f"{where}: the groups are out of their order")
        last_group = group
        row = by_key.get(f["set"])
        if row is None:
            raise CatalogueError(f"{where}: {f['set']} is no set")
        if row.zh_group:
            raise CatalogueError(f"{where}: {f['set']} is in a group already")
        row.zh_group, row.zh_label = f["group"], f["label"]
        order.append(row.key)
    for row in sets:
        if not row.zh_group:
            raise CatalogueError(f"{path}: set {row.key} is in no group of [zh groups]")
    return order


def read(path=DEFAULT_PATH):
    """The catalogue in `path`. Raises CatalogueError, or OSError."""
    tables = read_tables(path)
    blocks = read_blocks(tables, path)
    sets = read_sets(tables, blocks, path)
    return Catalogue(sets, blocks, read_groups(tables, sets, path))
