#!/usr/bin/env bash
# Times korvasto-cli over many files, as a whole process: --jobs 1 beside
# --jobs 8 on a corpus of about 2,000 files that make_corpus.py makes from
# the installed fonts, on its files under 50 KB alone, on /usr/share/fonts
# and on one font, and beside fc-scan reading the same files' character maps.
#   bash tests/benchmark/corpus-bench.sh            builds build-rel/, corpus in build-rel/corpus
#   BUILD_DIR=... CORPUS=... RUNS=20 bash tests/benchmark/corpus-bench.sh
# Installs what it needs from Debian, fonts included. The corpus is made once
# and kept (about 650 MB); remove it to make it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-rel}
corpus=${CORPUS:-$build/corpus}
runs=${RUNS:-20}

KORVASTO_EXTRA_PACKAGES="hyperfine fontconfig python3-fonttools python3-brotli
  fonts-babelstone-han fonts-dejavu-core fonts-dejavu-extra fonts-droid-fallback fonts-hanazono
  fonts-liberation fonts-noto-cjk fonts-noto-color-emoji fonts-noto-mono" \
  bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target korvasto-cli >/dev/null
cli="$build/cli/korvasto-cli"
[ -d "$corpus" ] || /usr/bin/python3 "$root/tests/benchmark/make_corpus.py" "$corpus" 2>/dev/null

cd "$root/lists"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for target in "$corpus" "$corpus/small" /usr/share/fonts "$font"; do
  # The two give the same bytes, or the figures mean nothing.
  cmp -s <("$cli" --jobs 1 --csv --keep-going "$target" 2>&1) \
    <("$cli" --jobs 8 --csv --keep-going "$target" 2>&1) ||
    { echo "corpus-bench.sh: --jobs 8 wrote other output than --jobs 1 on $target" >&2; exit 1; }
  hyperfine -N -i --warmup 2 --runs "$runs" --style basic \
    -n "korvasto-cli --jobs 1 $target" "$cli --jobs 1 --csv --keep-going $target" \
    -n "korvasto-cli --jobs 8 $target" "$cli --jobs 8 --csv --keep-going $target"
done
hyperfine -N -i --warmup 1 --runs "$((runs / 4 + 1))" --style basic \
  -n "korvasto-cli --jobs 8 $corpus" "$cli --jobs 8 --csv --keep-going $corpus" \
  -n "fc-scan $corpus" "fc-scan --format %{charset}\n $corpus"
# A WOFF2 collection of 100 members whose small tables lie on both sides of
# 100 MiB that none reads: its stream is unpacked once for all of them.
members=$(mktemp --suffix=.woff2)
trap 'rm -f "$members"' EXIT
/usr/bin/python3 "$root/tests/benchmark/woff2_members.py" "$members"
hyperfine -N --warmup 1 --runs "$runs" --style basic \
  -n "korvasto-cli --jobs 1, 100 WOFF2 members" "$cli --jobs 1 --csv $members" \
  -n "korvasto-cli --jobs 8, 100 WOFF2 members" "$cli --jobs 8 --csv $members"
