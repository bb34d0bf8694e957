// Files that DosCreateNew made beside their final name and that are not yet put in place or
// deleted. A signal that ends the program mid-copy removes them, so that no partial file is
// left behind; the file they were to replace was never touched. Each is locked (flock) until
// then, so that another program of ours sees it is in use and does not take it for one left
// behind by a run that was killed.
#pragma once
#include <sys/stat.h>

namespace host {

// Notes the new file `name` in the open directory and locks it; fd is the file's own
// descriptor, and the lock stays after it is closed.
void NoteUnfinishedFile(int directory, const char* name, int fd);
// Whether the file is one of ours that is noted.
bool IsUnfinishedFile(const struct stat& file);
// Whether the regular file, not one of ours, is held by another program as its unfinished file.
bool HeldByAnotherProgram(int directory, const char* name);
// Whether the name in the directory was noted for a file of ours and now leads to another one:
// ours was removed, and whatever has the name since is not ours to put in place.
bool NoLongerOurs(int directory, const char* name, const struct stat& file);
// The file (as fstatat found it before the rename or the delete) is no longer unfinished.
void ForgetUnfinishedFile(const struct stat& file);
// The file (as fstatat found it before the rename) is put in place under `name` in the
// directory; it is the one NoteTemporaryFile may take, until the next is put in place.
void NotePlacedFile(int directory, const char* name, const struct stat& file);
// Notes the file put in place last, when the name in the directory still leads to it, as one
// to remove on a signal until it is deleted.
void NoteTemporaryFile(int directory, const char* name, const struct stat& file);
// Removes every noted file that is still the one made. Async-signal-safe.
void RemoveUnfinishedFiles();

}  // namespace host
