// The start menu on drive C: the question, the copies and the menu data file.
#include "install/file_replacement.h"
#include "install/install_state.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

// The menu data file while BuildStartMenu writes it, beside the one it replaces.
FileReplacement menu_file;

// A failed step of writing the menu leaves the old one as it was.
void CheckMenuStep(uint16_t code) {
  if (code == 0) return;
  AbandonReplacement(menu_file);
  RunTimeError(code);
}

// A line end inside a text would split its line, and the menu would be read one line off
// from there; an end-of-file mark (Ctrl-Z) would end the menu. Such bytes are written as
// spaces, as the screens show them.
bool BreaksMenuLine(uint8_t ch) { return ch == 13 || ch == 10 || ch == 26; }

void WriteMenuLine(TextView text) {
  Text255 line;
  for (uint8_t k = 0; k < text.length; ++k) line.Append(BreaksMenuLine(text.chars[k]) ? static_cast<uint8_t>(' ') : text.chars[k]);
  Text<2> line_end;
  line_end.Append(13);
  line_end.Append(10);
  const TextView parts[2] = {line.View(), line_end.View()};
  for (const TextView& part : parts) {
    uint16_t written = 0;
    CheckMenuStep(platform::DosWrite(menu_file.handle, part.chars, part.length, written));
    if (written < part.length) CheckMenuStep(101);
  }
}

// The directory line names the drive the program was installed on, also where an install
// command was sent to another drive than its TargetDir names.
void WriteMenuEntry(const CatalogueEntry& entry, uint8_t drive_letter) {
  WriteMenuLine(entry.Description);
  WriteMenuLine(entry.StartCommand);
  Text255 directory = CompleteTargetPath(NormaliseTargetPath(entry.TargetDir), drive_letter);
  directory.chars[0] = drive_letter;
  WriteMenuLine(directory);
}

bool AnyProgramInstalled() {
  for (uint8_t i = 1; i <= kCatalogueSlots; ++i)
    if (ChosenDrive[i] != 0) return true;
  return false;
}

constexpr auto kCannotBuild = Cp437(" Start-Menü erstellen nicht möglich ");

constexpr auto kNothingInstalled1 = Cp437(" Da Sie bis jetzt noch kein Programm ");
constexpr auto kNothingInstalled2 = Cp437(" installiert haben, ist die Erstellung ");
constexpr auto kNothingInstalled3 = Cp437(" eines Start-Menüs nicht möglich. ");
constexpr TextView kNothingInstalled[3] = {kNothingInstalled1, kNothingInstalled2, kNothingInstalled3};

// Without smenue.exe, and no start menu on drive C from before, the command shown would
// start nothing.
constexpr auto kNoMenuProgram1 = Cp437(" Auf dieser Diskette fehlt das Programm ");
constexpr auto kNoMenuProgram2 = Cp437(" SMENUE.EXE, daher ist die Erstellung ");
constexpr auto kNoMenuProgram3 = Cp437(" eines Start-Menüs nicht möglich. ");
constexpr TextView kNoMenuProgram[3] = {kNoMenuProgram1, kNoMenuProgram2, kNoMenuProgram3};

// A first program in a root, or in a directory whose name starts with a dot, gives the menu
// no name: its files would be C:\.dat and C:\.txt.
constexpr auto kNoMenuName1 = Cp437(" Das erste Programm dieser Ausgabe hat ");
constexpr auto kNoMenuName2 = Cp437(" kein eigenes Verzeichnis, nach dem das ");
constexpr auto kNoMenuName3 = Cp437(" Start-Menü benannt werden könnte. ");
constexpr TextView kNoMenuName[3] = {kNoMenuName1, kNoMenuName2, kNoMenuName3};

struct ScreenLine {
  uint8_t row;
  TextView text;
};

constexpr auto kQuestion6 = Cp437("Sehr geehrter Leser,                                    ");
constexpr auto kQuestion7 = Cp437("Sie haben jetzt die Möglichkeit ein Start-Menü auf      ");
constexpr auto kQuestion8 = Cp437("Ihrer Festplatte zu installieren. Das Start-Menü ist    ");
constexpr auto kQuestion9 = Cp437("eine Benutzeroberfläche, von der aus Sie alle Programme,");
constexpr auto kQuestion10 = Cp437("die Sie jetzt gerade installiert haben, starten können. ");
constexpr auto kQuestion11 = Cp437("Das Start-Menü wird (falls Sie es installieren) auf der ");
constexpr auto kQuestion12 = Cp437("Festplatte ^FC:^0 im Hauptverzeichnis installiert");

constexpr ScreenLine kQuestionLines[] = {
    {6, kQuestion6},   {7, kQuestion7},   {8, kQuestion8},   {9, kQuestion9},
    {10, kQuestion10}, {11, kQuestion11}, {12, kQuestion12},
};

// The name stops at the end of the first directory level, at a dot (start adds .DAT only to a
// name without one) and at a space or a tab: the command shown gives start its first word only.
bool EndsMenuName(uint8_t ch) { return ch == '\\' || ch == '.' || ch == ' ' || ch == '\t'; }

