// Files that DosCreateNew made beside their final name and that are not yet put in place or
// deleted. A signal that ends the program mid-copy removes them, so that no partial file is
// left behind; the file they were to replace was never touched.
#pragma once
#include <sys/stat.h>

namespace host {

// Notes the new file `name` in the open directory; fd is the file's own descriptor.
void NoteUnfinishedFile(int directory, const char* name, int fd);
// The file (as fstatat found it before the rename or the delete) is no longer unfinished.
void ForgetUnfinishedFile(const struct stat& file);
// Removes every noted file that is still the one made. Async-signal-safe.
void RemoveUnfinishedFiles();

}  // namespace host
