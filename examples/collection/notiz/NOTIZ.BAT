#!/bin/sh
# Notizblock: adds one line to NOTIZEN.TXT beside the program, or lists them all (LISTE).
cd "$(dirname "$0")" || exit 1
echo
if [ "${1:-}" = LISTE ]; then
  echo "  Ihre Notizen:"
  if [ -s NOTIZEN.TXT ]; then sed 's/^/    /' NOTIZEN.TXT; else echo "    (noch keine)"; fi
else
  printf '  Neue Notiz (Eingabetaste beendet): '
  read -r line
  [ -n "$line" ] && printf '%s\n' "$line" >> NOTIZEN.TXT
fi
