# Bash completion of twinbane-scan: its options, their values and file names.

_twinbane_scan() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null 2>&1; then
    _init_completion -s || return
  else
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    # With "=" among the word breaks "--format=j" arrives as "--format", "=", "j".
    if [[ $cur == = ]]; then
      prev=${COMP_WORDS[COMP_CWORD - 1]}
      cur=
    elif [[ $prev == = && $cword -ge 2 ]]; then
      prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
  fi

  local options='--help --version --quiet --criteria --ignore-ext --similar-threshold
    --similar-keep-ext --ignore-exact-names --type-groups --match --quick --no-quick
    --no-cache --from-end --max-diff --min-size --max-size --include --exclude --exclude-dir
    --no-exclusions --no-subfolders --keep-empty --follow-links --attr --folder-attr
    --priority --format --settings --user-settings --no-settings --print-settings
    --output --load --act --to --dry-run --force-different -h -V -q -c -o'

  # "--name=value": complete the value of that option.
  local option=$prev value=$cur
  if [[ $cur == --*=* ]]; then
    option=${cur%%=*}
    value=${cur#*=}
  fi

  case $option in
    -c | --criteria)
      # A comma list: complete the item after the last comma.
      local done_items=${value%"${value##*,}"}
      local IFS=$'\n'
      COMPREPLY=($(compgen -P "$done_items" -W $'name\ntime\nsize\ntype\nsimilar\ncontent\nnone' \
        -- "${value##*,}"))
      [[ ${#COMPREPLY[@]} -gt 0 ]] && compopt -o nospace 2>/dev/null
      return
      ;;
    --format)
      COMPREPLY=($(compgen -W 'text json' -- "$value"))
      return
      ;;
    --act)
      COMPREPLY=($(compgen -W 'trash delete move copy link' -- "$value"))
      return
      ;;
    --to)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -d -- "$value"))
      return
      ;;
    --priority)
      COMPREPLY=($(compgen -W 'idle lowest lower normal higher highest realtime' -- "$value"))
      return
      ;;
    --settings)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -X '!*.[tT][wW][sS]' -- "$value") $(compgen -d -- "$value"))
      return
      ;;
    --load)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -X '!*.[tT][wW][lL]' -- "$value")
        $(compgen -f -X '!*.[cC][sS][vV]' -- "$value") $(compgen -d -- "$value"))
      return
      ;;
    -o | --output)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -- "$value"))
      return
      ;;
    --exclude-dir)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -d -- "$value"))
      return
      ;;
    --similar-threshold | --match | --max-diff | --min-size | --max-size | --include | \
      --exclude | --type-groups | --attr | --folder-attr)
      # A number, a mask or a list: nothing to offer.
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi

  # A PATH to scan.
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _twinbane_scan twinbane-scan
