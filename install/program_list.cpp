// The installer's working screen: the offered programs and the key loop over them.
#include "install/install_state.h"
#include "toolkit/settings.h"
#include "toolkit/toolkit.h"

namespace {

TextView OfferedDescription(uint8_t index) {
  if (index < 1 || index > kCatalogueSlots) return TextView{nullptr, 0};
  return VisibleList.Slot[index].Description;
}

void DrawProgramListScreen() {
  SetForeground(7);
  SetBackground(1);
  ClearScreen();
  DrawBox(1, 1, 80, 24, 0, kFrameDouble);
  DrawBox(2, 2, 78, 16, 0, kFrameSingle);
  DrawBox(2, 18, 78, 6, 0, kFrameSingle);
  WriteCentered(1, Cp437(" ^BINSTALLATIONS - TEIL "), 80);
  GotoXY(1, 25);
  WriteMarkup(StatusBanner());
  GotoXY(4, 2);
  WriteMarkup(Cp437(" ^BVerfügbare Programme:"));
  GotoXY(4, 18);
  WriteMarkup(Cp437(" ^BTastatur-Bedienung:"));
  // The title ends on column 77, one space before it.
  GotoXY(static_cast<int16_t>(77 - VisibleList.Title.length), 17);
  Text255 title;
  title.Append(Cp437(" ^B"));
  title.Append(VisibleList.Title);
  WriteMarkup(title);
  GotoXY(10, 19);
  WriteMarkup(Cp437("^AENTER^7 - Programm installieren."));
  GotoXY(10, 20);
  WriteMarkup(Cp437("^A    P^7 - Alle Programme installieren"));
  GotoXY(10, 21);
  WriteMarkup(Cp437("^A    I^7 - Start-Menü installieren"));
  GotoXY(10, 22);
  WriteMarkup(Cp437("^A    Q^7 - Installations-Programm beenden"));
  TopIndex = 1;
  CursorRow = 1;
  HideCursor();
  DrawListPage();
}

}  // namespace

void ShowProgramList() {
  BindSelectionList(OfferedDescription, kCatalogueSlots);
  DrawProgramListScreen();
  uint8_t key = 0;
  do {
    uint8_t second = 0;
    key = UpCase(ReadKey());
    if (key == 0) second = ReadKey();
    if (second == 'P' || key == '2') MoveDown();
    if (second == 'H' || key == '8') MoveUp();
    if (key == 13) InstallOneProgram(HighlightedIndex());
    if (key == 'P') InstallAllPrograms();
    if (key == 'I' && AskStartMenu() == 1) BuildStartMenu();
  } while (key != 'Q');
}
