# shellcheck shell=bash
# Debian source packages for builds that compile a library themselves (the
# Windows release, the browser page): sourced, not run. The caller sets
# debian_source_dir, the folder that keeps the private apt state (apt/) and
# the sources (src/).
#   debian_source_dir=$out; source tools/debian_source.sh
#   private_apt; v=$(fetch_source brotli "$(source_version libbrotli1)"); dir=$(unpack brotli "$v")

# The source version of an installed binary package.
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# apt-get source with deb-src entries made from this machine's own apt
# sources, in a private configuration: /etc/apt stays as it is.
apt_private=()
private_apt() {
  local apt=${debian_source_dir:?}/apt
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
  local package=$1 wanted=$2 v src=${debian_source_dir:?}/src
  mkdir -p "$src"
  for v in "$wanted" $(apt-cache "${apt_private[@]}" showsrc "$package" |
    sed -n 's/^Version: //p' | sort -urV); do
    if (cd "$src" && apt-get "${apt_private[@]}" -qq --download-only source "$package=$v" \
      >>"$src/fetch.log" 2>&1); then
      echo "$v"
      return
    fi
  done
  echo "no source of $package downloads; see $src/fetch.log" >&2
  return 1
}

unpack() { # unpack PACKAGE VERSION -> prints the folder
  local dsc src=${debian_source_dir:?}/src
  dsc=$(ls "$src/$1_${2#*:}.dsc")
  rm -rf "${src:?}/${1:?}"
  dpkg-source -x "$dsc" "$src/$1" >>"$src/unpack.log" 2>&1
  echo "$src/$1"
}
