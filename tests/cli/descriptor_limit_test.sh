#!/usr/bin/env bash
# Under a limit of open files (ulimit -n, as services and containers set),
# korvasto-cli counts 300 files and a collection whose faces are split
# among the threads with the default --jobs and with more, the output the
# same as --jobs 1 without the limit.
#   descriptor_limit_test.sh PROGRAM LISTS FONT.ttf
set -euo pipefail
cli=$1 lists=$2 font=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/fonts"
# 3,000 members sharing the font's tables: jobs of 1,024 faces.
collection=$tmp/set.ttc
python3 - "$font" "$collection" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
members = 3000
start = 12 + 4 * members
count = struct.unpack(">H", data[4:6])[0]
font = bytearray(data)
for i in range(count):
    at = 12 + 16 * i + 8
    struct.pack_into(">I", font, at, struct.unpack(">I", data[at : at + 4])[0] + start)
header = struct.pack(">4sII", b"ttcf", 0x00010000, members) + struct.pack(">I", start) * members
open(sys.argv[2], "wb").write(header + bytes(font))
PY
for i in $(seq 100 399); do
  ln "$font" "$tmp/fonts/$i.ttf" 2>/dev/null || cp "$font" "$tmp/fonts/$i.ttf"
  [ $((i % 50)) != 0 ] || cp "$collection" "$tmp/fonts/$i-set.ttc"
done
cd "$lists"
"$cli" --jobs 1 --csv "$tmp/fonts" >"$tmp/expected"
[ "$(wc -l <"$tmp/expected")" -gt 301 ] || fail "--jobs 1 did not count the 300 files and the collections"
for run in "16" "16 --jobs 64" "8" "12 --jobs 4"; do
  read -r limit jobs <<<"$run"
  # shellcheck disable=SC2086
  (ulimit -n "$limit" && exec "$cli" $jobs --csv "$tmp/fonts") >"$tmp/out" 2>"$tmp/err" && code=0 || code=$?
  [ "$code" = 0 ] || fail "under $limit descriptors, korvasto-cli $jobs exited $code: $(head -c 300 "$tmp/err")"
  cmp -s "$tmp/out" "$tmp/expected" || fail "under $limit descriptors, korvasto-cli $jobs wrote other output"
done
