#!/usr/bin/env bash
# Builds the 64-bit Windows release of Korvasto on Debian 12 with MinGW-w64,
# and leaves build-windows/korvasto-<version>-windows-x64.zip and, made by
# NSIS from the same folder, the installer
# build-windows/korvasto-<version>-windows-x64-setup.exe.
#
# brotli and Qt's qtbase are built static from Debian's own source packages
# (so that Debian's patches apply) into build-windows/deps, which later runs
# reuse; remove that folder to build them again. zlib is Debian's
# libz-mingw-w64-dev.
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
  libz-mingw-w64-dev qt6-base-dev-tools nsis
  ${KORVASTO_EXTRA_PACKAGES:-}" \
  bash "$root/tools/install-deps.sh"

step() { printf '== %s (%s s)\n' "$1" "$SECONDS"; }

# Sources come from Debian's source packages, with a private apt configuration.
debian_source_dir=$out
# shellcheck source=tools/debian_source.sh
source "$root/tools/debian_source.sh"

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
  # A folder built while FreeType and woff2 were dependencies is built again.
  if [ -f "$deps/.built" ] && ! grep -q 'freetype' "$deps/.built"; then
    step "dependencies kept in $deps: $(cat "$deps/.built")"
    return
  fi
  local qt_version brotli_version
  # The host's Qt builds Qt's tools (moc, uic, rcc) for the Windows build, so
  # the Windows qtbase is the same version as the host's.
  qt_version=$(source_version libqt6core6)
  brotli_version=$(source_version libbrotli1)
  step "fetching sources"
  rm -rf "$deps" "$out/deps-build" "$out/src"
  mkdir -p "$deps" "$out/deps-build"
  private_apt
  qt_version=$(fetch_source qt6-base "$qt_version")
  brotli_version=$(fetch_source brotli "$brotli_version")

  step brotli
  local brotli
  brotli=$(unpack brotli "$brotli_version")
  cmake_windows "$brotli" "$out/deps-build/brotli" -DBROTLI_DISABLE_TESTS=ON
  # brotli builds shared and static libraries side by side; keep the static ones.
  rm -f "$deps"/bin/*.dll "$deps"/lib/libbrotli*.dll.a
  cp -r "$brotli/LICENSE" "$deps/brotli-LICENSE.txt"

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
  echo "qt6-base $qt_version, brotli $brotli_version" >"$deps/.built"
  step "dependencies built"
}

# Qt's own texts in Chinese for korvasto-zh (the file dialog, the boxes'
# buttons): this Qt has no translations installed. The .qm files are data,
# the same on every system, so Debian's binary package of the Qt version
# built above gives them; they go into the release as a file of their own
# beside the programs, under their own licence.
qt_translations() {
  step "Qt's Chinese translation"
  local qt translations
  qt=$(source_version libqt6core6)
  translations=$(source_version qt6-translations-l10n)
  [ "${qt%%[-+]*}" = "${translations%%[-+]*}" ] ||
    echo "warning: Qt $qt, but its translations are of $translations" >&2
  mkdir -p "$deps/translations"
  cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$deps/translations/"
  cp /usr/share/doc/qt6-translations-l10n/copyright "$deps/translations/copyright"
}

build_korvasto() {
  step korvasto
  cmake -G Ninja -S "$root" -B "$out/korvasto" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$deps" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DKORVASTO_QT_TRANSLATIONS="$deps/translations" \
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
  mkdir "$dir/translations"
  cp "$deps/translations/qtbase_zh_CN.qm" "$dir/translations/"
  cp "$deps/translations/copyright" "$dir/licenses/qt-translations-copyright.txt"
  local qt brotli zlib
  read -r _ qt _ brotli <"$deps/.built"
  zlib=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
  sed -e "s/@VERSION@/$version/" -e "s/@QT_VERSION@/${qt%,}/" -e "s/@BROTLI_VERSION@/$brotli/" \
    -e "s/@ZLIB_VERSION@/$zlib/" -e 's/$/\r/' \
    "$root/tools/windows/README.txt" >"$dir/README.txt"
  cp "$root/LICENSE" "$dir/licenses/korvasto-LICENSE.txt"
  cp "$deps"/qt-*.txt "$deps"/brotli-*.txt "$dir/licenses/"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$dir/licenses/zlib-copyright.txt"
  cp /usr/share/doc/unicode-data/copyright "$dir/licenses/unicode-data-copyright.txt"
  cp "$root/tools/data/moe/README.md" "$dir/licenses/taiwan-lists-README.txt"
  cp "$root/tools/data/adobe/LICENSE.md" "$dir/licenses/adobe-cmaps-LICENSE.txt"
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
qt_translations
build_korvasto
[ "${KORVASTO_NO_ZIP:-}" ] || package
