#!/usr/bin/env bash
# Installs what is missing, builds, and starts a Korvasto program in lists/,
# where the programs find their nine character lists.
#   bash tools/run.sh                 korvasto-zh
#   bash tools/run.sh korvasto-en
#   bash tools/run.sh korvasto-cli [ARGS...]   (default: a font from fonts-droid-fallback)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-korvasto-zh}
[ $# -gt 0 ] && shift

bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target "$program"

binary=$(find "$root/build" -type f -name "$program" -perm -u+x | head -n 1)
[ -n "$binary" ] || { echo "run.sh: no program named $program" >&2; exit 2; }
if [ "$program" = korvasto-cli ] && [ $# -eq 0 ]; then
  set -- /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf
fi
cd "$root/lists"
exec "$binary" "$@"
