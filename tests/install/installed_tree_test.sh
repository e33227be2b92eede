#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, checks what went where, and
# runs the installed korvasto-cli from an unrelated folder without --lists:
# its counts must be those of the built one reading the source tree's lists.
# The windows' launchers on the PATH start them in the lists' folder.
#   installed_tree_test.sh CMAKE BUILD SOURCE BUILT_CLI PREFIX BINDIR LISTSDIR DATADIR DOCDIR
#                          WINDOWSDIR PROGRAM...
set -euo pipefail
cmake=$1 build=$2 source=$3 built_cli=$4 prefix=$5 bindir=$6 listdir=$7 datadir=$8 docdir=$9
windowsdir=${10}
shift 10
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
# The installed README's links into docs/ lead to installed pages.
for page in $(grep -o '](docs/[^)#]*' "$root/$docdir/README.md" | cut -c3-); do
  [ -f "$root/$docdir/$page" ] || fail "$docdir/README.md links to $page, which is not installed"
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

# check_launchers ROOT: the windows of the install in ROOT, started from a
# terminal in an unrelated folder, directly or through a link to the
# launcher, run in its lists' folder with the arguments given; in a folder
# holding lists of its own, they run there. Each installed window is
# swapped for a program that says where it runs.
check_launchers() {
  local window lists
  lists=$(cd "$1/$listdir" && pwd -P)
  mkdir -p "$tmp/terminal" "$tmp/own-lists" "$tmp/links"
  : >"$tmp/own-lists/gb2312-han.txt"
  for window in korvasto-zh korvasto-en; do
    [[ "$programs" == *" $window "* ]] || continue
    [ -x "$1/$windowsdir/$window" ] || fail "$windowsdir/$window is not installed"
    # shellcheck disable=SC2016  # expanded by the stand-in, not here
    printf '#!/bin/sh\necho "$(pwd -P) $*"\n' >"$1/$windowsdir/$window"
    ln -sf "$1/$bindir/$window" "$tmp/links/$window"
    [ "$(cd "$tmp/terminal" && "$1/$bindir/$window" -a "b c")" = "$lists -a b c" ] ||
      fail "$window from a terminal: $(cd "$tmp/terminal" && "$1/$bindir/$window" -a "b c")"
    [ "$(cd "$tmp/terminal" && "$tmp/links/$window")" = "$lists " ] ||
      fail "$window through a link: $(cd "$tmp/terminal" && "$tmp/links/$window")"
    [ "$(cd "$tmp/own-lists" && "$1/$bindir/$window")" = "$(cd "$tmp/own-lists" && pwd -P) " ] ||
      fail "$window in a folder with lists: $(cd "$tmp/own-lists" && "$1/$bindir/$window")"
  done
}

# A prefix given when installing rather than when configuring, relative to
# the folder the install runs in.
moved=$tmp/moved
(cd "$tmp" && "$cmake" --install "$build" --prefix moved) >"$tmp/install-moved.log" || {
  cat "$tmp/install-moved.log"
  fail "cmake --install --prefix"
}
check_entries "$moved" "$moved"
check_launchers "$moved"
check_launchers "$root"

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
"$root/$bindir/korvasto-cli" --csv "$font" >installed.csv || fail "the installed korvasto-cli failed"
(cd "$source/lists" && "$built_cli" --csv "$font") >source.csv
cmp installed.csv source.csv || fail "counts differ: $(cat installed.csv source.csv)"
echo "PASS: $(tail -n 1 installed.csv)"
