/*
 * Hands a directory step's non-zero code to RunTimeError, for the drive and then the path.
 */
#include "start/drive_and_directory.h"

#include "toolkit/toolkit.h"

void DirectoryStepOrFail(TextView path) {
  uint16_t code = DirectoryStep(path);
  if (code != 0) RunTimeError(code);
}

void ChangeDriveAndDirectory(TextView path) {
  // Never longer than path itself.
  TextView drive{path.chars, path.length < 2 ? path.length : static_cast<uint8_t>(2)};
  DirectoryStepOrFail(drive);
  DirectoryStepOrFail(path);
}
