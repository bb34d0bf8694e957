// Putting a finished file in place of the one it replaces, in one rename, and the file put in
// place to be deleted again.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/dos_names.h"
#include "platform/host/dos_paths.h"
#include "platform/host/file_faults.h"
#include "platform/host/program_mode.h"
#include "platform/host/unfinished_files.h"
#include "platform/platform.h"

namespace platform {

uint16_t DosReplaceFile(TextView from, TextView to) {
  if (host::IsDeviceName(from) || host::IsDeviceName(to)) return 5;
  host::DosPath source, target;
  if (uint16_t code = host::ResolveDosPath(from, source)) return code;
  if (uint16_t code = host::ResolveDosPath(to, target)) return code;
  if (source.name.empty() || target.name.empty()) return 5;
  if (!source.Exists()) return 2;
  struct stat info;
  if (host::StatEntryItself(source, info) != 0 || !S_ISREG(info.st_mode)) return 5;
  // Our partial file was removed under us, and another program's has the name now.
  if (host::NoLongerOurs(source.Directory(), source.existing.c_str(), info)) return 2;
  bool replacing = target.Exists();
  const std::string& target_name = replacing ? target.existing : target.name;
  struct stat old_info;
  if (replacing) {
    // The mode of the file that a link in its place leads to; the rename replaces the entry.
    host::DosPath followed = host::CopyDosPath(target);
    if (host::StatEntry(followed, old_info) != 0 || S_ISDIR(old_info.st_mode)) return 5;
    // A file that may not be written is not replaced either, as DOS deletes no read-only file.
    if (faccessat(target.Directory(), target.existing.c_str(), W_OK, 0) != 0) return host::DosErrorFromErrno(errno);
    if ((old_info.st_mode & 0222) == 0) return 5;  // read-only even for whoever may write anything
  }
  // The new file takes the old one's mode; a program stays or becomes runnable.
  int fd = host::OpenEntry(source, O_RDONLY);
  if (fd < 0) return host::DosErrorFromErrno(errno);
  if (replacing) fchmod(fd, old_info.st_mode & 07777);
  if (host::IsProgramName(target_name)) host::MakeRunnable(fd);
  close(fd);
  host::BetweenCheckAndUse();
  if (renameat(source.Directory(), source.existing.c_str(), target.Directory(), target_name.c_str()) != 0)
    return errno == EXDEV ? 17 : host::DosErrorFromErrno(errno);
  host::ForgetUnfinishedFile(info);
  host::NotePlacedFile(target.Directory(), target_name.c_str(), info);
  return 0;
}

void DosNoteTemporaryFile(TextView name) {
  if (host::IsDeviceName(name)) return;
  host::DosPath path;
  struct stat info;
  if (host::ResolveDosPath(name, path) != 0 || !path.Exists() || host::StatEntryItself(path, info) != 0 ||
      !S_ISREG(info.st_mode))
    return;
  host::NoteTemporaryFile(path.Directory(), path.existing.c_str(), info);
}

}  // namespace platform
