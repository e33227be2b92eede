#!/usr/bin/env bash
# Installs the Debian 12 packages Korvasto needs to build, test and run, when
# any is missing. Uses sudo unless already root.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang-format
  libfreetype-dev qt6-base-dev
  googletest libgtest-dev libbenchmark-dev
  python3 python3-fonttools unicode-data
  fonts-droid-fallback
  dpkg-dev desktop-file-utils
)
[ "${KORVASTO_EXTRA_PACKAGES:-}" ] && read -r -a extra <<<"$KORVASTO_EXTRA_PACKAGES" && packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" ||
  { "${sudo[@]}" apt-get update && "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"; }
