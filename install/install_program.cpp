// The installer's main sequence: greeting, drive probe, catalogue, screens, exit screen.
#include "install/install_program.h"

#include "install/install_state.h"
#include "platform/platform.h"
#include "toolkit/settings.h"
#include "toolkit/toolkit.h"

InstallCatalogue Catalogue;
uint8_t VisibleSlots[kCatalogueSlots + 1];
uint8_t ChosenDrive[kCatalogueSlots + 1];
Text255 AvailableDrives;
Text255 TargetPath;
BlockBuffer SharedBuffer;

Text255 UpperCaseText(TextView text) {
  Text255 out;
  for (uint8_t i = 0; i < text.length; ++i) out.Append(UpCase(text.chars[i]));
  return out;
}

void ProbeDrives() {
  // When DOS cannot name the directory, the root of the current drive serves.
  Text255 start_directory;
  start_directory.Append(static_cast<uint8_t>('A' + platform::DosCurrentDrive()));
  start_directory.Append(':');
  start_directory.Append('\\');
  Text255 directory;
  if (platform::DosCurrentDirectory(0, directory) == 0) start_directory.Append(directory);
  AvailableDrives.Clear();
  for (uint8_t letter = 'C'; letter <= 'F'; ++letter) {
    Text<3> root;
    root.Append(letter);
    root.Append(':');
    root.Append('\\');
    // Select and enter the root; a drive that is missing or not ready is left out silently.
    if (DirectoryStep(root) == 0) AvailableDrives.Append(letter);
  }
  uint16_t result = DirectoryStep(start_directory);
  if (result != 0) RunTimeError(result);
  if (AvailableDrives.Empty()) ReportIoError(254);
}

void ShowExitScreen() {
  WriteMarkup(Cp437("^7~0"));
  ClearScreen();
  WriteMarkup(Cp437("^E~1"));
  DrawBox(1, 1, 80, 3, 0, kFrameDouble);
  WriteCentered(2, ExitNotice(), 80);
  WriteMarkup(Cp437("^7~0"));
  GotoXY(80, 3);
  RestoreCursor();
}

void InstallMain() {
  WriteLineEnd();
  WriteMarkup(Cp437("~0^7Einen kleinen Moment bitte..."));
  AvailableDrives.Clear();
  for (uint8_t i = 1; i <= kCatalogueSlots; ++i) ChosenDrive[i] = 0;
  // The error dialog of the probe restores the cursor, so it needs a shape to restore.
  SaveCursorShape();
  ProbeDrives();
  SetForeground(7);
  SetBackground(0);
  ClearScreen();
  SaveCursorShape();
  SetBackground(1);
  ReadCatalogue();
  BuildVisibleList();
  ShowWelcome();
  ShowProgramList();
  ShowExitScreen();
}
