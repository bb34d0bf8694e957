// The inside of the host drive layer: the drive table, and DOS paths resolved onto host
// paths that never leave their drive's directory. Shared by the DOS calls of the host
// platforms and by the POSIX child launcher.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace host {

inline constexpr uint8_t kDriveCount = 26;

bool DriveExists(uint8_t drive);  // 0 = A
// The drive's host directory: 0, 15 when there is no such drive, 152 when the directory does
// not exist or cannot be entered. The default drive C is made here when first needed.
uint16_t DriveRoot(uint8_t drive, std::string& root);
uint8_t CurrentDrive();
void SetCurrentDrive(uint8_t drive);
// A drive's current directory below its root, as host names.
std::vector<std::string>& DriveDirectory(uint8_t drive);

struct DosPath {
  uint8_t drive = 0;
  // The host directory that holds the last name, and its names below the drive root.
  std::string directory;
  std::vector<std::string> components;
  // The last name as the program spelled it (UTF-8); empty when the path ends in a directory
  // ("C:\", "SPIELE\", "..").
  std::string name;
  // The host name of the entry that matches name (the exact spelling first, then any case);
  // empty when there is none.
  std::string existing;

  std::string HostPath() const;  // directory/existing, else directory/name, else directory
  bool Exists() const { return !existing.empty(); }
};

// Resolves a DOS path relative to its drive's current directory. Every directory on the way
// must exist (else 3); a symbolic link that leads outside the drive's directory, or that
// leads nowhere, is refused with 5.
uint16_t ResolveDosPath(TextView path, DosPath& out);

// The entry of host_directory whose name matches utf8_name: the exact spelling, else the
// first in sorted order that equals it in any case.
bool FindAnyCase(const std::string& host_directory, const std::string& utf8_name, std::string& found);

// Closes every open DOS handle: a new program run starts with none, as a DOS process does.
void CloseAllHandles();

// $XDG_DATA_HOME, else ~/.local/share; empty when there is no home.
std::string DataHome();

// The DOS code for a host errno.
uint16_t DosErrorFromErrno(int error);

}  // namespace host
