#include "start/menu_screen.h"

#include "platform/platform.h"
#include "start/launcher.h"
#include "start/overview_viewer.h"
#include "start/start_state.h"
#include "toolkit/toolkit.h"

namespace {

// The list ends at the first empty caption: the entries behind it are not shown either.
uint8_t shown_entries = 0;

TextView ShownCaption(uint8_t index) {
  if (index < 1 || index > shown_entries) return TextView{nullptr, 0};
  return MenuEntries[index].Caption;
}

void CountShownEntries() {
  shown_entries = 0;
  while (shown_entries < kMenuEntrySlots && !MenuEntries[shown_entries + 1].Caption.Empty()) ++shown_entries;
}

void WriteTitle() {
  WriteCollectionTitle(MenuTitle);
  // Colour codes in the title are meant; a background they set must not run into the help.
  SetBackground(1);
}

}  // namespace

void DrawMenuScreen() {
  DrawListScreenFrame(Cp437(" ^BSTART-MENÜ "), 5);
  WriteTitle();
  WriteMarkupAt(10, 19, Cp437("^AENTER^7 - Programm starten"));
  WriteMarkupAt(10, 20, Cp437("^A    U^7 - Übersicht / Hilfe (Allgemein)"));
  WriteMarkupAt(10, 21, Cp437("^A    Q^7 - Start-Menü beenden"));
  HideCursor();
  DrawListPage();
}

void BindMenuList() {
  CountShownEntries();
  BindSelectionList(ShownCaption, kMenuListLimit);
}

void RunMenu() {
  BindMenuList();
  TopIndex = 1;
  CursorRow = 1;
  DrawMenuScreen();
  for (;;) {
    uint8_t character = UpCase(ReadKey());
    uint8_t extended = 0;
    if (character == 0) extended = ReadKey();

    if (extended == 0x50 || character == '2') {
      MoveDown();
    } else if (extended == 0x48 || character == '8') {
      MoveUp();
    } else if (character == 'U') {
      ShowOverview();
      DrawMenuScreen();
    } else if (character == 13) {
      LaunchEntry(HighlightedIndex());
      DrawMenuScreen();
    } else if (character == 'Q') {
      return;
    }
  }
}
