#!/usr/bin/env bash
# Under an address-space limit (ulimit -v, as containers and shared hosts
# set), korvasto-cli counts 1,500 files with the default --jobs and with far
# more threads than fit, the output the same as --jobs 1 without the limit,
# and never aborts; a worker out of memory has its work done again.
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

# Six WOFF files whose 'cmap' unpacks to 127 MiB each: four threads under
# 600 MiB run out of memory at once; the threads' work is done again with
# the memory the others gave back, so all six are counted, as with --jobs 1.
python3 - "$font" "$tmp/big.woff" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
flavor, count = struct.unpack(">IH", data[:6])
tables = []
for i in range(count):
    tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i : 28 + 16 * i])
    body = data[offset : offset + length]
    if tag == b"cmap":
        body += bytes((127 << 20) - len(body))
    tables.append((tag, body))
directory, packed_tables = b"", b""
for tag, body in tables:
    packed = zlib.compress(body, 9)
    if len(packed) >= len(body):
        packed = body
    at = 44 + 20 * count + len(packed_tables)
    directory += struct.pack(">4sIIII", tag, at, len(packed), len(body), 0)
    packed_tables += packed + bytes(-len(packed) % 4)
size = 44 + len(directory) + len(packed_tables)
sfnt_size = 12 + 16 * count + sum((len(body) + 3) & ~3 for _, body in tables)
header = struct.pack(">4sIIHHIHHIIIII", b"wOFF", flavor, size, count, 0, sfnt_size, 1, 0, 0, 0, 0, 0, 0)
open(sys.argv[2], "wb").write(header + directory + packed_tables)
PY
mkdir "$tmp/big"
for i in 1 2 3 4 5 6; do cp "$tmp/big.woff" "$tmp/big/$i.woff"; done
"$cli" --jobs 1 --csv "$tmp/big" >"$tmp/expected"
[ "$(wc -l <"$tmp/expected")" = 7 ] || fail "--jobs 1 did not count the six large WOFF files"
for jobs in 4 8; do
  prlimit --as=$((600 << 20)) -- "$cli" --jobs "$jobs" --csv "$tmp/big" >"$tmp/out" 2>"$tmp/err" && code=0 || code=$?
  [ "$code" = 0 ] || fail "six large WOFF files, --jobs $jobs under 600 MiB: exit $code: $(head -c 300 "$tmp/err")"
  cmp -s "$tmp/out" "$tmp/expected" || fail "six large WOFF files, --jobs $jobs under 600 MiB: other output"
done
