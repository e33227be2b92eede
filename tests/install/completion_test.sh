#!/usr/bin/env bash
# The bash completion of korvasto-cli: options, the keys after --missing,
# family names after --family (from a stand-in fc-list), folders and font
# files elsewhere.
#   completion_test.sh COMPLETION_SCRIPT KORVASTO_CLI
set -uo pipefail
script=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/fonts dir"
cat >"$work/bin/fc-list" <<'FC'
#!/bin/sh
printf '%s\n' "Noto Sans CJK SC,Noto Sans CJK SC Regular" "Droid Sans Fallback" "Noto Sans CJK SC"
FC
chmod +x "$work/bin/fc-list"
touch "$work/a.TTF" "$work/b.woff2" "$work/notes.txt"
PATH=$work/bin:$PATH
# shellcheck source=/dev/null
source "$script"

status=0
# complete WORDS... : the completions of the last word, one a line.
complete_words() {
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$#
  _korvasto_cli
  printf '%s\n' "${COMPREPLY[@]}"
}
check() { # check WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || { printf 'FAIL: %s\n--- expected:\n%s\n--- got:\n%s\n' "$1" "$2" "$3"; status=1; }
}

check "options after --k" "--keep-going" "$(complete_words --k)"
options=$(complete_words --)
for option in --family --installed --missing --json --csv --lists --index --help --version \
  --chars --has --rank --diff --code-points; do
  grep -qx -- "$option" <<<"$options" || { echo "FAIL: $option is not offered"; status=1; }
done
check "keys after --missing" $'ext-a\next-b\next-c\next-d\next-e\next-f\next-g\next-h\next-i\next-j' \
  "$(complete_words --missing ext)"
check "a set key" "gb2312" "$(complete_words --json --missing gb23)"
check "the own row's key after --rank" "chars" "$(complete_words --has x --rank ch)"
check "any file after --chars" "$work/notes.txt" "$(complete_words --chars "$work/no")"
check "families" $'Noto Sans CJK SC\nNoto Sans CJK SC Regular' "$(complete_words --family Noto)"
check "a quoted family" "Droid Sans Fallback" "$(complete_words --family '"Dro')"
cd "$work" || exit 1
check "folders and fonts" $'a.TTF\nb.woff2\nbin\nfonts dir' "$(complete_words --csv '' | sort)"
check "after --, a file" "fonts dir" "$(complete_words -- --family fo)"
[ $status -eq 0 ] && echo PASS
exit $status
