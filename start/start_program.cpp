#include "start/start_program.h"

#include "platform/platform.h"
#include "start/menu_data_file.h"
#include "start/menu_screen.h"
#include "start/start_state.h"
#include "toolkit/toolkit.h"

namespace {

// LPT1 in raw mode, so that DOS passes the printed bytes on untranslated.
void OpenPrinterChannel() {
  uint16_t code = platform::DosOpen(Cp437("LPT1"), platform::AccessMode::kWrite, PrinterChannel);
  if (code != 0) RunTimeError(code);
  uint16_t info = 0;
  code = platform::DosDeviceInfo(PrinterChannel, info);
  if (code != 0) RunTimeError(code);
  info = static_cast<uint16_t>((info | 0x20) & 0x00FF);
  code = platform::DosSetDeviceInfo(PrinterChannel, info);
  if (code != 0) RunTimeError(code);
}

}  // namespace

void StartMain() {
  OpenPrinterChannel();
  CurrentDriveAndDirectory(SavedDirectory);
  DirectoryStepOrFail(Cp437("C:"));
  DirectoryStepOrFail(Cp437("C:\\"));
  WriteLineEnd();

  Text255 argument;
  platform::DosArgument(1, argument);
  if (argument.Empty()) {
    WritePlain(Cp437("Syntax: START.EXE datafile"));
    WriteLineEnd();
    ChangeDriveAndDirectory(SavedDirectory);
    platform::Exit(1);
  }

  // The list ends at the first empty caption; the other fields go too, so nothing of an
  // earlier menu can be started.
  for (MenuEntry& entry : MenuEntries) {
    entry.Caption.Clear();
    entry.Command.Clear();
    entry.Directory.Clear();
  }
  SetForeground(7);
  SetBackground(0);
  ClearScreen();
  SaveCursorShape();
  SetBackground(1);
  ReadMenuDataFile();
  RunMenu();

  ChangeDriveAndDirectory(SavedDirectory);
  ClearScreen();
  RestoreCursor();
}
