#!/usr/bin/env bash
# install-deps.sh takes every package of a list split over lines and spaces:
# a dry run (offline, installs nothing) names a package from the list's second
# line, and reports one that no apt source has.
#   install_deps_test.sh SOURCE_DIR
set -uo pipefail
script=$1/tools/install-deps.sh

out=$(KORVASTO_EXTRA_PACKAGES=$'cmake\n  korvasto-no-such-package\tgzip' bash "$script" --dry-run 2>&1)
rc=$?
fail() { printf 'FAIL: %s\n--- output:\n%s\n' "$1" "$out"; exit 1; }
[ $rc -eq 1 ] || fail "exit $rc, not 1, for a package no apt source has"
grep -q '^Would install: .*korvasto-no-such-package' <<<"$out" || fail "the second line's package is not taken"
grep -q "not in this machine's apt lists: korvasto-no-such-package$" <<<"$out" ||
  fail "the unknown package is not named"

out=$(KORVASTO_EXTRA_PACKAGES=$'\n gzip\n\n' bash "$script" --dry-run 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "exit $rc for a list of installed packages only"
grep -q 'gzip' <<<"$out" && fail "an installed package is listed to install"
echo "PASS"
