#!/usr/bin/env bash
# Builds the Debian package in one command: installs what is missing, builds
# in build-package/ for /usr with Debian's hardening flags, and leaves
# build-package/korvasto_<version>_amd64.deb.
#   bash tools/package.sh
#   sudo apt-get install ./build-package/korvasto_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-package}

bash "$root/tools/install-deps.sh" >&2
# The flags Debian builds its own packages with; CMake reads no CPPFLAGS.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKORVASTO_TESTS=OFF -DKORVASTO_BENCHMARKS=OFF >&2
cmake --build "$build" -j"${JOBS:-$(nproc)}" >&2
rm -f "$build"/korvasto_*.deb
(cd "$build" && cpack -G DEB >&2)
deb=$(ls "$build"/korvasto_*.deb)
# A package that would install without the libraries it links.
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libbrotli* ]] ||
  { echo "package.sh: $deb depends on no brotli: dpkg-shlibdeps did not run" >&2; exit 1; }
echo "$deb"
