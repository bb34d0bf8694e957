// A file that replaces another is written beside it under a name of its own and put in place
// only when it is complete: a copy or a write that fails leaves the old file as it was, and
// nothing of the new one behind. The partial file is always one that did not exist before; a
// file found at a partial name was left by a run that was killed, and is removed first.
#pragma once
#include <stdint.h>

#include "platform/platform.h"
#include "platform/text.h"

struct FileReplacement {
  Text255 final_name;
  Text255 partial_name;
  platform::FileHandle handle = 0;
  bool open = false;
  // The partial file is ours: made by BeginReplacement and not yet put in place or removed.
  bool created = false;
};

// How many partial names are tried before the replacement gives up.
inline constexpr uint8_t kPartialNameTries = 10;

// The partial name of try 0 to kPartialNameTries - 1 for final_name: an 8.3 name in the same
// directory, the final name's first eight characters up to the dot with ".$$$", then ".$$0",
// ".$$1" and so on; never the final name's own extension.
Text255 PartialFileName(TextView final_name, uint8_t attempt);
// Creates the partial file beside final_name under the first of its partial names that is free
// or holds a file that can be removed (a directory, a read-only file or one that another
// program is writing keeps its name). Returns the DOS code of the last create: 80 when every
// partial name is kept by such a file.
uint16_t BeginReplacement(FileReplacement& file, TextView final_name);
// Closes the partial file; on failure it is removed. Returns the DOS code of the close.
uint16_t CloseReplacement(FileReplacement& file);
// Puts the closed partial file in place of the final name; on failure it is removed and the
// old file stays. Returns the DOS code.
uint16_t PutReplacementInPlace(FileReplacement& file);
// Closes and removes the partial file, whatever state it is in; the old file stays.
void AbandonReplacement(FileReplacement& file);
