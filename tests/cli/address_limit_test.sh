#!/usr/bin/env bash
# Under an address-space limit (ulimit -v, as containers and shared hosts
# set), korvasto-cli counts 1,500 files with the default --jobs and with far
# more threads than fit, the output the same as --jobs 1 without the limit,
# and never aborts.
#   address_limit_test.sh PROGRAM LISTS FONT.ttf
set -euo pipefail
cli=$1 lists=$2 font=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/fonts"
# Copies, not links: a file that two names reach is counted once.
for i in $(seq 1000 2499); do cp "$font" "$tmp/fonts/$i.ttf"; done
cd "$lists"
"$cli" --jobs 1 --csv "$tmp/fonts" >"$tmp/expected"
[ "$(wc -l <"$tmp/expected")" = 1501 ] || fail "--jobs 1 did not count the 1,500 files"
gib=$((1 << 30))
for run in "$gib" "$gib --jobs 64" "$((4 * gib)) --jobs 1024" "$((gib / 4)) --jobs 16"; do
  read -r limit jobs <<<"$run"
  # shellcheck disable=SC2086
  prlimit --as="$limit" -- "$cli" $jobs --csv "$tmp/fonts" >"$tmp/out" 2>"$tmp/err" && code=0 || code=$?
  [ "$code" = 0 ] || fail "under $limit bytes, korvasto-cli $jobs exited $code: $(head -c 300 "$tmp/err")"
  [ ! -s "$tmp/err" ] || fail "under $limit bytes, korvasto-cli $jobs said: $(head -c 300 "$tmp/err")"
  cmp -s "$tmp/out" "$tmp/expected" || fail "under $limit bytes, korvasto-cli $jobs wrote other output"
done
