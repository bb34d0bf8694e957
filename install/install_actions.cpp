// Putting a program onto the disk: the progress boxes, directories, the copy, and the two
// kinds of installation.
#include "install/file_replacement.h"
#include "install/install_state.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

void ShowBox(TextView title, TextView text) {
  SetForeground(15);
  SetBackground(7);
  uint8_t top = OpenDialog(40, 5, 1, kFrameDouble);
  WriteCentered(top, title, 80);
  SetForeground(0);
  WriteCentered(static_cast<uint8_t>(top + 2), text, 80);
  SetForeground(15);
}

constexpr auto kNotUnpacked1 = Cp437(" Beim Entpacken des Programms ist ein ");
constexpr auto kNotUnpacked2 = Cp437(" Fehler aufgetreten. Das Programm wurde ");
constexpr auto kNotUnpacked3 = Cp437(" nicht installiert. ");
constexpr TextView kNotUnpacked[3] = {kNotUnpacked1, kNotUnpacked2, kNotUnpacked3};

// DOS could not start the archive: less memory free than its header asks for.
constexpr uint16_t kNotEnoughMemory = 8;
constexpr auto kNoMemory1 = Cp437(" Zum Entpacken des Programms ist nicht genug ");
constexpr auto kNoMemory2 = Cp437(" Arbeitsspeicher frei. Das Programm wurde ");
constexpr TextView kNoMemory[3] = {kNoMemory1, kNoMemory2, kNotUnpacked3};

// The copy under way: its source, and the new target beside the old one.
platform::FileHandle copy_source = 0;
FileReplacement copy_target;

void AbandonCopy() {
  platform::DosClose(copy_source);
  AbandonReplacement(copy_target);
}

// A failed step of the copy goes to the dialog; the old target stays as it was.
void CheckCopyStep(uint16_t code) {
  if (code == 0) return;
  AbandonCopy();
  ReportIoError(static_cast<int16_t>(code));
}

uint32_t CopySizeOrFail(platform::FileHandle handle) {
  uint32_t size = 0;
  uint16_t result = platform::DosFileSize(handle, size);
  if (result != 0) {
    AbandonCopy();
    RunTimeError(result);
  }
  return size;
}

}  // namespace

void ShowProgress(TextView text) { ShowBox(Cp437(" Installation läuft "), text); }

void ShowInstallFinished() {
  ShowBox(Cp437(" Installation beendet "), Cp437("Bitte eine Taste drücken"));
  WaitForKeyPress();
}

void MakeDirectoryPath(TextView path) {
  Text255 saved;
  CurrentDriveAndDirectory(saved);
  Text<3> root;
  for (uint8_t k = 0; k < 2 && k < path.length; ++k) root.Append(path.chars[k]);
  root.Append('\\');
  ChangeDriveAndDirectory(root);
  Text255 partial;
  for (uint16_t k = 4; k <= path.length; ++k) {
    partial.Append(path.chars[k - 1]);
    if (k + 1 <= path.length && path.chars[k] == '\\') {
      // A level that exists already (or cannot be made) is passed over; the copy that
      // follows reports a path that is really missing.
      if (platform::DosMakeDirectory(partial) != 0) platform::SpeakerOff();
    }
  }
  ChangeDriveAndDirectory(saved);
}

void CopyFile(TextView source, TextView target) {
  if (platform::DosFindFile(source) != 0) return;
  // A file copied onto itself is there already; replacing it would only put it at risk.
  if (platform::DosSameFile(source, target)) return;
  // The source is only read, so a medium that may not be written serves as well.
  ReportIoError(static_cast<int16_t>(platform::DosOpen(source, platform::AccessMode::kRead, copy_source)));
  CheckCopyStep(BeginReplacement(copy_target, target));
  uint32_t source_size = CopySizeOrFail(copy_source);
  for (;;) {
    uint16_t read = 0;
    CheckCopyStep(platform::DosRead(copy_source, SharedBuffer.copy_block, kCopyBlockBytes, read));
    uint16_t written = 0;
    CheckCopyStep(platform::DosWrite(copy_target.handle, SharedBuffer.copy_block, read, written));
    if (written < read) CheckCopyStep(101);
    if (CopySizeOrFail(copy_target.handle) == source_size) break;
    // A source that ends early (it shrank under us) must not keep the copy spinning.
    if (read == 0) break;
  }
  uint16_t result = platform::DosClose(copy_source);
  if (result != 0) {
    AbandonReplacement(copy_target);
    RunTimeError(result);
  }
  result = CloseReplacement(copy_target);
  if (result != 0) RunTimeError(result);
  ReportIoError(static_cast<int16_t>(PutReplacementInPlace(copy_target)));
}

