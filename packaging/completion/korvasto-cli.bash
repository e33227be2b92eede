# bash completion for korvasto-cli. The options and the keys of --missing,
# --empty and --rank are read from the program's own --help, so that they are
# those of the version installed; the family names come from fontconfig.

# The lines of WORDS (one a line) that begin with PREFIX, into COMPREPLY.
_korvasto_cli_matching() {
  local prefix=$1 word
  while IFS= read -r word; do
    [[ $word == "$prefix"* ]] && COMPREPLY+=("$word")
  done
}

_korvasto_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev='' program=${COMP_WORDS[0]} i
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  local only_files=
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && only_files=1
  done
  if [[ ! $only_files ]]; then
    case $prev in
      --missing | --empty | --sequences | --rank | --require | --require-kept)
        _korvasto_cli_matching "$cur" < <("$program" --help 2>/dev/null |
          sed -n '/^The keys for --missing/,/^[^ ]/s/^    \([^ ]*\) .*/\1/p')
        return
        ;;
      --family)
        # A name is one word of the command line however many spaces it has;
        # readline quotes it, as it does a file name.
        compopt -o filenames 2>/dev/null
        local typed=${cur#[\"\']}
        typed=${typed//\\/}
        _korvasto_cli_matching "$typed" < <(fc-list : family 2>/dev/null | tr ',' '\n' | sort -u)
        return
        ;;
      --lists | --badge)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
      --chars)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
      --index | --has)
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
      _korvasto_cli_matching "$cur" < <("$program" --help 2>/dev/null |
        sed -n 's/^  \(--[a-z-]*\).*/\1/p')
      return
    fi
  fi
  # Folders, and the files with a font's ending in any letter case.
  compopt -o filenames 2>/dev/null
  local path
  while IFS= read -r path; do
    if [[ -d $path ]]; then
      COMPREPLY+=("$path")
    else
      case ${path,,} in
        *.ttf | *.otf | *.ttc | *.otc | *.woff | *.woff2) COMPREPLY+=("$path") ;;
      esac
    fi
  done < <(compgen -f -- "$cur")
}

complete -F _korvasto_cli korvasto-cli
