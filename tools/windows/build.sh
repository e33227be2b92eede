#!/usr/bin/env bash
# Builds the 64-bit Windows release of Korvasto on Debian 12 with MinGW-w64,
# and leaves build-windows/korvasto-<version>-windows-x64.zip and, made by
# NSIS from the same folder, the installer
# build-windows/korvasto-<version>-windows-x64-setup.exe.
#
# FreeType, brotli, woff2 and Qt's qtbase are built static from Debian's own source
# packages (so that Debian's patches apply) into build-windows/deps, which
# later runs reuse; remove that folder to build them again.
#   bash tools/windows/build.sh
#   JOBS=2 bash tools/windows/build.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${KORVASTO_WINDOWS_BUILD:-$root/build-windows}
deps=$out/deps
jobs=${JOBS:-$(nproc)}
toolchain=$root/tools/windows/mingw-w64-x86_64.cmake
export KORVASTO_WINDOWS_PREFIX=$deps

KORVASTO_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 wine
  libz-mingw-w64-dev dpkg-dev ninja-build qt6-base-dev qt6-base-dev-tools googletest nsis
  ${KORVASTO_EXTRA_PACKAGES:-}" \
  bash "$root/tools/install-deps.sh"

step() { printf '== %s (%s s)\n' "$1" "$SECONDS"; }

# The host's Qt builds Qt's tools (moc, uic, rcc) for the Windows build, so
# the Windows qtbase is the same version as the host's.
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# apt-get source with deb-src entries made from this machine's own apt
# sources, in a private configuration: /etc/apt stays as it is.
apt_private=()
private_apt() {
  local apt=$out/apt
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  : >"$apt/sources.list"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  apt_private=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_private[@]}" -qq update
}

# Downloads the source of PACKAGE, at VERSION when the archive has it, else
# at the newest version that downloads (an archive may list a version whose
# files it does not serve); prints the version fetched.
fetch_source() {
  local package=$1 wanted=$2 v
  mkdir -p "$out/src"
  for v in "$wanted" $(apt-cache "${apt_private[@]}" showsrc "$package" |
    sed -n 's/^Version: //p' | sort -urV); do
    if (cd "$out/src" && apt-get "${apt_private[@]}" -qq --download-only source "$package=$v" \
      >>"$out/src/fetch.log" 2>&1); then
      echo "$v"
      return
    fi
  done
  echo "no source of $package downloads; see $out/src/fetch.log" >&2
  return 1
}

unpack() { # unpack PACKAGE VERSION -> prints the folder
  local dsc
  dsc=$(ls "$out/src/$1_${2#*:}.dsc")
  rm -rf "$out/src/$1"
  dpkg-source -x "$dsc" "$out/src/$1" >>"$out/src/unpack.log" 2>&1
  echo "$out/src/$1"
}

cmake_windows() { # cmake_windows SOURCE BUILD ARGS...
  local src=$1 build=$2
  shift 2
  cmake -G Ninja -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF "$@" \
    >"$build.log" 2>&1 &&
    cmake --build "$build" -j"$jobs" >>"$build.log" 2>&1 &&
    cmake --install "$build" >>"$build.log" 2>&1 ||
    { tail -40 "$build.log"; exit 1; }
}

