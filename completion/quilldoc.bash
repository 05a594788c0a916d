# bash completion for quilldoc: the commands, their actions and options, the
# tables of the current directory, the descriptions of the forms in
# FORM.DBF and those of the queries saved for the table named on the line.

# Completes the current word from the lines a command prints (names with
# blanks in them stay whole), matched without regard to case.
_quilldoc_lines() {
  local cur=$1 line
  shift
  cur=${cur#[\"\']}
  COMPREPLY=()
  while IFS= read -r line; do
    [[ -n $line && ${line,,} == "${cur,,}"* ]] && COMPREPLY+=("$(printf '%q' "$line")")
  done < <("$@" 2>/dev/null)
}

# Completes a data table: the .dbf files (and folders) whose names begin with
# the word in any case, as the program finds a table whatever the case of
# its name; the program's own tables (the form library, the query store and
# the table builder's temporary one) are no data tables.
_quilldoc_tables() {
  local cur=${1#[\"\']} dir= base f name
  [[ $cur == */* ]] && dir=${cur%/*}/
  base=${cur##*/}
  COMPREPLY=()
  for f in "${dir:-./}"*; do
    name=${f##*/}
    [[ ${name,,} == "${base,,}"* ]] || continue
    if [[ -d $f ]]; then
      COMPREPLY+=("$dir$name")
    elif [[ -f $f && ${name,,} == *.dbf && ${name^^} != @(FORM|QUERIES|M_A_K_DB).DBF ]]; then
      COMPREPLY+=("$dir$name")
    fi
  done
  compopt -o filenames 2>/dev/null
}

_quilldoc() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null; then
    _init_completion -n = || return
  else
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
  fi
  local prog=${words[0]}
  local commands="print count forms queries mail"

  if ((cword == 1)); then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
    else
      local words=($(compgen -W "$commands" -- "$cur"))
      _quilldoc_tables "$cur"
      COMPREPLY=("${words[@]}" "${COMPREPLY[@]}")
    fi
    return
  fi

  local command=${words[1]}
  # The operands so far (after the command, options and their values left out).
  local operands=() i w takes_value="--form --query --where --records --start --limit --width --output -o --encoding --codepage
    --to --subject --from --cc --reply-to --attach --attach-dir --smtp --cacert --rate --log --as --pdf-name --body-form --paper --margins --orientation --format --each"
  for ((i = 2; i < cword; i++)); do
    w=${words[i]}
    if [[ $w == -- ]]; then
      operands+=("${words[@]:i+1:cword-i-1}")
      break
    elif [[ " $takes_value " == *" $w "* ]]; then
      ((i++))
    elif [[ $w != -* ]]; then
      operands+=("$w")
    fi
  done
  local table=${operands[0]}

  if [[ $command == forms && $prev == --to ]]; then
    COMPREPLY=($(compgen -W "utf-8 cp437" -- "$cur"))
    return
  fi
  case $prev in
    --codepage)
      return ;;
    --form | --body-form)
      _quilldoc_lines "$cur" "$prog" forms list
      return ;;
    --query)
      [[ -n $table ]] && _quilldoc_lines "$cur" bash -c "\"\$0\" queries \"\$1\" list | cut -f1" "$prog" "$table"
      return ;;
    --output | -o)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      return ;;
    --encoding)
      COMPREPLY=($(compgen -W "cp437 utf-8" -- "$cur"))
      return ;;
    --where | --records | --start | --limit | --width | --to | --subject | --from | --cc | --reply-to | \
      --attach | --smtp | --rate)
      return ;;
    --log | --cacert)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      return ;;
    --attach-dir)
      COMPREPLY=($(compgen -d -- "$cur"))
      compopt -o filenames 2>/dev/null
      return ;;
    --as | --format)
      COMPREPLY=($(compgen -W "text pdf" -- "$cur"))
      return ;;
    --paper)
      COMPREPLY=($(compgen -W "a4 letter legal a5" -- "$cur"))
      return ;;
    --orientation)
      COMPREPLY=($(compgen -W "auto portrait landscape" -- "$cur"))
      return ;;
    --margins | --each)
      return ;;
  esac
  if [[ $cur == --printer=* ]]; then
    COMPREPLY=($(compgen -P --printer= -W "$(lpstat -e 2>/dev/null)" -- "${cur#--printer=}"))
    return
  fi

  case $command in
    print)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--form --query --where --records --start --limit --width --output
          --printer --printer= --raw --format --paper --margins --orientation --each --encoding --codepage --force
          --dry-run --quiet --threads --help" -- "$cur"))
        [[ $COMPREPLY == *= ]] && compopt -o nospace 2>/dev/null
      elif ((${#operands[@]} == 0)); then
        _quilldoc_tables "$cur"
      fi ;;
    mail)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--form --to --subject --from --cc --reply-to --attach --attach-dir --query --where
          --records --start --limit --width --send --smtp --starttls --cacert --rate --log --resume --as
          --pdf-name --body-form --paper --margins --orientation --encoding --codepage --threads --quiet --help" -- "$cur"))
      elif ((${#operands[@]} == 0)); then
        _quilldoc_tables "$cur"
      fi ;;
    count)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--query --where --encoding --codepage --threads --help" -- "$cur"))
      elif ((${#operands[@]} == 0)); then
        _quilldoc_tables "$cur"
      fi ;;
    forms)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--encoding --force --to --help" -- "$cur"))
      elif ((${#operands[@]} == 0)); then
        COMPREPLY=($(compgen -W "list show export import rename delete convert" -- "$cur"))
      elif ((${#operands[@]} == 1)) && [[ ${operands[0]} != @(list|convert) ]]; then
        _quilldoc_lines "$cur" "$prog" forms list
      elif ((${#operands[@]} == 2)) && [[ ${operands[0]} == @(export|import) ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
        compopt -o filenames 2>/dev/null
      fi ;;
    queries)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--encoding --codepage --help" -- "$cur"))
      elif ((${#operands[@]} == 0)); then
        _quilldoc_tables "$cur"
      elif ((${#operands[@]} == 1)); then
        COMPREPLY=($(compgen -W "list show delete" -- "$cur"))
      elif ((${#operands[@]} == 2)) && [[ ${operands[1]} != list ]]; then
        _quilldoc_lines "$cur" bash -c "\"\$0\" queries \"\$1\" list | cut -f1" "$prog" "$table"
      fi ;;
  esac
}
complete -F _quilldoc quilldoc
