#!/usr/bin/env bash
# A WOFF file whose tables are padded with zeros packs small and unpacks
# large; a reader takes only the bytes its question needs, so such a file is
# counted as the same font unpadded is, under an address-space limit of
# 80 MiB, which holding the padding would pass: a 123 KB file whose 'loca'
# unpacks to 120 MiB, and a 0.5 MB file whose 'cmap', 'name', 'OS/2' and
# 'loca' each unpack to 127 MiB.
#   padded_tables_test.sh PROGRAM LISTS MAKE_PADDED_WOFF.py
set -euo pipefail
cli=$1 lists=$2 make=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/plain" "$tmp/loca" "$tmp/four"
python3 "$make" "$tmp/plain/font.woff"
python3 "$make" "$tmp/loca/font.woff" loca=120
python3 "$make" "$tmp/four/font.woff" cmap=127 name=127 OS/2=127 loca=127

(cd "$tmp/plain" && "$cli" --lists "$lists" font.woff) >"$tmp/expected"
grep -q "Padded Regular" "$tmp/expected" || fail "the unpadded font was not counted"
for run in "loca $((80 << 10))" "four $((80 << 10))"; do
  read -r padded limit <<<"$run"
  (cd "$tmp/$padded" && ulimit -v "$limit" && exec "$cli" --lists "$lists" font.woff) >"$tmp/out" 2>"$tmp/err" &&
    code=0 || code=$?
  [ "$code" = 0 ] || fail "$padded: under $limit KiB korvasto-cli exited $code: $(head -c 300 "$tmp/err")"
  cmp -s "$tmp/out" "$tmp/expected" || fail "$padded: the padded font counted otherwise"
done