build_deps() {
  # A folder built before woff2 was a dependency is built again.
  if [ -f "$deps/.built" ] && grep -q ' woff2 ' "$deps/.built"; then
    step "dependencies kept in $deps: $(cat "$deps/.built")"
    return
  fi
  local qt_version freetype_version brotli_version woff2_version
  qt_version=$(source_version libqt6core6)
  freetype_version=$(source_version libfreetype6)
  brotli_version=$(source_version libbrotli1)
  woff2_version=$(source_version libwoff1)
  step "fetching sources"
  rm -rf "$deps" "$out/deps-build" "$out/src"
  mkdir -p "$deps" "$out/deps-build"
  private_apt
  qt_version=$(fetch_source qt6-base "$qt_version")
  freetype_version=$(fetch_source freetype "$freetype_version")
  brotli_version=$(fetch_source brotli "$brotli_version")
  woff2_version=$(fetch_source woff2 "$woff2_version")

  step brotli
  local brotli
  brotli=$(unpack brotli "$brotli_version")
  cmake_windows "$brotli" "$out/deps-build/brotli" -DBROTLI_DISABLE_TESTS=ON
  # brotli builds shared and static libraries side by side; keep the static ones.
  rm -f "$deps"/bin/*.dll "$deps"/lib/libbrotli*.dll.a
  cp -r "$brotli/LICENSE" "$deps/brotli-LICENSE.txt"

  step woff2
  local woff2
  woff2=$(unpack woff2 "$woff2_version")
  # woff2's own search for brotli asks pkg-config for shared libraries; the
  # static ones are named here. Without NOISY_LOGGING it prints nothing.
  cmake_windows "$woff2" "$out/deps-build/woff2" -DNOISY_LOGGING=OFF \
    -DBROTLIDEC_INCLUDE_DIRS="$deps/include" -DBROTLIENC_INCLUDE_DIRS="$deps/include" \
    -DBROTLIDEC_LIBRARIES="$deps/lib/libbrotlidec-static.a;$deps/lib/libbrotlicommon-static.a" \
    -DBROTLIENC_LIBRARIES="$deps/lib/libbrotlienc-static.a;$deps/lib/libbrotlicommon-static.a"
  rm -f "$deps"/bin/woff2_*.exe
  cp "$woff2/LICENSE" "$deps/woff2-LICENSE.txt"

  step freetype
  local freetype
  freetype=$(unpack freetype "$freetype_version")
  # FreeType's own search for brotli finds only the decoder; a static link
  # needs the common part as well, and the exported target carries both.
  cmake_windows "$freetype" "$out/deps-build/freetype" \
    -DFT_REQUIRE_BROTLI=ON -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DBROTLIDEC_INCLUDE_DIRS="$deps/include" \
    -DBROTLIDEC_LIBRARIES="$deps/lib/libbrotlidec-static.a;$deps/lib/libbrotlicommon-static.a"
  cp "$freetype/LICENSE.TXT" "$deps/freetype-LICENSE.txt"
  cp "$freetype/docs/FTL.TXT" "$deps/freetype-FTL.txt"

  step googletest
  cmake_windows /usr/src/googletest "$out/deps-build/googletest" -Dgtest_disable_pthreads=OFF

  step qtbase
  local qt
  qt=$(unpack qt6-base "$qt_version")
  # Only what the windows and their tests use. Debian's source lacks the
  # wintab headers, hence no tablet events.
  cmake_windows "$qt" "$out/deps-build/qtbase" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_network=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DFEATURE_freetype=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_tabletevent=OFF
  cp "$qt/LICENSES/LGPL-3.0-only.txt" "$deps/qt-LGPL-3.0.txt"
  cp "$qt/LICENSES/GPL-3.0-only.txt" "$deps/qt-GPL-3.0.txt"
  local part
  for part in zlib/LICENSE pcre2/LICENCE libpng/LICENSE harfbuzz-ng/COPYING md4c/LICENSE.md \
    double-conversion/LICENSE; do
    cp "$qt/src/3rdparty/$part" "$deps/qt-3rdparty-${part%%/*}.txt"
  done
  echo "qt6-base $qt_version, freetype $freetype_version, brotli $brotli_version, woff2 $woff2_version" \
    >"$deps/.built"
  step "dependencies built"
}

build_korvasto() {
  step korvasto
  cmake -G Ninja -S "$root" -B "$out/korvasto" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$deps" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "-DCMAKE_EXE_LINKER_FLAGS=-static -s" ${CMAKE_ARGS:-} >"$out/korvasto.log" 2>&1 &&
    cmake --build "$out/korvasto" -j"$jobs" >>"$out/korvasto.log" 2>&1 ||
    { tail -40 "$out/korvasto.log"; exit 1; }
}

package() {
  local version name dir
  version=$(sed -n 's/^project(korvasto VERSION \([^ ]*\).*/\1/p' "$root/CMakeLists.txt")
  name=korvasto-$version-windows-x64
  dir=$out/$name
  rm -rf "$dir" "$out/$name.zip"
  mkdir -p "$dir/licenses"
  cp "$out"/korvasto/korvasto-zh/korvasto-zh.exe "$out"/korvasto/korvasto-en/korvasto-en.exe \
    "$out"/korvasto/cli/korvasto-cli.exe "$root"/lists/*.txt "$dir/"
  local qt freetype brotli woff2
  read -r _ qt _ freetype _ brotli _ woff2 <"$deps/.built"
  sed -e "s/@VERSION@/$version/" -e "s/@QT_VERSION@/${qt%,}/" -e "s/@FREETYPE_VERSION@/${freetype%,}/" \
    -e "s/@BROTLI_VERSION@/${brotli%,}/" -e "s/@WOFF2_VERSION@/$woff2/" -e 's/$/\r/' \
    "$root/tools/windows/README.txt" >"$dir/README.txt"
  cp "$root/LICENSE" "$dir/licenses/korvasto-LICENSE.txt"
  cp "$deps"/qt-*.txt "$deps"/freetype-*.txt "$deps"/brotli-*.txt "$deps"/woff2-*.txt \
    "$dir/licenses/"
  cp /usr/share/doc/unicode-data/copyright "$dir/licenses/unicode-data-copyright.txt"
  cp "$root/tools/data/moe/README.md" "$dir/licenses/taiwan-lists-README.txt"
  (cd "$out" && python3 -m zipfile -c "$name.zip" "$name")
  step "$out/$name.zip ($(stat -c %s "$out/$name.zip") bytes)"
  installer "$version" "$name"
}

# installer VERSION NAME: the installer of the folder $out/NAME.
installer() {
  local version=$1 name=$2 remove=$out/installer-remove.nsh f
  # What the uninstaller deletes: the files, then the folders deepest first.
  # shellcheck disable=SC2016  # $INSTDIR is NSIS's, not the shell's
  {
    (cd "$out/$name" && find . -type f | sort) | while IFS= read -r f; do
      f=${f#./}
      printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
    done
    (cd "$out/$name" && find . -mindepth 1 -type d | sort -r) | while IFS= read -r f; do
      f=${f#./}
      printf 'RMDir "$INSTDIR\\%s"\n' "${f//\//\\}"
    done
  } >"$remove"
  rm -f "$out/$name-setup.exe"
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE="$out/$name" -DREMOVE="$remove" \
    -DOUTFILE="$out/$name-setup.exe" "$root/tools/windows/installer.nsi" >"$out/installer.log" 2>&1 ||
    { tail -40 "$out/installer.log"; exit 1; }
  step "$out/$name-setup.exe ($(stat -c %s "$out/$name-setup.exe") bytes)"
}

mkdir -p "$out"
build_deps
build_korvasto
[ "${KORVASTO_NO_ZIP:-}" ] || package
