#!/bin/sh
# Whether each ELF program was built hardened, as Debian builds its packages: position
# independent (PIE), its relocations read-only (RELRO) and bound before it runs (BIND_NOW),
# the stack protector and the C library's checked calls (_FORTIFY_SOURCE) linked in.
# Names each missing property and exits 1; files that are not ELF are left alone.
#   check_hardening.sh [--no-fortify-check] FILE...
# clang calls the C library's checked functions only where it knows a buffer's size, and never
# in place of printf and its kin: whether a program of clang's has one depends on its code, so
# its programs are checked without the checked calls.
set -u
status=0
fortify=yes
if [ "${1:-}" = --no-fortify-check ]; then
  fortify=no
  shift
fi
missing() {
  echo "FAIL: $1: $2" >&2
  status=1
}
for program in "$@"; do
  [ -f "$program" ] && [ "$(head -c 4 "$program" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  header=$(readelf -hW "$program" 2>/dev/null) || { missing "$program" "readelf cannot read it"; continue; }
  dynamic=$(readelf -dW "$program" 2>/dev/null)
  segments=$(readelf -lW "$program" 2>/dev/null)
  symbols=$(readelf --dyn-syms -W "$program" 2>/dev/null)
  echo "$header" | grep -q 'Type: *DYN' && echo "$dynamic" | grep -q '(FLAGS_1).*PIE' ||
    missing "$program" "not PIE"
  echo "$segments" | grep -q GNU_RELRO || missing "$program" "no RELRO"
  echo "$dynamic" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' || missing "$program" "no BIND_NOW"
  echo "$symbols" | grep -q ' __stack_chk_fail' || missing "$program" "no stack protector"
  [ $fortify = no ] || echo "$symbols" | grep -Eq ' __[a-z0-9_]+_chk(@|$| )' || missing "$program" "no fortified calls"
done
exit $status
