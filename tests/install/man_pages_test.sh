#!/bin/sh
# The manual pages format without a warning from groff, and korvasto-cli's
# reads as --help does: an entry for each option, a line for each key and
# each exit status, no section or example twice. Skipped (77) without man-db.
#   man_pages_test.sh PROGRAM PAGE.1.gz...
program=$1
shift
command -v man >/dev/null 2>&1 || { echo "man is not installed"; exit 77; }
status=0
for page in "$@"; do
  warnings=$(gzip -dc "$page" | LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l - 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "FAIL: $page: $warnings"; status=1; }
done
cli_page=$(gzip -dc "$1" | LC_ALL=C.UTF-8 MANWIDTH=200 man -l - 2>/dev/null)
# Each option of --help starts an entry of its own, each key a line with its
# row's name, each exit status a line; no section comes twice.
for option in $("$program" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
  printf '%s\n' "$cli_page" | grep -q -- "^ *$option\b" || { echo "FAIL: $1 has no entry for $option"; status=1; }
done
"$program" --help | sed -n '/^The keys/,/^[A-Z]/s/^    \([a-z0-9-]*\)  *\(.*\)/\1 \2/p' |
  while read -r key name; do
    printf '%s\n' "$cli_page" | sed 's/^ *//; s/  */ /g' | grep -qxF -- "$key $name" ||
      { echo "FAIL: $1 has no line for the key $key ($name)"; exit 1; }
  done || status=1
"$program" --help | sed -n '/^Exit status:/,/^[A-Z]/s/^  \([0-9]\)  .*/\1/p' | while read -r code; do
  printf '%s\n' "$cli_page" | sed -n '/^EXIT STATUS/,/^[A-Z]/p' | grep -q "^ *$code  " ||
    { echo "FAIL: $1 has no exit status $code under EXIT STATUS"; exit 1; }
done || status=1
repeated=$(printf '%s\n' "$cli_page" | grep '^[A-Z][A-Z ]*$' | sort | uniq -d)
repeated=$repeated$(printf '%s\n' "$cli_page" | sed -n '/^EXAMPLES/,/^[A-Z]/s/^ *\(korvasto-cli .*\)/\1/p' |
  sort | uniq -d)
[ -z "$repeated" ] || { echo "FAIL: $1 has these sections or examples twice: $repeated"; status=1; }
[ $status -eq 0 ] && echo PASS
exit $status
