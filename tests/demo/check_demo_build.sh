#!/bin/sh
# ./demo on a build directory of its own builds the programs and the sample medium, and
# neither the tests nor the benchmarks: it looks up none of their libraries. Then ./demo dos
# and ./demo start on that build use drives of their own: what the DOS installer leaves on its
# C: never becomes the host start menu.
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

# DOSBox is replaced by a stand-in that keeps the demo's configuration and writes a DOS start
# menu (mode 644, as the DOS installer leaves it) on the C: that it mounts.
if [ -f "$build/sammeldisk.img" ]; then
  mkdir -p "$scratch/bin"
  cat >"$scratch/bin/dosbox" <<'STAND_IN'
#!/bin/sh
[ "$1" = -conf ] || exit 9
cp "$2" "$STAND_IN_COPY"
c=$(sed -n 's/^mount c "\(.*\)"$/\1/p' "$2")
[ -d "$c" ] || exit 8
printf 'MZ' >"$c/START.EXE"
chmod 644 "$c/START.EXE"
printf 'menu' >"$c/SAMMEL.DAT"
STAND_IN
  chmod +x "$scratch/bin/dosbox"
  run_demo() {
    SAMMELDISK_BUILD_DIR=$build STAND_IN_COPY=$scratch/dosbox.conf DISPLAY=:sammeldisk-test \
      PATH="$scratch/bin:$PATH" "$1/demo" "$2" </dev/null >"$scratch/out" 2>&1
  }
  run_demo "$1" dos || fail "./demo dos: $(tail -n 5 "$scratch/out")"
  [ "$(sed -n '/^\[autoexec\]$/{n;p;}' "$scratch/dosbox.conf")" = "@echo off" ] ||
    fail "the DOSBox start-up echoes its own commands"
  [ -e "$build/drives-dos/C/START.EXE" ] || fail "the DOS run's C: is not build/drives-dos/C"
  run_demo "$1" start
  status=$?
  [ "$status" -eq 1 ] && grep -q "no start menu on drive C: yet" "$scratch/out" ||
    fail "./demo start after ./demo dos ended with $status: $(cat "$scratch/out")"
  run_demo "$1" reset
  [ ! -e "$build/drives-dos" ] || fail "./demo reset leaves the DOS drives"
fi

# In a terminal smaller than 80 x 25 the size warning waits for Enter before the installer
# draws over it, and is said again after the installer has ended.
if command -v tmux >/dev/null 2>&1; then
  socket="sammeldisk-demo-$$"
  pane() { tmux -L "$socket" capture-pane -p 2>/dev/null; }
  wait_for() {
    tries=0
    until pane | grep -q "$1"; do
      tries=$((tries + 1))
      [ "$tries" -lt 300 ] || return 1
      sleep 0.1
    done
  }
  tmux -L "$socket" -f /dev/null new-session -d -x 70 -y 20 \
    "SAMMELDISK_BUILD_DIR='$build' '$1/demo' 2>'$scratch/warnings'; echo \$? >'$scratch/status'; sleep 60"
  tries=0
  until grep -q "press Enter to go on" "$scratch/warnings" 2>/dev/null || [ "$tries" -ge 600 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  if grep -q "press Enter to go on" "$scratch/warnings" 2>/dev/null; then
    sleep 0.5
    pane | grep -q "Installation" && fail "the installer drew over the size warning before Enter"
    tmux -L "$socket" send-keys Enter
    wait_for "Installation" || fail "the installer did not start after Enter"
    tmux -L "$socket" send-keys Enter
    sleep 0.5
    tmux -L "$socket" send-keys q
    tries=0
    while [ ! -s "$scratch/status" ] && [ "$tries" -lt 100 ]; do tries=$((tries + 1)); sleep 0.1; done
    [ "$(grep -c 'at least 80 x 25 (this one is 70 x 20)' "$scratch/warnings")" = 2 ] ||
      fail "the size warning is not said again after the installer: $(cat "$scratch/warnings")"
  else
    fail "no size warning that waits for Enter: $(cat "$scratch/warnings" 2>/dev/null)"
  fi
  tmux -L "$socket" kill-server 2>/dev/null
fi
finish
