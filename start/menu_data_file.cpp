#include "start/menu_data_file.h"

#include "toolkit/toolkit.h"

namespace {

bool HoldsDot(TextView name) {
  for (uint8_t i = 0; i < name.length; ++i)
    if (name.chars[i] == '.') return true;
  return false;
}

[[noreturn]] void DataFileMissing() {
  SetForeground(7);
  SetBackground(0);
  ClearScreen();
  WriteLineEnd();
  WritePlain(Cp437("Couldn't find DataFile: "));
  WriteShown(DataFileName);
  WriteLineEnd();
  ChangeDriveAndDirectory(SavedDirectory);
  RestoreCursor();
  platform::Exit(1);
}

}  // namespace

void ReadMenuDataFile() {
  platform::DosArgument(1, DataFileName);
  if (!HoldsDot(DataFileName)) DataFileName.Append(Cp437(".DAT"));
  platform::FileHandle handle = -1;
  if (platform::DosOpen(DataFileName, platform::AccessMode::kRead, handle) != 0) DataFileMissing();
  LineReader reader;
  StartLineReader(reader, handle);
  ReadMenuLines(reader, MenuTitle, MenuEntries);
  if (reader.error != 0) RunTimeError(reader.error);
  uint16_t code = platform::DosClose(handle);
  if (code != 0) RunTimeError(code);
}

uint16_t LoadMenuData(TextView file_name, MenuData& menu) {
  ClearMenuData(menu);
  platform::FileHandle handle = -1;
  uint16_t code = platform::DosOpen(file_name, platform::AccessMode::kRead, handle);
  if (code != 0) return code;
  LineReader reader;
  StartLineReader(reader, handle);
  menu.groups_read = ReadMenuLines(reader, menu.title, menu.entries);
  uint16_t close_code = platform::DosClose(handle);
  if (reader.error != 0) return reader.error;
  return close_code;
}