uint8_t LastComponentStart(TextView name) {
  uint8_t start = 0;
  for (uint8_t k = 0; k < name.length; ++k) {
    uint8_t ch = name.chars[k];
    if (ch == '\\' || ch == '/' || ch == ':') start = static_cast<uint8_t>(k + 1);
  }
  return start;
}

Text<25> ArchiveName(TextView archive_file) {
  uint8_t start = LastComponentStart(archive_file);
  Text<25> name;
  for (uint8_t k = start; k < archive_file.length; ++k) name.Append(archive_file.chars[k]);
  return name;
}

void InstallByArchive(uint8_t index) {
  const CatalogueEntry& slot = VisibleEntry(index);
  ShowProgress(Cp437("erstelle Unterverzeichnisse"));
  TargetPath = CompleteTargetPath(NormaliseTargetPath(slot.TargetDir), ChosenDrive[0]);
  MakeDirectoryPath(TargetPath);
  Text<25> archive = ArchiveName(slot.ArchiveFile);
  ShowProgress(Cp437("kopiere Datei(en)"));
  // A target directory that is the medium's own, however it is spelled, would have the copy
  // replace, and then the delete remove, the archive on the medium itself: there it is run
  // where it lies and kept.
  Text255 archive_copy = TargetPath;
  archive_copy.Append(archive);
  bool archive_on_medium = platform::DosSameFile(archive, archive_copy);
  if (!archive_on_medium) {
    CopyFile(archive, archive_copy);
    // The copy is there only while it runs: an end by a signal takes it too.
    platform::DosNoteTemporaryFile(archive_copy);
  }

  Text255 target_directory = WithoutTrailingBackslashes(TargetPath);
  Text255 saved;
  CurrentDriveAndDirectory(saved);
  ChangeDriveAndDirectory(target_directory);

  DrawChildHeader(Cp437(" Entpacke: "), slot.Description);
  WriteLineEnd();
  SetForeground(7);
  SetBackground(0);
  bool unpacked = RunChildProgram(archive, TextView{nullptr, 0});
  RestoreScreen();
  if (!archive_on_medium) {
    uint16_t deleted = platform::DosDelete(archive);
    if (deleted != 0) RunTimeError(deleted);
  }
  ChangeDriveAndDirectory(saved);
  // Only an archive that ended well counts as installed, for the start menu too.
  if (unpacked) {
    ChosenDrive[index] = SlotDriveLetter(index);
  } else {
    bool memory_short = ChildStartError() == kNotEnoughMemory;
    ShowNotice(Cp437(" Installation fehlgeschlagen "), memory_short ? kNoMemory : kNotUnpacked);
    SetForeground(7);
    SetBackground(0);
  }
}

void InstallByCommand(uint8_t index) {
  const CatalogueEntry& slot = VisibleEntry(index);
  Text255 saved;
  CurrentDriveAndDirectory(saved);
  TargetPath.Assign(slot.InstallCommand);
  // Without a chosen drive (the slot names its own), "?:" stands for the slot's drive.
  uint8_t drive = ChosenDrive[0] != 0 ? ChosenDrive[0] : SlotDriveLetter(index);
  // The program is where its command put it: on the drive that "?:" became.
  uint8_t installed_on = SlotDriveLetter(index);
  for (uint8_t k = 0; k + 1 < TargetPath.length; ++k) {
    if (TargetPath.chars[k] == '?' && TargetPath.chars[k + 1] == ':') {
      if (drive != 0) {
        TargetPath.chars[k] = drive;
        installed_on = drive;
      }
      break;
    }
  }
  RunThroughInterpreter(TargetPath);
  RestoreScreen();
  ChangeDriveAndDirectory(saved);
  ChosenDrive[index] = installed_on;
}
