#!/usr/bin/env python3
"""The package's copyright file is in Debian's machine-readable form, and
names each shipped character list in a stanza of its own sources and
licence (a list that only the catch-all `*` matches would pass as ours).

    copyright_test.py COPYRIGHT LISTS_DIR
"""
import fnmatch
import sys
from pathlib import Path

copyright_path, lists_dir = sys.argv[1:3]
paragraphs = [p.strip("\n") for p in Path(copyright_path).read_text(encoding="utf-8").split("\n\n") if p.strip()]
faults = []


def fields(paragraph):
    found, name = {}, None
    for line in paragraph.split("\n"):
        if line.startswith((" ", "\t")):
            if name is None:
                faults.append(f"a continuation line before any field: {line!r}")
            else:
                found[name] += "\n" + line.strip()
        elif ":" in line:
            name, value = line.split(":", 1)
            found[name] = value.strip()
        else:
            faults.append(f"neither a field nor a continuation line: {line!r}")
    return found


header, *rest = map(fields, paragraphs)
if not header.get("Format", "").startswith("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"):
    faults.append("the first paragraph has no Format: field of the copyright format 1.0")
files = [p for p in rest if "Files" in p]
licences = {p["License"].split("\n")[0] for p in rest if "Files" not in p and "License" in p}
for stanza in files:
    for name in ("Copyright", "License"):
        if name not in stanza:
            faults.append(f"Files: {stanza['Files'].split()[0]}...: no {name}: field")
    short = stanza.get("License", "").split("\n")[0]
    if short and "\n" not in stanza["License"] and short not in licences:
        faults.append(f"licence {short} has neither its text nor a paragraph of its own")
for lst in sorted(Path(lists_dir).glob("*-han.txt")):
    path = f"lists/{lst.name}"
    if not any(fnmatch.fnmatch(path, pattern) and pattern != "*"
               for stanza in files for pattern in stanza["Files"].split()):
        faults.append(f"{path}: named by no Files: stanza of its own (its sources and licence)")

for fault in faults:
    print(f"{copyright_path}: {fault}")
sys.exit(1 if faults else 0)
