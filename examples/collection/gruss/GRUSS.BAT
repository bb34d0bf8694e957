#!/bin/sh
# Gruß: greets the user and tells where it runs.
echo
echo "  Hallo! Hier spricht das Grußprogramm der Sammeldisk-Beispielsammlung."
echo "  Ich laufe im Verzeichnis $(pwd)"
echo
printf '  Weiter mit der Eingabetaste... '
read -r answer
