// The current drive and directory, and one step of changing them.
#include "platform/platform.h"
#include "toolkit/toolkit.h"

void CurrentDriveAndDirectory(Text255& out) {
  uint8_t drive = platform::DosCurrentDrive();
  Text255 directory;
  uint16_t code = platform::DosCurrentDirectory(0, directory);
  if (code != 0) RunTimeError(code);
  out.Clear();
  out.Append(static_cast<uint8_t>('A' + drive));
  out.Append(':');
  out.Append('\\');
  out.Append(directory);
}

uint16_t DirectoryStep(TextView path) {
  constexpr uint16_t kInvalidDrive = 15;
  if (path.length == 0) return 0;
  if (path.length >= 2 && path.chars[1] == ':') {
    uint8_t drive = static_cast<uint8_t>(UpCase(path.chars[0]) - 'A');
    platform::DosSelectDrive(drive);
    // DOS reports no failure of the selection itself: only the drive now current tells.
    if (platform::DosCurrentDrive() != drive) return kInvalidDrive;
    if (path.length == 2) return 0;
  }
  return platform::DosChangeDirectory(path);
}

void DirectoryStepOrFail(TextView path) {
  uint16_t code = DirectoryStep(path);
  if (code != 0) RunTimeError(code);
}

void ChangeDriveAndDirectory(TextView path) {
  TextView drive{path.chars, path.length < 2 ? path.length : static_cast<uint8_t>(2)};
  DirectoryStepOrFail(drive);
  DirectoryStepOrFail(path);
}

namespace {

// "\\" or "X:\\".
bool IsRoot(const Text255& path) { return path.length == 1 || (path.length == 3 && path.At(2) == ':'); }

}  // namespace

Text255 WithoutTrailingBackslashes(TextView path) {
  Text255 trimmed;
  trimmed.Assign(path);
  while (trimmed.Last() == '\\' && !IsRoot(trimmed)) trimmed.Chop();
  return trimmed;
}
