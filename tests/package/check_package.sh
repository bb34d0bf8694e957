#!/bin/sh
# The Debian package as a user gets it: built with cpack from the build directory, held to
# lintian, unpacked with dpkg -x into a scratch root, its programs run from there.
#   check_package.sh BUILD_DIRECTORY VERSION
set -u
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/checks.sh"

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
package=$(ls "$scratch"/out/sammeldisk_"$version"_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || { ls -R "$scratch/out" >&2; echo "FAIL: no sammeldisk_${version}_*.deb" >&2; exit 1; }
root=$scratch/root
dpkg -x "$package" "$root" || { echo "FAIL: dpkg -x" >&2; exit 1; }

# No tag at all, of any level (pedantic and info included): the ones that are no fault of the
# package are overridden in the package, each with its reason, and lintian shows them no more.
lintian --pedantic --display-info --fail-on none "$package" >"$scratch/lintian.log" 2>&1 ||
  fail "lintian could not check the package: $(cat "$scratch/lintian.log")"
tags=$(grep -E '^[EWIPX]: ' "$scratch/lintian.log")
[ -z "$tags" ] || fail "lintian --pedantic (a tag that is no fault of the package is overridden, with its reason, in packaging/lintian-overrides):
$tags"
[ -f "$root/usr/share/lintian/overrides/sammeldisk" ] || fail "the package lacks its lintian overrides"
# What the host programs hand on: diskette images to mtools, a collection's DOS programs to DOSBox.
recommends=$(dpkg-deb -f "$package" Recommends)
for needed in mtools dosbox; do
  echo ", $recommends," | grep -q ", $needed," || fail "Recommends ($recommends) lacks $needed"
done

# Every ELF program of the package hardened: the programs, the sample medium's start menu and
# the unpacking programs at the front of its archives.
find "$root" -type f -exec "$here/check_hardening.sh" {} + || fail "programs of the package are not hardened"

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

# The host medium holds host programs, so it is under /usr/lib (lintian finds any ELF file under
# /usr/share); the DOS files, the same on every machine, are under /usr/share.
medium=$root/usr/lib/sammeldisk/medium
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
# A native package's changelog, whose newest entry is the package's version.
changelog=$root/usr/share/doc/sammeldisk/changelog.gz
gzip -dc "$changelog" >"$scratch/changelog" 2>/dev/null || fail "usr/share/doc/sammeldisk/changelog.gz is missing or not gzip"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version 2>/dev/null)" = "$version" ] ||
  fail "the changelog's newest entry is not version $version"
echo "$(dpkg-deb -f "$package" Maintainer)" | grep -q '<[^@ ]*@[^@ ]*>$' || fail "Maintainer has no e-mail address"
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
finish
