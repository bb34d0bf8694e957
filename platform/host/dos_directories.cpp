// The DOS drive and directory calls over the host drive table.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/host/cp437_names.h"
#include "platform/host/dos_names.h"
#include "platform/host/dos_paths.h"
#include "platform/host/file_faults.h"
#include "platform/platform.h"

namespace platform {

uint8_t DosCurrentDrive() { return host::CurrentDrive(); }

void DosSelectDrive(uint8_t drive) { host::SetCurrentDrive(drive); }

uint16_t DosCurrentDirectory(uint8_t drive, Text255& path) {
  path.Clear();
  uint8_t which = drive == 0 ? host::CurrentDrive() : static_cast<uint8_t>(drive - 1);
  if (!host::DriveExists(which)) return 15;
  std::string joined;
  for (const auto& name : host::DriveDirectory(which)) {
    if (!joined.empty()) joined += '\\';
    joined += name;
  }
  host::Utf8ToText(joined, path);
  return 0;
}

uint16_t DosChangeDirectory(TextView path) {
  if (path.length == 0) return 3;
  if (host::IsDeviceName(path)) return 3;
  host::DosPath target;
  if (uint16_t code = host::ResolveDosPath(path, target)) return code;
  std::vector<std::string> components = target.components;
  if (!target.name.empty()) {
    std::string found = target.existing;
    struct stat info;
    if (!target.Exists() || host::StatEntry(target, info) != 0 || !S_ISDIR(info.st_mode)) return 3;
    components.push_back(found);
  }
  // Only the names are kept: every later use walks them again from the drive's root.
  host::BetweenCheckAndUse();
  host::DriveDirectory(target.drive) = components;
  return 0;
}

uint16_t DosMakeDirectory(TextView path) {
  if (host::IsDeviceName(path)) return 5;  // never a directory
  host::DosPath target;
  if (uint16_t code = host::ResolveDosPath(path, target)) return code;
  if (target.name.empty() || target.Exists()) return 5;
  host::BetweenCheckAndUse();
  if (mkdirat(target.Directory(), target.name.c_str(), 0777) != 0)
    return errno == ENOSPC ? 5 : host::DosErrorFromErrno(errno);
  return 0;
}

}  // namespace platform
