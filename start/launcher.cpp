/*
 * Saves the current directory, changes to the entry's own, runs its command and changes back
 * before prompting for a key.
 */
#include "start/launcher.h"

#include "start/start_state.h"
#include "toolkit/toolkit.h"

namespace {

// "STARTE: " and a caption of this length end in column 79, so the header stays one line.
constexpr uint8_t kHeaderCaptionLength = 71;

}  // namespace

Text255 TrimmedDirectory(TextView directory) {
  Text255 trimmed;
  trimmed.Assign(directory);
  while (trimmed.Last() == ' ') trimmed.Chop();
  return WithoutTrailingBackslashes(trimmed);
}

void LaunchEntry(uint8_t entry) {
  if (entry < 1 || entry > kMenuEntrySlots) return;
  const MenuEntry& chosen = MenuEntries[entry];

  Text255 launch_directory;
  CurrentDriveAndDirectory(launch_directory);

  Text<kHeaderCaptionLength> caption;
  AssignShown(caption, chosen.Caption);
  DrawChildHeader(Cp437("STARTE: "), caption);
  WriteLineEnd();
  WriteLineEnd();

  ChangeDriveAndDirectory(TrimmedDirectory(chosen.Directory));

  RunThroughInterpreter(chosen.Command);

  ChangeDriveAndDirectory(launch_directory);

  SetForeground(15);
  SetBackground(1);
  GotoXY(1, 25);
  WritePlain(RepeatChar(79, ' '));
  // The 79 blanks moved the cursor on, so it returns to column 1 for the prompt.
  GotoXY(1, 25);
  WritePlain(Cp437("Bitte eine Taste zum Fortsetzen drücken..."));
  WaitForKeyPress();
}
