// The inside of the host drive layer: the drive table, and DOS paths resolved onto host
// paths that never leave their drive's directory. Shared by the DOS calls of the host
// platforms and by the POSIX child launcher.
#pragma once
#include <stdint.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/host/unique_fd.h"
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

// A DOS path resolved to open handles: every directory on the way is held open from the
// drive's root down, each one reached from the one before without following a link, so that
// what was checked is what is used. Links that stay inside the drive are followed by the
// layer itself; one that leads outside, or nowhere, is refused.
struct DosPath {
  uint8_t drive = 0;
  // The names below the drive root as the program reached them (its DOS current directory
  // when it changes there): the host names, links not followed.
  std::vector<std::string> components;
  // The last name as the program spelled it (UTF-8); empty when the path ends in a directory
  // ("C:\", "SPIELE\", "..").
  std::string name;
  // The host name of the entry that matches name in Directory() (the exact spelling first,
  // then any case); empty when there is none. After StatEntry or OpenEntry: the entry that a
  // link there leads to.
  std::string existing;

  bool Exists() const { return !existing.empty(); }
  // The open directory that holds the last name.
  int Directory() const { return steps.back().fd.Get(); }
  // The entry's host path. Only for starting a program, which the host takes by path; every
  // other use goes through the open handles.
  std::string ProgramPath() const;

  struct Step {
    UniqueFd fd;
    std::string name;  // the host name in the step before
  };
  std::vector<Step> steps;  // steps[0] is the drive's root
  std::string real_root;    // the root as the host spells it, for links with absolute targets
  std::string named_root;   // the root as DOSDRIVE_x names it
};

// Resolves a DOS path relative to its drive's current directory. Each name is the one DOS
// keeps (cut to 8.3); a name DOS refuses, or a device name on the way, is 3. Every directory
// on the way must exist (else 3); a symbolic link that leads outside the drive's directory, or
// that leads nowhere, is refused with 5. A device as the last name is the caller's to decide.
uint16_t ResolveDosPath(TextView path, DosPath& out);
// The same resolution again, with handles of its own, so that a check may follow links
// without moving the path that the caller keeps.
DosPath CopyDosPath(const DosPath& path);

// The status of the entry itself, a link as a link: 0, or -1 with errno set.
int StatEntryItself(const DosPath& path, struct stat& info);
// The status of the entry, links followed: the path moves on to the entry that its links lead
// to. 0, or the DOS code: 2 when there is no entry, 5 when a link leads outside the drive or
// nowhere.
uint16_t StatEntry(DosPath& path, struct stat& info);
// Opens the entry (links followed inside the drive) with flags; a link swapped in between is
// followed and checked again. The descriptor, or -1 with errno set.
int OpenEntry(DosPath& path, int flags);
// The directory that the path names, held open: the one that holds the last name, or the
// last name itself when it is a directory. 0, or 3 when it is none.
uint16_t OpenNamedDirectory(DosPath& path, UniqueFd& directory);

// The entry of a directory whose name matches utf8_name: the exact spelling, else the first
// in sorted order that equals it in any case.
bool FindAnyCaseAt(int directory, const std::string& utf8_name, std::string& found);
bool FindAnyCase(const std::string& host_directory, const std::string& utf8_name, std::string& found);

// Closes every open DOS handle: a new program run starts with none, as a DOS process does.
void CloseAllHandles();

// $XDG_DATA_HOME, else ~/.local/share; empty when there is no home.
std::string DataHome();

// The DOS code for a host errno.
uint16_t DosErrorFromErrno(int error);

}  // namespace host
