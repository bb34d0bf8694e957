#!/bin/sh
# Uhr: shows the date and the time.
echo
date '+  Heute ist der %d.%m.%Y, es ist %H:%M Uhr.'
echo
printf '  Weiter mit der Eingabetaste... '
read -r answer
