// A file that replaces another is written beside it under a name of its own and put in place
// only when it is complete: a copy or a write that fails leaves the old file as it was, and
// nothing of the new one behind.
#pragma once
#include <stdint.h>

#include "platform/platform.h"
#include "platform/text.h"

struct FileReplacement {
  Text255 final_name;
  // The final name's directory, its first eight characters up to the dot, and ".$$$".
  Text255 partial_name;
  platform::FileHandle handle = 0;
  bool open = false;
};

// Names the partial file for final_name; an 8.3 name in the same directory.
Text255 PartialFileName(TextView final_name);
// Creates the partial file beside final_name. Returns the DOS code of the create.
uint16_t BeginReplacement(FileReplacement& file, TextView final_name);
// Closes the partial file; on failure it is removed. Returns the DOS code of the close.
uint16_t CloseReplacement(FileReplacement& file);
// Puts the closed partial file in place of the final name; on failure it is removed and the
// old file stays. Returns the DOS code.
uint16_t PutReplacementInPlace(FileReplacement& file);
// Closes and removes the partial file, whatever state it is in; the old file stays.
void AbandonReplacement(FileReplacement& file);
