#!/bin/sh
# Checks desktop entries with desktop-file-validate (desktop-file-utils);
# a warning or a hint fails as an error does. Skipped without the tool.
#   validate_desktop_entries.sh FILE...
if ! command -v desktop-file-validate >/dev/null; then
  echo "SKIP: desktop-file-validate is missing (desktop-file-utils)"
  exit 77
fi
out=$(desktop-file-validate "$@" 2>&1) && [ -z "$out" ] && exit 0
printf '%s\n' "$out"
exit 1
