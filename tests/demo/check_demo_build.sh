#!/bin/sh
# ./demo on a build directory of its own builds the programs and the sample medium, and
# neither the tests nor the benchmarks: it looks up none of their libraries.
#   check_demo_build.sh SOURCE_DIRECTORY
set -u
. "$(dirname "$0")/../support/checks.sh"
build=$scratch/build
if ! SAMMELDISK_BUILD_DIR=$build "$1/demo" build >"$scratch/log" 2>&1; then
  tail -n 30 "$scratch/log" >&2
  echo "FAIL: ./demo build" >&2
  exit 1
fi
for file in bin/sammeldisk-install bin/sammeldisk-start medium/install.dat medium/smenue.exe medium/info.txt; do
  [ -e "$build/$file" ] || fail "./demo built no $file"
done
for switch in BUILD_TESTING SAMMELDISK_BENCH; do
  grep -q "^$switch:BOOL=OFF$" "$build/CMakeCache.txt" || fail "$switch is not off"
done
looked_up=$(grep -i -E '^[^#/]*(gtest|gmock|benchmark|vterm)[^=]*=' "$build/CMakeCache.txt")
[ -z "$looked_up" ] || fail "the demo's configuration looks up test libraries: $looked_up"
tests=$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || fail "the demo's build directory has $tests tests"
finish
