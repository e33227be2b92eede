#!/bin/sh
# The manual pages format without a warning from groff, and korvasto-cli's
# names each of the program's options. Skipped (77) without man-db.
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
for option in $("$program" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
  printf '%s\n' "$cli_page" | grep -q -- "$option" || { echo "FAIL: $1 lacks $option"; status=1; }
done
[ $status -eq 0 ] && echo PASS
exit $status
