// The installer's working screen: the offered programs and the key loop over them.
#include "install/install_state.h"
#include "toolkit/toolkit.h"

namespace {

// Serves the selection list as its text source. The range check comes before VisibleEntry, so an
// index outside the list gives an empty line.
TextView OfferedDescription(uint8_t index) {
  if (index < 1 || index > kCatalogueSlots) return TextView{nullptr, 0};
  return VisibleEntry(index).Description;
}

void DrawProgramListScreen() {
  DrawListScreenFrame(Cp437(" ^BINSTALLATIONS - TEIL "), 6);
  WriteCollectionTitle(Catalogue.Title);
  WriteMarkupAt(10, 19, Cp437("^AENTER^7 - Programm installieren."));
  WriteMarkupAt(10, 20, Cp437("^A    P^7 - Alle Programme installieren"));
  WriteMarkupAt(10, 21, Cp437("^A    I^7 - Start-Menü installieren"));
  WriteMarkupAt(10, 22, Cp437("^A    Q^7 - Installations-Programm beenden"));
  // The list starts again at its first entry; both values are set before DrawListPage paints the
  // page.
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
    // Special keys arrive as 0 and then a second byte. It is kept apart from key because cursor
    // down sends 'P' there, which as a plain key would install every program.
    if (key == 0) second = ReadKey();
    if (second == 'P' || key == '2') MoveDown();
    if (second == 'H' || key == '8') MoveUp();
    if (key == 13) InstallOneProgram(HighlightedIndex());
    if (key == 'P') InstallAllPrograms();
    if (key == 'I' && AskStartMenu() == 1) BuildStartMenu();
  } while (key != 'Q');
}
