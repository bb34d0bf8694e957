#!/bin/sh
# Every host program answers --help and --version on standard output with exit 0 and an
# unknown option on standard error with exit 2 (one line naming it, one pointing to --help),
# naming itself as it was called, and does so before it touches the terminal, the drives or
# any file. The kit's tools read their options the GNU way: -h and -V too, abbreviations, and
# a missing value is an error of its own; the DOS programs leave -h to the DOS program.
#   check_program_manners.sh VERSION [--kit] PROGRAM... (the programs after --kit are kit tools)
set -u
version=$1
shift
. "$(dirname "$0")/../support/checks.sh"

# expect NAME STATUS STREAM PATTERN COMMAND...: the status, the first line of STREAM (out or
# err) matching PATTERN (a grep -x regular expression), and nothing on the other stream.
expect() {
  what=$1 status=$2 stream=$3 pattern=$4
  shift 4
  (cd "$scratch/work" && HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" \
     "$@" </dev/null >"$scratch/out" 2>"$scratch/err")
  got=$?
  [ "$got" -eq "$status" ] || fail "$what: exit $got, not $status"
  other=err
  [ "$stream" = err ] && other=out
  head -n 1 "$scratch/$stream" | grep -qx -- "$pattern" ||
    fail "$what: standard $stream starts '$(head -n 1 "$scratch/$stream")', not '$pattern'"
  [ ! -s "$scratch/$other" ] || fail "$what: standard $other is not empty: $(cat "$scratch/$other")"
}

# second_line NAME TEXT: standard error's second line is TEXT.
second_line() {
  [ "$(sed -n 2p "$scratch/err")" = "$2" ] || fail "$1: the second line on standard error is '$(sed -n 2p "$scratch/err")'"
}

kit=false
for program in "$@"; do
  if [ "$program" = --kit ]; then kit=true; continue; fi
  name=$(basename "$program")
  mkdir -p "$scratch/work" "$scratch/home" "$scratch/bin"
  expect "$name --help" 0 out "Usage: $name.*" "$program" --help
  expect "$name --version" 0 out "$name (Sammeldisk) $version" "$program" --version
  expect "$name --no-such-option" 2 err "$name: unrecognized option '--no-such-option'" "$program" --no-such-option
  second_line "$name --no-such-option" "Try '$name --help' for more information."
  if $kit; then
    expect "$name -h" 0 out "Usage: $name.*" "$program" -h
    expect "$name -V" 0 out "$name (Sammeldisk) $version" "$program" -V
    expect "$name --vers" 0 out "$name (Sammeldisk) $version" "$program" --vers
    expect "$name X --help" 0 out "Usage: $name.*" "$program" X --help
    expect "$name -q" 2 err "$name: invalid option -- 'q'" "$program" -q
    second_line "$name -q" "Try '$name --help' for more information."
  fi
  # Called by another name, it uses that one.
  ln -sf "$program" "$scratch/bin/other-name"
  expect "$name as other-name" 0 out "Usage: other-name.*" "$scratch/bin/other-name" --help
  left=$(cd "$scratch" && find work home -mindepth 1)
  [ -z "$left" ] || fail "$name: answering its options left files behind: $left"
  rm -rf "$scratch/work" "$scratch/home" "$scratch/bin"
done
finish