// "C:\" + the menu name + extension.
Text255 MenuFileName(TextView menu_name, TextView extension) {
  Text255 name;
  name.Append(Cp437("C:\\"));
  name.Append(menu_name);
  name.Append(extension);
  return name;
}

// A menu that the command shown could not start is refused before the question is asked, as
// one with nothing installed is: without a name, or without a start-menu program to copy and
// none on drive C from before.
bool StartMenuCanBeBuilt() {
  if (!AnyProgramInstalled()) {
    ShowNotice(kCannotBuild, kNothingInstalled);
    return false;
  }
  if (MenuName().Empty()) {
    ShowNotice(kCannotBuild, kNoMenuName);
    return false;
  }
  if (platform::DosFindFile(Cp437("smenue.exe")) != 0 && platform::DosFindFile(Cp437("C:\\start.exe")) != 0) {
    ShowNotice(kCannotBuild, kNoMenuProgram);
    return false;
  }
  return true;
}

}  // namespace

uint8_t AskStartMenu() {
  if (!StartMenuCanBeBuilt()) return 0;
  uint8_t answer = 0;
  SaveScreen();
  SetForeground(0);
  SetBackground(7);
  uint8_t top = OpenDialog(60, 16, 1, kFrameDouble);
  WriteCentered(top, Cp437(" Start-Menü "), 80);
  for (const ScreenLine& line : kQuestionLines) {
    GotoXY(12, line.row);
    WriteMarkup(line.text);
  }
  GotoXY(12, 14);
  WriteMarkup(Cp437("möchten Sie das Start-Menü installieren (J/N) ? "));
  uint8_t key = 0;
  do {
    key = UpCase(ReadKey());
  } while (key != 'J' && key != 'N');
  WriteMarkup(Cp437("^F"));
  Text<1> echo;
  echo.Append(key);
  WriteMarkup(echo);
  WriteMarkup(Cp437("^0"));
  if (key == 'J') {
    answer = 1;
    GotoXY(12, 14);
    WriteMarkup(RepeatChar(55, ' '));
    GotoXY(12, 14);
    WriteMarkup(Cp437("~2 Das Start-Menü für diese Ausgabe wird installiert.  "));
  } else {
    WriteMarkup(Cp437("~1^E"));
  }
  RestoreScreen();
  return answer;
}

Text<25> MenuName() {
  Text255 path = NormaliseTargetPath(VisibleEntry(1).TargetDir);
  if (path.At(2) != ':') path = CompleteTargetPath(path, '?');
  Text<25> name;
  uint8_t end = 4;
  while (end <= path.length && !EndsMenuName(path.At(end))) ++end;
  for (uint8_t k = 4; k < end && k <= path.length; ++k) name.Append(path.At(k));
  return name;
}

void AddMenuOnlyEntries(uint8_t index) {
  if (ChosenDrive[index] == 0) return;
  Text255 program_dir = UpperCaseText(VisibleEntry(index).TargetDir);
  for (uint8_t j = 1; j <= kCatalogueSlots; ++j) {
    const CatalogueEntry& entry = Catalogue.Slot[j];
    if (entry.MenuOnly != 1) continue;
    if (!TextEquals(UpperCaseText(entry.TargetDir), program_dir)) continue;
    WriteMenuEntry(entry, ChosenDrive[index]);
  }
}

void BuildStartMenu() {
  Text<25> menu_name = MenuName();
  SaveScreen();
  ShowProgress(Cp437("Erstelle Start-Menü"));
  CopyFile(Cp437("smenue.exe"), Cp437("C:\\start.exe"));
  if (platform::DosFindFile(Cp437("info.txt")) == 0) CopyFile(Cp437("info.txt"), MenuFileName(menu_name, Cp437(".txt")));
  CheckMenuStep(BeginReplacement(menu_file, MenuFileName(menu_name, Cp437(".dat"))));
  WriteMenuLine(Catalogue.Title);
  for (uint8_t i = 1; i <= kCatalogueSlots; ++i) {
    if (ChosenDrive[i] != 0) WriteMenuEntry(VisibleEntry(i), ChosenDrive[i]);
    AddMenuOnlyEntries(i);
  }
  CheckMenuStep(CloseReplacement(menu_file));
  CheckMenuStep(PutReplacementInPlace(menu_file));

  uint8_t top = OpenDialog(56, 8, 1, kFrameDouble);
  WriteCentered(top, Cp437(" Start-Menü erstellt "), 80);
  GotoXY(16, static_cast<int16_t>(top + 2));
  WriteMarkup(Cp437("~7^0Um das Start-Menü zu starten, geben Sie folgende"));
  GotoXY(16, static_cast<int16_t>(top + 3));
  Text255 command;
  command.Append(Cp437("DOS-Befehlszeile ein: ~1^F C:\\START "));
  command.Append(menu_name);
  command.Append(Cp437(" ^0~7"));
  WriteMarkup(command);
  GotoXY(16, static_cast<int16_t>(top + 5));
  WriteMarkup(Cp437("Bitte eine Taste zum Fortsetzen drücken...~1^E"));
  WaitForKeyPress();
  RestoreScreen();
}
