#!/usr/bin/env bash
# korvasto-cli loads no C++ library, WOFF2 decoder or fontconfig at start-up:
# none is NEEDED, and with a broken copy of the decoder and of fontconfig
# first on the library path, a TrueType font still counts, while a WOFF2 file
# and --installed / --family each fail on one line that names the library
# and why it cannot be loaded.
#   lazy_libraries_test.sh READELF PROGRAM LISTS FONT.ttf FONT.woff2 WOFF2_SONAME FONTCONFIG_SONAME
set -euo pipefail
readelf=$1 cli=$2 lists=$3 ttf=$4 woff2=$5 decoder=$6 fontconfig=$7
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

needed=$("$readelf" -d "$cli" | grep NEEDED || true)
for library in libstdc++ libgcc_s libfontconfig libwoff2dec libwoff2common; do
  [[ $needed != *"[$library."* ]] || fail "korvasto-cli needs $library at start-up: $needed"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: >"$tmp/$decoder"
: >"$tmp/$fontconfig"
cd "$lists"
# run EXIT_CODE ERROR ARGS...: korvasto-cli ARGS exits so, its standard error
# one line that begins with ERROR (nothing when ERROR is empty).
run() {
  local code=$1 error=$2 got err
  shift 2
  LD_LIBRARY_PATH=$tmp "$cli" --csv "$@" >/dev/null 2>"$tmp/err" && got=0 || got=$?
  err=$(cat "$tmp/err")
  [ "$got" = "$code" ] || fail "korvasto-cli $* exited $got, not $code: $err"
  if [ -z "$error" ]; then
    [ -z "$err" ] || fail "korvasto-cli $* said: $err"
  else
    [[ $err == "$error"* && $err != *$'\n'* ]] ||
      fail "korvasto-cli $* did not say \"$error...\" on one line but: $err"
  fi
}
run 0 "" "$ttf"
run 1 "korvasto-cli: $woff2: cannot be read: the WOFF2 decoder ($decoder) cannot be loaded: $tmp/$decoder: " "$woff2"
for options in --installed "--family Sans"; do
  # shellcheck disable=SC2086
  run 1 "korvasto-cli: cannot list the installed fonts: fontconfig ($fontconfig) cannot be loaded: $tmp/$fontconfig: " $options
done
