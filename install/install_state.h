// The installer's state for the whole run, and the operations its parts share.
#pragma once
#include <stdint.h>

#include "install/catalogue.h"
#include "platform/text.h"

// ---- State -----------------------------------------------------------------------------------
// The catalogue exactly as read from install.dat.
extern InstallCatalogue Catalogue;
// The offered programs, compacted: VisibleSlots[i] is the Catalogue slot at visible index i;
// 0, the slot that stays empty, past the last offered program.
extern uint8_t VisibleSlots[kCatalogueSlots + 1];
// Element 0: the drive picked for the installation under way; element i: the drive that
// visible index i was installed on in this run. 0 means empty.
extern uint8_t ChosenDrive[kCatalogueSlots + 1];
// The drive letters among C to F that could be entered at start-up.
extern Text255 AvailableDrives;
// The normalised target directory of the program being installed (or the command text).
extern Text255 TargetPath;
// The installer's one large buffer, shared because its uses never overlap: install.dat while
// it is read at start-up, then the blocks of each copy.
inline constexpr uint16_t kCopyBlockBytes = 10000;
union BlockBuffer {
  uint8_t catalogue_record[kCatalogueRecordBytes];
  uint8_t copy_block[kCopyBlockBytes];
};
extern BlockBuffer SharedBuffer;

// ---- Start-up and shutdown -------------------------------------------------------------------
void ProbeDrives();
void ShowExitScreen();
Text255 UpperCaseText(TextView text);

// ---- Catalogue -------------------------------------------------------------------------------
void ReadCatalogue();
void BuildVisibleList();
// The catalogue entry at a visible index; an empty one past the last offered program.
const CatalogueEntry& VisibleEntry(uint8_t index);

// ---- Failures --------------------------------------------------------------------------------
// Returns for 0; otherwise explains the code in a dialog and ends the program with it.
void ReportIoError(int16_t code);
// The dialog's message for a code; empty for a code outside the table.
TextView IoErrorMessage(int16_t code);
// Three short beeps and a red box with a title and three lines over the screen, until a key;
// then the screen is back and the colours are yellow on blue.
void ShowNotice(TextView title, const TextView (&lines)[3]);

// ---- Screens ---------------------------------------------------------------------------------
void ShowWelcome();
void ShowIntroduction();
void ShowProgramList();

// ---- Installing ------------------------------------------------------------------------------
void InstallOneProgram(uint8_t index);
Text255 NormaliseTargetPath(TextView target_dir);
// Puts the drive in front of a normalised path that names none.
Text255 CompleteTargetPath(TextView normalised, uint8_t drive_letter);
uint8_t AskTargetDrive(TextView title, TextView caption);
// The drive of slot index's target path: the one its TargetDir names, else ChosenDrive[0].
uint8_t SlotDriveLetter(uint8_t index);
// Where the last component of a file name begins: 0-based, after the last backslash, slash
// or colon.
uint8_t LastComponentStart(TextView name);
// The last component of an archive's name.
Text<25> ArchiveName(TextView archive_file);

void ShowProgress(TextView text);
void ShowInstallFinished();
void MakeDirectoryPath(TextView path);
void CopyFile(TextView source, TextView target);
void InstallByArchive(uint8_t index);
void InstallByCommand(uint8_t index);
void InstallAllPrograms();

// ---- Start menu ------------------------------------------------------------------------------
uint8_t AskStartMenu();
void BuildStartMenu();
void AddMenuOnlyEntries(uint8_t index);
// The first directory level of the target path of the first offered program, up to a dot, a
// space or a tab: the menu's files are that name with .dat and .txt, start adds .DAT only to a
// name without a dot, and the command shown gives it only its first word. Empty when nothing
// is left.
Text<25> MenuName();
