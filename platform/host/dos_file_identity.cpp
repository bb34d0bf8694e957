// Whether two DOS names lead to one file: decided by the host file, not by the spelling.
#include <sys/stat.h>

#include "platform/host/dos_paths.h"
#include "platform/host/dos_names.h"
#include "platform/platform.h"

namespace host {
namespace {

bool StatExistingFile(TextView name, struct stat& info) {
  if (IsDeviceName(name)) return false;
  DosPath path;
  if (ResolveDosPath(name, path) != 0 || path.name.empty() || !path.Exists()) return false;
  return StatEntry(path, info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace
}  // namespace host

namespace platform {

bool DosSameFile(TextView first, TextView second) {
  struct stat one, other;
  if (!host::StatExistingFile(first, one) || !host::StatExistingFile(second, other)) return false;
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace platform
