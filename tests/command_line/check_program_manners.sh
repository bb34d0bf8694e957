#!/bin/sh
# Every host program answers --help and --version on standard output with exit 0 and an
# unknown option on standard error with exit 2, naming itself as it was called, and does so
# before it touches the terminal, the drives or any file.
#   check_program_manners.sh VERSION PROGRAM...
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

for program in "$@"; do
  name=$(basename "$program")
  mkdir -p "$scratch/work" "$scratch/home" "$scratch/bin"
  expect "$name --help" 0 out "Usage: $name.*" "$program" --help
  expect "$name --version" 0 out "$name (Sammeldisk) $version" "$program" --version
  expect "$name --no-such-option" 2 err "$name: unknown option --no-such-option" "$program" --no-such-option
  # Called by another name, it uses that one.
  ln -sf "$program" "$scratch/bin/other-name"
  expect "$name as other-name" 0 out "Usage: other-name.*" "$scratch/bin/other-name" --help
  left=$(cd "$scratch" && find work home -mindepth 1)
  [ -z "$left" ] || fail "$name: answering its options left files behind: $left"
  rm -rf "$scratch/work" "$scratch/home" "$scratch/bin"
done
finish
