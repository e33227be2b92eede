#!/usr/bin/env bash
# Where korvasto-cli reads its lists without --lists, tried with a copy of the
# program in a made-up install: the working directory when it holds the first
# list; else the install's folder, found from the program's own path; else
# nowhere, with a message naming both folders and --lists.
#   list_folder_test.sh PROGRAM LISTS BINDIR LISTS_INSTALL_DIR
set -euo pipefail
program=$1 lists=$2 bindir=$3 listdir=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tmp=$(cd "$tmp" && pwd -P)
mkdir -p "$tmp/prefix/$bindir" "$tmp/prefix/$listdir" "$tmp/elsewhere" "$tmp/own"
cli=$tmp/prefix/$bindir/korvasto-cli
installed=$(cd "$tmp/prefix/$listdir" && pwd -P)
cp "$program" "$cli"
cp "$lists"/*-han.txt "$installed/"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# expect EXIT_CODE TEXT ARGS...: korvasto-cli ARGS exits so, and says TEXT.
expect() {
  local code=$1 text=$2 out
  shift 2
  out=$("$cli" "$@" 2>&1) && got=0 || got=$?
  [ "$got" = "$code" ] || fail "korvasto-cli $* exited $got, not $code: $out"
  [[ "$out" == *"$text"* ]] || fail "korvasto-cli $* in $PWD did not say \"$text\" but: $out"
}

# Elsewhere: the install's lists. All seventeen are read before the font.
cd "$tmp/elsewhere"
expect 0 "Lists:
  this run reads them from this install's folder, $installed" --help
expect 1 "korvasto-cli: none.ttf: cannot open" none.ttf
mv "$installed/big5-han.txt" "$tmp/big5-han.txt"
expect 1 "korvasto-cli: $installed/big5-han.txt: cannot open: No such file or directory \
(--lists DIR names another folder)" none.ttf
mv "$tmp/big5-han.txt" "$installed/big5-han.txt"

# A working directory with the first list wins, though the rest are missing.
cd "$tmp/own"
cp "$lists/gb2312-han.txt" .
expect 0 "Lists:
  this run reads them from the working directory $tmp/own" --help
expect 1 "korvasto-cli: gb12345-han.txt: cannot open: No such file or directory \
(looked in the working directory $tmp/own; --lists DIR names another folder)" none.ttf
expect 0 "Lists:
  this run reads them from $installed (given with --lists)" --lists "$installed" --help
expect 1 "korvasto-cli: none.ttf: cannot open" --lists "$installed" none.ttf

# Neither: both folders and --lists are named.
cd "$tmp/elsewhere"
rm "$installed/gb2312-han.txt"
expect 1 "korvasto-cli: gb2312-han.txt: not in the working directory $tmp/elsewhere nor in \
$installed; name the lists' folder with --lists DIR" none.ttf
expect 0 "Lists:
  this run finds none: gb2312-han.txt is not in the working directory" --help
echo "PASS"
