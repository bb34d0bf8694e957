#include "platform/host/unfinished_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <string.h>
#include <unistd.h>

namespace host {
namespace {

struct UnfinishedFile {
  // Set last when an entry is filled and first when it is emptied, for the signal handler.
  volatile sig_atomic_t used = 0;
  int directory = -1;
  int file = -1;  // holds the lock once the program's own handle is closed
  dev_t device = 0;
  ino_t inode = 0;
  char name[NAME_MAX + 1] = {};
};

// One replacement is under way at a time; a few more cost nothing.
constexpr int kUnfinishedCount = 4;
UnfinishedFile unfinished[kUnfinishedCount];

// The file put in place last: its directory, name and identity.
struct PlacedFile {
  bool known = false;
  dev_t directory_device = 0;
  ino_t directory_inode = 0;
  dev_t device = 0;
  ino_t inode = 0;
  char name[NAME_MAX + 1] = {};
} placed;

bool Note(int directory, const char* name, const struct stat& file, int fd) {
  if (strlen(name) > NAME_MAX) return false;
  for (UnfinishedFile& entry : unfinished) {
    if (entry.used) continue;
    entry.directory = fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (entry.directory < 0) return false;
    entry.file = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    entry.device = file.st_dev;
    entry.inode = file.st_ino;
    strcpy(entry.name, name);
    entry.used = 1;
    return true;
  }
  return false;
}

}  // namespace

void NoteUnfinishedFile(int directory, const char* name, int fd) {
  flock(fd, LOCK_EX | LOCK_NB);  // a new file: nobody else can hold it yet
  struct stat file;
  if (fstat(fd, &file) == 0) Note(directory, name, file, fd);
}

void NotePlacedFile(int directory, const char* name, const struct stat& file) {
  struct stat here;
  placed.known = strlen(name) <= NAME_MAX && fstat(directory, &here) == 0;
  if (!placed.known) return;
  placed.directory_device = here.st_dev;
  placed.directory_inode = here.st_ino;
  placed.device = file.st_dev;
  placed.inode = file.st_ino;
  strcpy(placed.name, name);
}

void NoteTemporaryFile(int directory, const char* name, const struct stat& file) {
  struct stat here;
  if (!placed.known || fstat(directory, &here) != 0 || here.st_dev != placed.directory_device ||
      here.st_ino != placed.directory_inode || strcmp(name, placed.name) != 0 || file.st_dev != placed.device ||
      file.st_ino != placed.inode)
    return;
  placed.known = false;
  Note(directory, name, file, -1);
}

void ForgetUnfinishedFile(const struct stat& file) {
  if (placed.known && placed.device == file.st_dev && placed.inode == file.st_ino) placed.known = false;
  for (UnfinishedFile& entry : unfinished) {
    if (!entry.used || entry.device != file.st_dev || entry.inode != file.st_ino) continue;
    entry.used = 0;
    close(entry.directory);
    entry.directory = -1;
    if (entry.file >= 0) close(entry.file);
    entry.file = -1;
  }
}

bool IsUnfinishedFile(const struct stat& file) {
  for (const UnfinishedFile& entry : unfinished)
    if (entry.used && entry.device == file.st_dev && entry.inode == file.st_ino) return true;
  return false;
}

bool HeldByAnotherProgram(int directory, const char* name) {
  int fd = openat(directory, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

bool NoLongerOurs(int directory, const char* name, const struct stat& file) {
  struct stat here;
  if (fstat(directory, &here) != 0) return false;
  for (const UnfinishedFile& entry : unfinished) {
    struct stat noted;
    if (!entry.used || strcmp(entry.name, name) != 0 || fstat(entry.directory, &noted) != 0) continue;
    if (noted.st_dev == here.st_dev && noted.st_ino == here.st_ino &&
        (entry.device != file.st_dev || entry.inode != file.st_ino))
      return true;
  }
  return false;
}

void RemoveUnfinishedFiles() {
  for (UnfinishedFile& entry : unfinished) {
    if (!entry.used) continue;
    // Only the file made: whatever has taken its name since is left alone.
    struct stat file;
    if (fstatat(entry.directory, entry.name, &file, AT_SYMLINK_NOFOLLOW) == 0 && file.st_dev == entry.device &&
        file.st_ino == entry.inode)
      unlinkat(entry.directory, entry.name, 0);
  }
}

}  // namespace host
