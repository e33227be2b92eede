#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, checks what went where, and
# runs the installed korvasto-cli from an unrelated folder without --lists:
# its counts must be those of the built one reading the source tree's lists.
#   installed_tree_test.sh CMAKE BUILD SOURCE BUILT_CLI PREFIX BINDIR LISTSDIR DATADIR DOCDIR PROGRAM...
set -euo pipefail
cmake=$1 build=$2 source=$3 built_cli=$4 prefix=$5 bindir=$6 listdir=$7 datadir=$8 docdir=$9
shift 9
font=/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf
[ -f "$font" ] || {
  echo "SKIP: $font is missing (fonts-droid-fallback)"
  exit 77
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR=$tmp/root "$cmake" --install "$build" >"$tmp/install.log" || {
  cat "$tmp/install.log"
  fail "cmake --install"
}
root=$tmp/root$prefix

for program in "$@"; do
  [ -x "$root/$bindir/$program" ] || fail "$bindir/$program is not installed"
done
for list in "$source"/lists/*-han.txt; do
  cmp "$list" "$root/$listdir/$(basename "$list")" || fail "$listdir holds no copy of $list"
done
for doc in README.md LICENSE copyright changelog.gz; do
  [ -f "$root/$docdir/$doc" ] || fail "$docdir/$doc is not installed"
done
for program in "$@"; do
  [ -f "$root/$datadir/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
[ -f "$root/$datadir/bash-completion/completions/korvasto-cli" ] || fail "no bash completion"
programs=" $* "
# check_entries ROOT PREFIX: the desktop entries installed in ROOT start the
# windows of PREFIX in its lists' folder.
check_entries() {
  local window entry
  for window in korvasto-zh korvasto-en; do
    [[ "$programs" == *" $window "* ]] || continue
    entry=$1/$datadir/applications/$window.desktop
    grep -qx "Path=$2/$listdir" "$entry" || fail "$entry does not start $window in the lists"
    grep -qx "Exec=$2/$bindir/$window" "$entry" || fail "$entry does not start $window"
    [ -f "$1/$datadir/icons/hicolor/scalable/apps/korvasto.svg" ] || fail "no icon"
    [ -f "$1/$datadir/metainfo/org.example.korvasto.${window#korvasto-}.metainfo.xml" ] ||
      fail "no AppStream entry for $window"
  done
}
check_entries "$root" "$prefix"

# A prefix given when installing rather than when configuring, relative to
# the folder the install runs in.
moved=$tmp/moved
(cd "$tmp" && "$cmake" --install "$build" --prefix moved) >"$tmp/install-moved.log" || {
  cat "$tmp/install-moved.log"
  fail "cmake --install --prefix"
}
check_entries "$moved" "$moved"

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
"$root/$bindir/korvasto-cli" --csv "$font" >installed.csv || fail "the installed korvasto-cli failed"
(cd "$source/lists" && "$built_cli" --csv "$font") >source.csv
cmp installed.csv source.csv || fail "counts differ: $(cat installed.csv source.csv)"
echo "PASS: $(tail -n 1 installed.csv)"
