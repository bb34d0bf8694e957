#!/bin/sh
# Output that cannot be written is an error: every kit tool whose standard output is a full
# device says so on standard error and ends with 1, for its help and for its results.
#   check_unwritable_output.sh MEDIUM_FOLDER PROGRAM...
set -u
medium=$1
shift
. "$(dirname "$0")/../support/checks.sh"

# expect WHAT COMMAND...: exit 1 and one line naming the write error, with stdout on /dev/full.
expect() {
  what=$1
  shift
  "$@" </dev/null >/dev/full 2>"$scratch/err"
  got=$?
  name=$(basename "$1")
  [ "$got" -eq 1 ] || fail "$what: exit $got, not 1, with its output unwritable"
  grep -qx "$name: write error.*" "$scratch/err" || fail "$what: standard error is '$(cat "$scratch/err")'"
}

for program in "$@"; do
  name=$(basename "$program")
  expect "$name --help" "$program" --help
  expect "$name --version" "$program" --version
  case "$name" in
    sammeldisk-catalog)
      expect "$name show" "$program" show "$medium/install.dat"
      expect "$name show FILE -" "$program" show "$medium/install.dat" -
      "$program" show "$medium/install.dat" "$scratch/katalog.ini" || fail "$name show into a file"
      expect "$name build FILE -" "$program" build "$scratch/katalog.ini" -
      ;;
    sammeldisk-dostext)
      printf 'Gr\303\266\303\237e\n' >"$scratch/in.txt"
      expect "$name FILE -" "$program" "$scratch/in.txt" -
      ;;
    sammeldisk-pack)
      expect "$name --list" "$program" --list "$medium/GRUSS.EXE"
      expect "$name --test" "$program" --test "$medium/GRUSS.EXE"
      ;;
    sammeldisk-medium)
      expect "$name check" "$program" check "$medium"
      expect "$name new" "$program" new --target host "$scratch/new"
      ;;
  esac
done
finish
