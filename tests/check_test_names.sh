#!/bin/sh
# Every ctest name is one word of letters, digits and _ . / -, and no parameterised test is
# named by its bare index (".../3"): a name generator gives each case a readable name, and
# none carries a printed parameter, whose bytes (pointers in a struct) change between builds.
#   check_test_names.sh CTEST BUILD_DIRECTORY
set -u
names=$("$1" --test-dir "$2" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "FAIL: ctest lists no tests" >&2; exit 1; }
bad=$(printf '%s\n' "$names" | grep -v -x '[A-Za-z0-9_./-]*' ; printf '%s\n' "$names" | grep -E '/[0-9]+$')
[ -z "$bad" ] || { printf 'FAIL: unstable or unreadable test names:\n%s\n' "$bad" >&2; exit 1; }
