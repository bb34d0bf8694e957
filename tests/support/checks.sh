# For the shell tests: a scratch directory removed at the end, and failures that are counted
# so that one run reports all of them.
#   . "$(dirname "$0")/../support/checks.sh"   ...   fail "what went wrong"   ...   finish
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# The test's exit status: 0 when nothing failed.
finish() {
  [ "$failures" -eq 0 ]
}
