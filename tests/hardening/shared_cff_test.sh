#!/usr/bin/env bash
# A WOFF2 collection of 20 members sharing one 'CFF ' table that unpacks to
# 120 MiB, whose charstrings fan out through subroutines: the table is read
# and checked once for the file, not once a member or a thread, so the
# default --jobs counts it under an address-space limit that a copy of the
# table for each of a few threads would pass, with the output of --jobs 1
# and one answer for every member.
#   shared_cff_test.sh PROGRAM LISTS MAKE_SHARED_CFF_WOFF2
set -euo pipefail
cli=$1 lists=$2 make=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$make" "$tmp/shared.woff2" 20 120
[ "$(stat -c %s "$tmp/shared.woff2")" -lt 400000 ] || fail "the fixture packs to more than 400 KB"
for run in "320 --jobs 1" "600"; do
  read -r mib jobs <<<"$run"
  # shellcheck disable=SC2086
  (ulimit -v $((mib << 10)) && exec "$cli" --lists "$lists" $jobs --csv "$tmp/shared.woff2") \
    >"$tmp/out$mib" 2>"$tmp/err" && code=0 || code=$?
  [ "$code" = 0 ] || fail "under $mib MiB, korvasto-cli $jobs exited $code: $(head -c 300 "$tmp/err")"
  [ "$(wc -l <"$tmp/out$mib")" = 21 ] || fail "under $mib MiB, korvasto-cli $jobs counted other than 20 faces"
done
cmp -s "$tmp/out320" "$tmp/out600" || fail "the default --jobs wrote other output than --jobs 1"
(ulimit -v $((600 << 10)) && exec "$cli" --lists "$lists" "$tmp/shared.woff2") >"$tmp/text"
says=$(grep -c "^Empty glyphs: not checked, since its 'CFF ' charstrings take far more work" "$tmp/text" || true)
[ "$says" = 20 ] || fail "$says of the 20 members say their charstrings take too much work"
