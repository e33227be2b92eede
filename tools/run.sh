#!/usr/bin/env bash
# Installs what is missing, builds, and starts a Korvasto program. The windows
# start in lists/, where they find their seventeen character lists; korvasto-cli
# keeps the caller's working directory, so relative font paths work, and is
# given --lists. Everything but the program's own output goes to stderr.
#   bash tools/run.sh                 korvasto-zh
#   bash tools/run.sh korvasto-en
#   bash tools/run.sh korvasto-cli [ARGS...]   (default: a font from fonts-droid-fallback)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-korvasto-zh}
[ $# -gt 0 ] && shift

# Without a display Qt aborts after a long build; say what is missing first.
if [ "$program" != korvasto-cli ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case "${QT_QPA_PLATFORM:-}" in
    "" | xcb* | wayland*)
      echo "run.sh: no display: set DISPLAY, or run korvasto-cli (bash tools/run.sh korvasto-cli FONT...)" >&2
      exit 1
      ;;
  esac
fi

bash "$root/tools/install-deps.sh" >&2
# The same build type as tools/test.sh, so that neither rebuilds the other's objects.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target "$program" >&2

binary=$(find "$root/build" -maxdepth 2 -type f -name "$program" -perm -u+x | head -n 1)
[ -n "$binary" ] || { echo "run.sh: no program named $program" >&2; exit 2; }
if [ "$program" = korvasto-cli ]; then
  [ $# -eq 0 ] && set -- /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf
  exec "$binary" --lists "$root/lists" "$@"
fi
cd "$root/lists"
exec "$binary" "$@"
