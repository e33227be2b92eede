#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own: a silent
# install for the current user, then one for all users, each checked for its
# files, Start-menu shortcuts (target and
# working folder) and uninstall entry, the installed korvasto-cli.exe on a
# font, then a silent uninstall that leaves nothing behind.
#   installer_test.sh SETUP.exe FONT VERSION
set -uo pipefail
setup=$1 font=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

wineboot -i >/dev/null 2>&1
win_var() { wine cmd.exe /c echo "%$1%" 2>/dev/null | tr -d '\r'; }

# install_and_remove [/AllUsers]: one install, checked, then removed.
install_and_remove() {
  local mode=${1:-} install_win programs key
  if [ "$mode" ]; then
    install_win="$(win_var ProgramW6432)\\Korvasto"
    programs=$(winepath -u "$(win_var ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvasto'
  else
    install_win="$(win_var LOCALAPPDATA)\\Programs\\Korvasto"
    programs=$(winepath -u "$(win_var APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)
    key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvasto'
  fi
  local install
  install=$(winepath -u "$install_win" 2>/dev/null)
  echo "== installing ${mode:-for the current user} into $install_win"

  wine "$setup" /S ${mode:+"$mode"}
  wineserver -w
  local f
  for f in korvasto-zh.exe korvasto-en.exe korvasto-cli.exe uninstall.exe README.txt gb2312-han.txt \
    hkscs-han.txt adobe-gb1-6-han.txt licenses/adobe-cmaps-LICENSE.txt licenses/korvasto-LICENSE.txt translations/qtbase_zh_CN.qm; do
    [ -f "$install/$f" ] || fail "$install_win\\$f is not installed"
  done

  check_shortcut() { # check_shortcut NAME PROGRAM
    local lnk="$programs/$1.lnk" lines
    [ -f "$lnk" ] || { fail "no shortcut $1.lnk in the Start menu"; return; }
    mapfile -t lines < <(python3 "$here/shortcut.py" "$lnk")
    [ "${lines[0],,}" = "${install_win,,}\\$2" ] || fail "$1.lnk starts '${lines[0]}', not $install_win\\$2"
    [ "${lines[1],,}" = "${install_win,,}" ] || fail "$1.lnk works in '${lines[1]}', not $install_win"
  }
  check_shortcut "Korvasto 字体汉字覆盖" korvasto-zh.exe
  check_shortcut Korvasto korvasto-en.exe

  local entry value
  entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
  for value in "DisplayName    REG_SZ    Korvasto" "DisplayVersion    REG_SZ    $version" \
    "Publisher    REG_SZ    the Korvasto developers" \
    "UninstallString    REG_SZ    \"$install_win\\uninstall.exe\"${mode:+ $mode}"; do
    grep -qF "$value" <<<"$entry" || fail "the uninstall entry lacks '$value': $entry"
  done

  # From a folder without lists: the installed program finds its own.
  local out
  out=$(cd "$prefix" && wine "$install/korvasto-cli.exe" --csv "$(winepath -w "$font")" 2>&1 | tr -d '\r')
  if ! grep -q '^file,index,name,gb2312' <<<"$out" || [ "$(wc -l <<<"$out")" -ne 2 ]; then
    fail "the installed korvasto-cli.exe did not count the font: $out"
  fi

  wine "$install/uninstall.exe" /S ${mode:+"$mode"}
  wineserver -w  # the uninstaller runs on from a copy of itself
  [ -e "$install" ] && fail "$install_win is left: $(cd "$install" && find . | head)"
  local name
  for name in "Korvasto 字体汉字覆盖" Korvasto; do
    [ -e "$programs/$name.lnk" ] && fail "the shortcut $name.lnk is left"
  done
  wine reg query "$key" >/dev/null 2>&1 && fail "the uninstall entry is left"
}

install_and_remove
# Wine's user is an administrator, as installing for all users needs.
install_and_remove /AllUsers

[ $status -eq 0 ] && echo "PASS: the installer"
exit $status
