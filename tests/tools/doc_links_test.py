#!/usr/bin/env python3
"""The README's and docs/' links to files lead to files of the repository,
and to headings that exist; none leads outside it (a web address may). The README must keep the test
command CI runs as the README's. Given korvasto-cli, docs/cli.md names
each option of its --help, in its table of the options at a glance too.

    doc_links_test.py REPOSITORY [KORVASTO_CLI]
"""
import re
import subprocess
import sys
from pathlib import Path

root = Path(sys.argv[1]).resolve()
pages = [root / "README.md", *sorted((root / "docs").glob("*.md"))]
link = re.compile(r"\]\(([^)\s]+)\)")
faults = []


def anchors(page):
    # GitHub's anchors: lower case, punctuation but hyphens and blanks gone,
    # blanks become hyphens.
    found = set()
    for line in page.read_text(encoding="utf-8").splitlines():
        if line.startswith("#"):
            title = line.lstrip("#").strip().lower()
            found.add(re.sub(r"[^\w\- ]", "", title).replace(" ", "-"))
    return found


for page in pages:
    text = page.read_text(encoding="utf-8")
    name = page.relative_to(root)
    if "../shared" in text:
        faults.append(f"{name}: names ../shared, which no clone has")
    for target in link.findall(text):
        if re.match(r"[a-z]+:", target):
            continue
        path, _, anchor = target.partition("#")
        dest = (page.parent / path).resolve() if path else page
        if root not in dest.parents and dest != root:
            faults.append(f"{name}: links outside the repository: {target}")
        elif not dest.exists():
            faults.append(f"{name}: links to a missing file: {target}")
        elif anchor and dest.suffix == ".md" and anchor not in anchors(dest):
            faults.append(f"{name}: links to a missing heading: {target}")

if "\n    bash tools/test.sh\n" not in (root / "README.md").read_text(encoding="utf-8"):
    faults.append("README.md: lacks the test command `bash tools/test.sh` that CI runs")

if len(sys.argv) > 2:
    usage = subprocess.run([sys.argv[2], "--help"], capture_output=True, text=True).stdout
    reference = (root / "docs" / "cli.md").read_text(encoding="utf-8")
    glance = re.search(r"^\| for \| options \|\n(?:\|.*\n)+", reference, re.M)
    glance = glance.group(0) if glance else ""
    for option in re.findall(r"^  (--[a-z-]+)", usage, re.M):
        mention = re.compile("`" + re.escape(option) + r"\b")
        if not mention.search(reference):
            faults.append(f"docs/cli.md: does not document {option} of korvasto-cli --help")
        elif not mention.search(glance):
            faults.append(f"docs/cli.md: the options at a glance lack {option}")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
