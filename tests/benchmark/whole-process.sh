#!/usr/bin/env bash
# Times korvasto-cli as a whole process, start to exit, beside fc-query
# reading the same font's character map and beside minimal_count.c (the least
# a program can do for the same counts), with hyperfine: one font at a time
# (BabelStone Han, LXGW WenKai, DejaVu Sans), linked as the Debian package
# links it (shared zlib and brotli) and, where it can be, statically
# (KORVASTO_STATIC_CLI); then every
# face of the CJK fonts installed, korvasto-cli with --jobs 1 and --jobs 8
# beside fc-scan.
#   bash tests/benchmark/whole-process.sh     builds build-rel/ and build-static/
#   BUILD_DIR=... RUNS=40 bash tests/benchmark/whole-process.sh
# Installs what it needs from Debian, fonts included.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-rel}
runs=${RUNS:-40}

KORVASTO_EXTRA_PACKAGES="hyperfine fontconfig fonts-babelstone-han fonts-lxgw-wenkai
  fonts-dejavu-core fonts-noto-cjk fonts-arphic-ukai fonts-arphic-uming fonts-arphic-bkai00mp
  fonts-arphic-bsmi00lp fonts-arphic-gbsn00lp fonts-arphic-gkai00mp fonts-wqy-microhei
  fonts-wqy-zenhei fonts-hanazono" bash "$root/tools/install-deps.sh"
static_build=${STATIC_BUILD_DIR:-$root/build-static}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target korvasto-cli >/dev/null
cli="$build/cli/korvasto-cli"
# A static build needs static archives of every library; where one is
# missing (fontconfig's), the static column is left out.
static=()
if cmake -S "$root" -B "$static_build" -DCMAKE_BUILD_TYPE=Release -DKORVASTO_STATIC_CLI=ON \
  -DKORVASTO_WINDOWS=OFF -DKORVASTO_TESTS=OFF >/dev/null 2>&1 &&
  cmake --build "$static_build" -j"$(nproc)" --target korvasto-cli >/dev/null 2>&1; then
  static=(1)
else
  echo "whole-process.sh: no static korvasto-cli (see cmake -DKORVASTO_STATIC_CLI=ON -B $static_build)"
fi
static_cli="$static_build/cli/korvasto-cli"
# The yardstick: the least a program can do for the same counts, linked as
# the package links korvasto-cli (the C library, zlib and the brotli decoder
# shared, loaded at start though it calls neither).
minimal="$build/minimal_count"
gcc -O2 -o "$minimal" "$root/tests/benchmark/minimal_count.c" -Wl,--no-as-needed -lz -lbrotlidec
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# The lists in the working directory, as a user runs it.
cd "$root/lists"
python3 "$root/tests/benchmark/same_counts.py" "$cli" "$minimal" \
  /usr/share/fonts/truetype/babelstone/BabelStoneHan.ttf \
  /usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf \
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
for font in /usr/share/fonts/truetype/babelstone/BabelStoneHan.ttf \
  /usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf \
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; do
  commands=(-n "korvasto-cli $(basename "$font")" "$cli $font")
  [ ${#static[@]} -eq 0 ] ||
    commands+=(-n "korvasto-cli (static) $(basename "$font")" "$static_cli $font")
  hyperfine -N --warmup 5 --runs "$runs" --style basic "${commands[@]}" \
    -n "minimal $(basename "$font")" "$minimal $font" \
    -n "fc-query $(basename "$font")" "fc-query --format=%{charset} $font" \
    --export-json "$results/$(basename "$font").json"
done
# Means in milliseconds, and korvasto-cli's against the yardstick and fc-query.
python3 - "$results"/*.json <<'SUMMARY'
import json, sys
print("font                    korvasto-cli minimal fc-query  vs minimal  vs fc-query")
for path in sys.argv[1:]:
    runs = {r["command"].split(" ")[0]: r["mean"] * 1000 for r in json.load(open(path))["results"]}
    font = path.rsplit("/", 1)[1][:-5]
    k, m, f = runs["korvasto-cli"], runs["minimal"], runs["fc-query"]
    print(f"{font:23} {k:12.2f} {m:7.2f} {f:8.2f} {k / m:10.2f}x {k / f:10.2f}x")
SUMMARY

mapfile -t cjk < <(find /usr/share/fonts/opentype/noto /usr/share/fonts/truetype/arphic* \
  /usr/share/fonts/truetype/wqy /usr/share/fonts/truetype/babelstone \
  /usr/share/fonts/truetype/hanazono /usr/share/fonts/truetype/lxgw-wenkai \
  -type f \( -name '*CJK*' -o -path '*arphic*' -o -path '*wqy*' -o -path '*babelstone*' \
  -o -path '*hanazono*' -o -path '*lxgw*' \) 2>/dev/null | sort)
echo "${#cjk[@]} CJK font files"
hyperfine -N --warmup 2 --runs "$((runs / 4 + 1))" --style basic \
  -n "korvasto-cli --jobs 1" "$cli --jobs 1 --csv ${cjk[*]}" \
  -n "korvasto-cli --jobs 8" "$cli --jobs 8 --csv ${cjk[*]}" \
  -n "fc-scan" "fc-scan --format %{charset}\n ${cjk[*]}"
