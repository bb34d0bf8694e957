// Runs the program behind one menu entry through the command interpreter, from the entry's
// directory, and waits for a key afterwards.
#pragma once
#include <stdint.h>

#include "platform/text.h"

// The entry's directory without trailing spaces, then without trailing backslashes; a root
// keeps its backslash, so that the program runs in the root.
Text255 TrimmedDirectory(TextView directory);
// Entry number 1 to 30.
void LaunchEntry(uint8_t entry);
