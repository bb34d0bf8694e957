#!/bin/sh
# The manual pages: each renders without a warning and has the sections a user looks for, with
# --help and --version (after their short forms, where they have them); the two programs'
# pages name every environment variable that the platform layer reads (found in its sources,
# so that a new one cannot go undocumented).
#   check_manual_pages.sh SOURCE_DIRECTORY
set -u
source=$1
. "$(dirname "$0")/../support/checks.sh"

# The text of one section of a page, as man shows it.
section() {
  LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$1" 2>/dev/null | sed 's/.\x08//g' |
    awk -v name="$2" '/^[A-Z]/ { inside = ($0 == name) ; next } inside'
}

variables=$( (grep -rhoE 'getenv\("[A-Z_]+"\)' "$source/platform/host" "$source/platform/posix" |
              sed 's/getenv("\(.*\)")/\1/'
              grep -rhoE '"(LC_ALL|LC_CTYPE|LANG)"' "$source/platform/posix" | tr -d '"'
              echo DOSDRIVE_A DOSDRIVE_Z | tr ' ' '\n') | sort -u)
[ -n "$variables" ] || fail "found no environment variables in the platform layer"

for page in "$source"/man/*.1; do
  name=$(basename "$page" .1)
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || fail "$name: $warnings"
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    [ -n "$(section "$page" "$heading")" ] || fail "$name has no $heading section"
  done
  options=$(section "$page" OPTIONS)
  for option in --help --version; do
    echo "$options" | grep -qE -- "^ *(-[a-zA-Z], )?$option" || fail "$name: OPTIONS does not name $option"
  done
done

for name in sammeldisk-install sammeldisk-start; do
  environment=$(section "$source/man/$name.1" ENVIRONMENT)
  for variable in $variables; do
    echo "$environment" | grep -qw -- "$variable" || fail "$name: ENVIRONMENT does not name $variable"
  done
done
finish
