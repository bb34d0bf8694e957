#!/bin/sh
# Gruß: greets the user and tells where it runs, as DOS names the directory: the drive whose
# host folder (the DOSDRIVE_ setting that the menu hands on) holds it, and the path below.
dos_directory() {
  here=$(pwd -P)
  for letter in $(env | sed -n 's/^DOSDRIVE_\([A-Z]\)=..*/\1/p' | sort); do
    root=$(eval "cd \"\$DOSDRIVE_$letter\"" 2>/dev/null && pwd -P) || continue
    case "$here/" in
      "$root"/*)
        below=${here#"$root"}
        printf '%s:%s\n' "$letter" "$(printf '%s' "${below:-/}" | tr '/' '\\')"
        return
        ;;
    esac
  done
  echo "$here"
}
echo
echo "  Hallo! Hier spricht das Grußprogramm der Sammeldisk-Beispielsammlung."
echo "  Ich laufe im Verzeichnis $(dos_directory)"
echo
printf '  Weiter mit der Eingabetaste... '
read -r answer
