#!/bin/sh
# Install command of the Notizblock, run from the medium as NOTIZSET D:\SAMMEL\NOTIZ: copies
# the program to that DOS directory, found on the host through the drive mapping.
target=${1:-}
drive=$(printf '%s' "$target" | cut -c1 | tr 'a-z' 'A-Z')
path=$(printf '%s' "$target" | cut -c3- | tr '\\' '/')
case "$drive" in [A-Z]) ;; *) echo "Aufruf: NOTIZSET Laufwerk:\\Verzeichnis"; exit 1 ;; esac
case "/$path/" in */../*) echo "Das Verzeichnis $target liegt außerhalb des Laufwerks."; exit 1 ;; esac
eval "root=\${DOSDRIVE_$drive-}"
if [ "$drive" = C ] && [ -z "${DOSDRIVE_C+set}" ]; then
  root=${XDG_DATA_HOME:-$HOME/.local/share}/sammeldisk/C
fi
if [ -z "$root" ]; then echo "Laufwerk $drive: gibt es nicht."; exit 1; fi
here=$(dirname "$0")
mkdir -p "$root/$path" && cp "$here/NOTIZ/NOTIZ.BAT" "$root/$path/" &&
  echo "Notizblock nach $target kopiert."
