#!/bin/sh
# The Debian package as a user gets it: built with cpack from the build directory, unpacked
# with dpkg -x into a scratch root, its programs run from there.
#   check_package.sh BUILD_DIRECTORY VERSION
set -u
build=$1
version=$2
. "$(dirname "$0")/../support/checks.sh"

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
package=$(ls "$scratch"/out/sammeldisk_"$version"_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || { ls -R "$scratch/out" >&2; echo "FAIL: no sammeldisk_${version}_*.deb" >&2; exit 1; }
root=$scratch/root
dpkg -x "$package" "$root" || { echo "FAIL: dpkg -x" >&2; exit 1; }

# Depends comes from the programs' libraries: the C library, and libinih for the catalogue.
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libstdc++6 libinih1; do
  echo "$depends" | grep -q "\(^\|, \)$library (>= " || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "Version is not $version"

for name in sammeldisk-install sammeldisk-start sammeldisk-catalog sammeldisk-pack sammeldisk-dostext sammeldisk-medium; do
  program=$root/usr/bin/$name
  [ -x "$program" ] || { fail "usr/bin/$name is missing"; continue; }
  file "$program" | grep -q ', stripped' || fail "$name is not stripped: $(file "$program")"
  answer=$(cd "$scratch" && "$program" --version)
  [ "$answer" = "$name (Sammeldisk) $version
License: MIT" ] || fail "$name --version answers '$answer'"
  (cd "$scratch" && "$program" --help) | head -n 1 | grep -q "^Usage: $name" || fail "$name --help"
  page=$root/usr/share/man/man1/$name.1.gz
  gzip -t "$page" 2>/dev/null || fail "$name.1.gz is missing or not gzip"
  gzip -dc "$page" 2>/dev/null | grep -q '^\.TH' || fail "$name.1.gz is not a manual page"
done

medium=$root/usr/share/sammeldisk/medium
for file in install.dat info.txt smenue.exe GRUSS.EXE; do
  [ -f "$medium/$file" ] || fail "the sample medium lacks $file"
done
# The DOS medium and its diskette where the build has the DOS programs.
if [ -d "$build/medium-dos" ]; then
  for file in medium-dos/INSTALL.EXE medium-dos/SMENUE.EXE medium-dos/INSTALL.DAT sammeldisk.img; do
    [ -f "$root/usr/share/sammeldisk/$file" ] || fail "the package lacks usr/share/sammeldisk/$file"
  done
fi
cmp -s "$medium/smenue.exe" "$root/usr/bin/sammeldisk-start" || fail "smenue.exe is not the packaged start menu"
grep -q '^License: Expat' "$root/usr/share/doc/sammeldisk/copyright" 2>/dev/null ||
  fail "usr/share/doc/sammeldisk/copyright is missing or names no licence"
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
finish
