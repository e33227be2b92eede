#!/usr/bin/env bash
# Builds the browser page, build-web/korvasto.html: the core compiled to
# WebAssembly with Debian's emscripten, inside one self-contained page.
#
# zlib and brotli, which the core links, are compiled with emcc from Debian's
# own source packages into build-web/deps, which later runs reuse; remove that
# folder to build them again. Emscripten's own ports would download their
# sources from elsewhere, so none is used.
#   bash tools/web.sh
#   JOBS=4 bash tools/web.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-web
deps=$out/deps
jobs=${JOBS:-$(nproc)}

KORVASTO_EXTRA_PACKAGES="emscripten node-acorn ${KORVASTO_EXTRA_PACKAGES:-}" \
  bash "$root/tools/install-deps.sh"
# Emscripten's JavaScript optimizer loads acorn, which Debian installs as a
# Node.js module of its own folder, outside Node's default search.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

step() { printf '== %s (%s s)\n' "$1" "$SECONDS"; }

debian_source_dir=$out
# shellcheck source=tools/debian_source.sh
source "$root/tools/debian_source.sh"

cmake_web() { # cmake_web SOURCE BUILD ARGS...
  local src=$1 build=$2
  shift 2
  emcmake cmake -G Ninja -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 &&
    cmake --build "$build" -j"$jobs" >>"$build.log" 2>&1 &&
    cmake --install "$build" >>"$build.log" 2>&1 ||
    { tail -40 "$build.log"; exit 1; }
}

build_deps() {
  local wanted="zlib brotli"
  if [ -f "$deps/.built" ] && [ "$(cat "$deps/.built")" = "$wanted" ]; then
    step "dependencies kept in $deps: $wanted"
    return
  fi
  step "fetching sources: $wanted"
  rm -rf "$deps" "$out/deps-build" "$out/src"
  mkdir -p "$deps" "$out/deps-build"
  private_apt
  local zlib_version brotli_version dir
  zlib_version=$(fetch_source zlib "$(source_version zlib1g)")
  brotli_version=$(fetch_source brotli "$(source_version libbrotli1)")

  step zlib
  dir=$(unpack zlib "$zlib_version")
  # Debian's source lacks the Windows resource its CMake build names; the
  # library is its C files, compiled as they are.
  mkdir -p "$out/deps-build/zlib" "$deps/lib" "$deps/include"
  (cd "$out/deps-build/zlib" &&
    for c in adler32 crc32 deflate infback inffast inflate inftrees trees zutil uncompr compress; do
      emcc -O2 -c "$dir/$c.c" -o "$c.o" || exit 1
    done &&
    emar rcs "$deps/lib/libz.a" ./*.o) >"$out/deps-build/zlib.log" 2>&1 ||
    { tail -40 "$out/deps-build/zlib.log"; exit 1; }
  cp "$dir/zlib.h" "$dir/zconf.h" "$deps/include/"
  sed -n '/Copyright/,/madler/p' "$dir/zlib.h" >"$deps/zlib-LICENSE.txt"

  step brotli
  dir=$(unpack brotli "$brotli_version")
  cmake_web "$dir" "$out/deps-build/brotli" -DBROTLI_DISABLE_TESTS=ON
  # brotli's build installs nothing for Emscripten; its libraries and headers
  # are taken from where it built them.
  local part
  for part in common dec; do
    cp "$out/deps-build/brotli/libbrotli$part-static.a" "$deps/lib/libbrotli$part.a"
  done
  cp -r "$dir/c/include/brotli" "$deps/include/"
  cp "$dir/LICENSE" "$deps/brotli-LICENSE.txt"

  echo "$wanted" >"$deps/.built"
}

build_deps

step "core"
# Exceptions carry the core's errors. WebAssembly's own exception handling
# (Debian's emscripten has its C++ libraries built for it, the "-except"
# ones) costs nothing until one is thrown; Emscripten's JavaScript exceptions
# route every call that may unwind through JavaScript: BabelStoneHan.ttf took
# 185 ms in the page with them, 78 ms without (tests/web/benchmark.py).
# libcxx_compat.h gives what this libc++ lacks of C++20.
emcmake cmake -G Ninja -S "$root" -B "$out/core" -DCMAKE_BUILD_TYPE=Release \
  -DKORVASTO_WINDOWS=OFF -DKORVASTO_TESTS=OFF -DKORVASTO_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-fwasm-exceptions -include $root/web/libcxx_compat.h" \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" >"$out/core.log" 2>&1 &&
  cmake --build "$out/core" -j"$jobs" --target korvasto_web >>"$out/core.log" 2>&1 ||
  { tail -40 "$out/core.log"; exit 1; }

step "page"
version=$(sed -n 's/^project(korvasto VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
python3 "$root/web/make_page.py" --core "$out/core/web/core.js" --web "$root/web" \
  --page "$root/forms/page" --licenses "$deps" --version "$version" --out "$out/korvasto.html"
echo "$out/korvasto.html ($(stat -c %s "$out/korvasto.html") bytes)"
