// Installing the highlighted program: the target path, the drive question, the confirmation.
#include "install/install_state.h"
#include "toolkit/toolkit.h"

// Gives an upper-case path with exactly one backslash at the end and, after a drive, one at the
// root: "c:spiele" becomes "C:SPIELE\" and then "C:\SPIELE\". An empty directory becomes "\".
Text255 NormaliseTargetPath(TextView target_dir) {
  Text255 path = UpperCaseText(target_dir);
  while (path.Last() == '\\') path.Chop();
  path.Append('\\');
  if (path.At(2) == ':' && path.At(3) != '\\') {
    Text255 with_root;
    with_root.Append(path.At(1));
    with_root.Append(':');
    with_root.Append('\\');
    for (uint8_t k = 3; k <= path.length; ++k) with_root.Append(path.At(k));
    path = with_root;
  }
  return path;
}

// Expects a path from NormaliseTargetPath. With drive D, "\SPIELE\" becomes "D:\SPIELE\" and "\"
// becomes "D:\".
Text255 CompleteTargetPath(TextView normalised, uint8_t drive_letter) {
  Text255 path;
  path.Append(normalised);
  // A path with its own drive ignores drive_letter, so InstallByArchive may pass the 0 that stands
  // for no chosen drive.
  if (path.At(2) == ':') return path;
  // A path that starts at the root, or the empty one (just "\"), lies in the root of the
  // chosen drive: the prefix brings the only backslash.
  uint8_t skip = 0;
  while (skip < path.length && path.chars[skip] == '\\') ++skip;
  Text255 completed;
  completed.Append(drive_letter);
  completed.Append(':');
  completed.Append('\\');
  for (uint8_t k = skip; k < path.length; ++k) completed.Append(path.chars[k]);
  return completed;
}

// The slot's own drive wins over the chosen one. It is read from the catalogue text as stored,
// hence the UpCase.
uint8_t SlotDriveLetter(uint8_t index) {
  const Text<25>& target_dir = VisibleEntry(index).TargetDir;
  if (target_dir.At(2) == ':') return UpCase(target_dir.At(1));
  return ChosenDrive[0];
}

// Needs AvailableDrives filled by ProbeDrives: the question has no cancel key and ends only on a
// letter from that list.
uint8_t AskTargetDrive(TextView title, TextView caption) {
  SaveScreen();
  SetForeground(15);
  SetBackground(7);
  uint8_t top = OpenDialog(56, 12, 1, kFrameDouble);
  WriteCentered(top, title, 80);
  SetForeground(0);
  WriteCentered(static_cast<uint8_t>(top + 2), Cp437("Bitte wählen Sie das Ziellaufwerk."), 80);
  WriteCentered(static_cast<uint8_t>(top + 3), caption, 80);
  Text255 choice;
  for (uint8_t k = 1; k <= AvailableDrives.length; ++k) {
    choice.Append(AvailableDrives.At(k));
    choice.Append(':');
    choice.Append(' ');
  }
  SetForeground(15);
  WriteCentered(static_cast<uint8_t>(top + 5), choice, 80);
  SetForeground(0);
  WriteCentered(static_cast<uint8_t>(top + 7), Cp437("Bitte geben Sie jetzt den Laufwerksbuchstaben ein:^F"), 80);
  uint8_t letter = 0;
  for (;;) {
    // The list holds capital letters, so a typed "d" must become "D" to match.
    letter = UpCase(ReadKey());
    bool offered = false;
    for (uint8_t k = 1; k <= AvailableDrives.length; ++k)
      if (AvailableDrives.At(k) == letter) offered = true;
    if (offered) break;
  }
  RestoreScreen();
  return letter;
}

void InstallOneProgram(uint8_t index) {
  // Clears the answer of an earlier installation; it stays 0 when the slot names its own drive,
  // and InstallByCommand then falls back on that.
  ChosenDrive[0] = 0;
  TargetPath = NormaliseTargetPath(VisibleEntry(index).TargetDir);
  if (TargetPath.At(2) != ':') {
    uint8_t letter = AskTargetDrive(Cp437(" Installation "), Cp437("Folgende Laufwerke stehen zur Verfügung:"));
    TargetPath = CompleteTargetPath(TargetPath, letter);
    // InstallByArchive builds the path again from the catalogue, so the letter must be kept here
    // as well as in TargetPath.
    ChosenDrive[0] = letter;
  }
  WriteMarkup(Cp437("~7^F"));
  // Saved once the drive question is gone and restored twice below: first to remove the
  // confirmation, then to clear the boxes of the installation.
  SaveScreen();
  uint8_t top = OpenDialog(40, 11, 1, kFrameDouble);
  WriteCentered(top, Cp437(" Installation ^0"), 80);
  WriteCentered(static_cast<uint8_t>(top + 2), Cp437("Das Programm wird im Verzeichnis"), 80);
  WriteMarkup(Cp437("~1^F"));
  Text255 shown;
  shown.Append(' ');
  shown.Append(TargetPath);
  shown.Append(' ');
  WriteCentered(static_cast<uint8_t>(top + 4), shown, 80);
  WriteMarkup(Cp437("~7^0"));
  WriteCentered(static_cast<uint8_t>(top + 6), Cp437("installiert."), 80);
  WriteCentered(static_cast<uint8_t>(top + 8), Cp437("Installation fortsetzen (J/N) ?"), 80);
  uint8_t answer = 0;
  do {
    answer = UpCase(ReadKey());
  } while (answer != 'J' && answer != 'N');
  RestoreScreen();
  if (answer == 'J') {
    // A kind other than these two installs nothing and shows no closing box.
    int16_t kind = VisibleEntry(index).Kind;
    if (kind == kInstallByArchive) {
      InstallByArchive(index);
      ShowInstallFinished();
    } else if (kind == kInstallByCommand) {
      InstallByCommand(index);
      ShowInstallFinished();
    }
  }
  RestoreScreen();
  WriteMarkup(Cp437("~1^E"));
}
