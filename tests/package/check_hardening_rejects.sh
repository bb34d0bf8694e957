#!/bin/sh
# The hardening check itself: a small program built with every flag passes; built without one
# of them, it fails, naming that one and no other.
#   check_hardening_rejects.sh C++-COMPILER
set -u
compiler=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/checks.sh"

# A buffer on the stack and calls the C library can check, so that each flag leaves its mark.
cat >"$scratch/program.cpp" <<'SOURCE'
#include <cstdio>
#include <cstring>
int main(int argc, char** argv) {
  char name[32];
  std::snprintf(name, sizeof name, "%s", argv[0]);
  if (argc > 1) std::strcpy(name, argv[1]);
  std::puts(name);
}
SOURCE
hardened="-O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fPIE -pie -Wl,-z,relro -Wl,-z,now"

# expect WHAT-IS-MISSING FLAGS-ADDED-AFTER-THE-HARDENED-ONES
expect() {
  want=$1
  shift
  # shellcheck disable=SC2086
  if ! "$compiler" $hardened "$@" "$scratch/program.cpp" -o "$scratch/program" 2>"$scratch/compile.log"; then
    fail "cannot compile with $*: $(cat "$scratch/compile.log")"
    return
  fi
  "$here/check_hardening.sh" "$scratch/program" 2>"$scratch/check.log"
  got=$(sed -n 's/^FAIL: [^:]*: //p' "$scratch/check.log")
  [ "$got" = "$want" ] || fail "built with $*: the check names '$got', expected '$want'"
}

expect ''
expect 'not PIE' -fno-pie -no-pie
expect 'no RELRO' -Wl,-z,norelro
expect 'no BIND_NOW' -Wl,-z,lazy
expect 'no stack protector' -fno-stack-protector
expect 'no fortified calls' -U_FORTIFY_SOURCE

# A file that is not ELF, such as a batch file of a medium, is no program to check.
printf '@echo off\r\n' >"$scratch/NOTIZSET.BAT"
"$here/check_hardening.sh" "$scratch/NOTIZSET.BAT" || fail "a batch file is taken for a program"
finish
