#!/usr/bin/env bash
# Installs the Debian 12 packages Korvasto needs to build, test and run, when
# any is missing. Uses sudo unless already root.
#   bash tools/install-deps.sh
#   KORVASTO_EXTRA_PACKAGES="wine64 xvfb" bash tools/install-deps.sh
#   bash tools/install-deps.sh --dry-run    prints what it would install; offline
# KORVASTO_EXTRA_PACKAGES may be split over lines and spaces as a caller likes:
# every word of it is a package.
set -euo pipefail

dry_run=
case "${1:-}" in
  --dry-run) dry_run=1 ;;
  "") ;;
  *) echo "install-deps.sh: unknown argument '$1' (the only one is --dry-run)" >&2; exit 2 ;;
esac

packages=(
  cmake g++ make ninja-build pkg-config clang-format
  libbrotli-dev zlib1g-dev libfontconfig-dev qt6-base-dev
  libfreetype-dev  # the tests compare the font reader with FreeType
  googletest libgtest-dev libbenchmark-dev
  python3 python3-fonttools unicode-data tidy
  cmark-gfm  # the Markdown summary is read as GitHub renders it
  nodejs  # runs the report's script in its file-name test
  fonts-droid-fallback qt6-translations-l10n
  fonts-hanazono  # a family split over two files, for the --stack test
  libharfbuzz-bin  # hb-shape, the oracle of the regional forms
  dpkg-dev file desktop-file-utils gzip appstream
)
# dpkg-dev and file: CPack's Debian generator finds the programs' libraries
# with dpkg-shlibdeps and file; without file it warns and leaves the
# package's Depends empty (tools/package.sh refuses such a package).
# qt6-translations-l10n: Qt's own texts in Chinese, which korvasto-zh loads
# (gui_qt_chinese checks it) and the Windows build builds into it.
# Word splitting on purpose: spaces, tabs and newlines all separate packages.
# shellcheck disable=SC2206
extra=(${KORVASTO_EXTRA_PACKAGES:-})
packages+=("${extra[@]}")

# Whole outputs in variables: grep -q leaving a pipe early fails it under pipefail.
installed() { [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]; }
# A package apt knows a version of, from the lists it has; no network.
available() {
  local policy
  policy=$(apt-cache policy "$1" 2>/dev/null)
  [[ $policy =~ Candidate:\ [^\(] ]]
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { [ -z "$dry_run" ] || echo "Nothing to install"; exit 0; }

unknown() {
  local p out=()
  for p in "${missing[@]}"; do available "$p" || out+=("$p"); done
  echo "${out[*]}"
}

if [ "$dry_run" ]; then
  echo "Would install: ${missing[*]}"
  gone=$(unknown)
  [ -z "$gone" ] && exit 0
  echo "install-deps.sh: not in this machine's apt lists: $gone" >&2
  exit 1
fi

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
apt_install() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y "${missing[@]}"; }
echo "Installing: ${missing[*]}"
# Another apt run holding the lock is waited for. An install that fails is
# tried once more on fresh lists: stale lists name versions that the archive
# no longer serves.
if ! apt_install; then
  "${sudo[@]}" apt-get update || true
  if ! apt_install; then
    gone=$(unknown)
    if [ "$gone" ]; then
      echo "install-deps.sh: no package of this name in this machine's apt sources: $gone" >&2
    else
      echo "install-deps.sh: apt-get could not install: ${missing[*]} (see apt's messages above)" >&2
    fi
    exit 1
  fi
fi

left=()
for p in "${missing[@]}"; do installed "$p" || left+=("$p"); done
if [ ${#left[@]} -ne 0 ]; then
  echo "install-deps.sh: still not installed after apt-get: ${left[*]}" >&2
  exit 1
fi
