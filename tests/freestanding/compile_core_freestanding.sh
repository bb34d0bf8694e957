#!/usr/bin/env bash
# Compiles every source of the core the way a 16-bit DOS build will: freestanding, without
# exceptions, RTTI or the standard library. A host header that creeps into the core fails here.
set -u
root=${1:?usage: compile_core_freestanding.sh SOURCE_ROOT}
compiler=${CXX_FREESTANDING:-g++}
flags=(-m16 -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -nostdlib -Wall -Wextra -I"$root")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
count=0
for source in "$root"/toolkit/*.cpp "$root"/start/*.cpp "$root"/install/*.cpp; do
  [ -e "$source" ] || continue
  count=$((count + 1))
  if ! "$compiler" "${flags[@]}" -c "$source" -o "$out/$(basename "$source").o"; then
    echo "not freestanding: ${source#"$root"/}"
    failed=1
  fi
done
echo "compiled $count core sources freestanding"
[ "$count" -gt 0 ] || { echo "no core sources found"; exit 1; }
exit $failed
