#!/bin/sh
# Shows the read-me that came with the greeting program.
cd "$(dirname "$0")" || exit 1
echo
cat LIESMICH.TXT
