#!/usr/bin/env bash
# korvasto-cli loads no C++ library and no fontconfig at start-up: libstdc++
# and libgcc_s are linked in, fontconfig is opened only by --installed and
# --family; none is NEEDED. With a broken copy of fontconfig first on the
# library path, a font still counts, while --installed fails on one line that
# names the library and why it cannot be loaded.
#   start_up_libraries_test.sh READELF PROGRAM LISTS FONT
set -euo pipefail
readelf=$1 cli=$2 lists=$3 font=$4
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
needed=$("$readelf" -d "$cli" | grep NEEDED || true)
for library in libstdc++ libgcc_s libfontconfig; do
  [[ $needed != *"[$library."* ]] || fail "korvasto-cli needs $library at start-up: $needed"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: >"$tmp/libfontconfig.so.1"
cd "$lists"
LD_LIBRARY_PATH=$tmp "$cli" "$font" >/dev/null 2>"$tmp/err" || fail "a font did not count: $(cat "$tmp/err")"
[ ! -s "$tmp/err" ] || fail "a font printed on stderr: $(cat "$tmp/err")"
status=0
LD_LIBRARY_PATH=$tmp "$cli" --installed >/dev/null 2>"$tmp/err" || status=$?
[ "$status" -eq 1 ] || fail "--installed exited $status"
expected="korvasto-cli: cannot list the installed fonts: fontconfig (libfontconfig.so.1) cannot be loaded: $tmp/libfontconfig.so.1: "
[ "$(wc -l <"$tmp/err")" -eq 1 ] && [[ $(cat "$tmp/err") == "$expected"* ]] ||
  fail "--installed wrote: $(cat "$tmp/err")"
