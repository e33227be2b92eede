#!/usr/bin/env python3
"""Checks that the yardstick (minimal_count.c) gives korvasto-cli's counts:
every face of each font, every row it prints. Run in the lists folder.
  same_counts.py KORVASTO_CLI MINIMAL_COUNT FONT...
Exits 1 naming the font, face and row where the two differ."""
import csv
import io
import subprocess
import sys

cli, minimal, fonts = sys.argv[1], sys.argv[2], sys.argv[3:]
failed = False
for font in fonts:
    rows = list(csv.DictReader(io.StringIO(
        subprocess.run([cli, "--csv", font], check=True, capture_output=True, text=True).stdout)))
    faces, face = {}, None
    for line in subprocess.run([minimal, font], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        key, value = line.split(" ")
        if key == "face":
            face = faces.setdefault(int(value), {})
        else:
            face[key] = value
    if len(faces) != len(rows):
        print(f"{font}: {len(rows)} faces counted by korvasto-cli, {len(faces)} by the yardstick")
        failed = True
    for row in rows:
        for key, value in faces.get(int(row["index"]), {}).items():
            if row[key] != value:
                print(f"{font} face {row['index']}: {key} {row[key]} by korvasto-cli, "
                      f"{value} by the yardstick")
                failed = True
print(f"same_counts.py: {len(fonts)} fonts, " + ("counts differ" if failed else "the same counts"))
sys.exit(1 if failed else 0)
