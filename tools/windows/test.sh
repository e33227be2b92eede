#!/usr/bin/env bash
# Builds the Windows release as tools/windows/build.sh does, then runs the
# whole CTest suite of that build under Wine. The window tests run on Qt's
# Windows platform inside an X server of their own. Then the installer is
# tried: installed silently, checked, run and removed (installer_test.sh).
#   bash tools/windows/test.sh
#   JOBS=2 bash tools/windows/test.sh
#   bash tools/windows/test.sh -R gui -V     # arguments go to ctest
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${KORVASTO_WINDOWS_BUILD:-$root/build-windows}
jobs=${JOBS:-$(nproc)}

KORVASTO_EXTRA_PACKAGES="xvfb xauth" bash "$root/tools/windows/build.sh"

export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/xvfb.display" 2>"$out/xvfb.log" &
xvfb=$!
stop() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 100); do
  [ -s "$out/xvfb.display" ] && break
  sleep 0.1
done
[ -s "$out/xvfb.display" ] || { echo "Xvfb did not start: $(cat "$out/xvfb.log")" >&2; exit 1; }
export DISPLAY=:$(cat "$out/xvfb.display")

# The prefix is made once, before any test, and one server is kept for the
# whole run rather than started for each program. Wine's own background
# programs are started here too, away from CTest: started by a test, they
# would hold its output pipe open, and CTest would wait for them.
[ -d "$WINEPREFIX/drive_c" ] || wineboot -i >/dev/null 2>&1
wineserver -p 2>/dev/null || true  # one may be running for this prefix already
wine cmd.exe /c exit </dev/null >/dev/null 2>&1
# Wine passes no QT_ variable from the Unix environment on, so the one that
# makes Qt Test report on standard output is set in the prefix.
wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1

ctest --test-dir "$out/korvasto" --output-on-failure -j"$jobs" "$@"

# The installer, in a Wine prefix of its own: installed, checked and removed.
version=$(sed -n 's/^project(korvasto VERSION \([^ ]*\).*/\1/p' "$root/CMakeLists.txt")
bash "$root/tools/windows/installer_test.sh" "$out/korvasto-$version-windows-x64-setup.exe" \
  "$root/tests/fuzz/corpus/font/droid-fallback-cut.ttf" "$version"
