#!/bin/sh
# Builds the four fuzz targets with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each for SECONDS, starting from the
# committed corpus. Fails on any finding; the finding's input is left in
# $KORVASTO_FUZZ_OUT (default build-fuzz/findings) for the corpus.
#
#   tests/fuzz/run-fuzzers.sh SECONDS [JOBS]
#
# JOBS > 1 runs that many fuzzing processes per target (libFuzzer -fork).
# KORVASTO_FUZZ_ARGS adds libFuzzer flags, e.g. -dict=... or -seed=1;
# KORVASTO_FUZZ_TARGETS picks targets (default: list font cmap text).
set -eu

seconds=${1:?usage: run-fuzzers.sh SECONDS [JOBS]}
jobs=${2:-1}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KORVASTO_FUZZ_BUILD:-$root/build-fuzz}
out=${KORVASTO_FUZZ_OUT:-$build/findings}

# Debian's clang-14 package installs clang++-14; the clang package adds clang++.
compiler=${KORVASTO_FUZZ_CXX:-$(command -v clang++ || command -v clang++-14)}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$compiler" -DKORVASTO_FUZZ=ON -DKORVASTO_SANITIZE=ON \
  -DKORVASTO_WINDOWS=OFF -DKORVASTO_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target list_fuzzer font_fuzzer cmap_fuzzer text_fuzzer layout_fuzzer >/dev/null

status=0
for target in ${KORVASTO_FUZZ_TARGETS:-list font cmap text layout}; do
  # New inputs go to a scratch corpus, so the committed one only grows by hand.
  work="$build/corpus/$target"
  mkdir -p "$work" "$out/$target"
  dict=""
  if [ -f "$root/tests/fuzz/$target.dict" ]; then dict="-dict=$root/tests/fuzz/$target.dict"; fi
  seeds="$root/tests/fuzz/corpus/$target"
  # The 'cmap' target starts from the font corpus too.
  if [ "$target" = cmap ]; then seeds="$seeds $root/tests/fuzz/corpus/font"; fi
  if [ "$target" = cmap ]; then dict="-dict=$root/tests/fuzz/font.dict"; fi
  fork=""
  if [ "$jobs" -gt 1 ]; then fork="-fork=$jobs -ignore_crashes=0"; fi
  echo "== ${target}_fuzzer for ${seconds}s"
  # shellcheck disable=SC2086
  if ! "$build/tests/fuzz/${target}_fuzzer" $fork $dict -max_total_time="$seconds" \
      -timeout=20 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$out/$target/" ${KORVASTO_FUZZ_ARGS:-} "$work" $seeds \
      2>"$out/$target.log"; then
    echo "${target}_fuzzer: finding, see $out/$target.log and $out/$target/" >&2
    tail -n 40 "$out/$target.log" >&2
    status=1
  else
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|Done [0-9]+ runs)' "$out/$target.log" || true
  fi
done
exit $status
