#include "start/menu_screen.h"

#include "platform/platform.h"
#include "start/launcher.h"
#include "start/overview_viewer.h"
#include "start/start_state.h"
#include "toolkit/toolkit.h"

namespace {

// The list writes captions from column 4; cut there they end in column 78, inside the box.
constexpr uint8_t kShownCaptionLength = 75;
Text<kShownCaptionLength> ShownCaptions[kMenuEntrySlots + 1];

TextView ShownCaption(uint8_t index) {
  if (index < 1 || index > kMenuEntrySlots) return TextView{nullptr, 0};
  return ShownCaptions[index];
}

// The list ends at the first empty caption: the entries behind it are not shown either.
void PrepareShownCaptions() {
  bool ended = false;
  for (uint8_t n = 1; n <= kMenuEntrySlots; ++n) {
    ended = ended || MenuEntries[n].Caption.Empty();
    if (ended)
      ShownCaptions[n].Clear();
    else
      AssignShown(ShownCaptions[n], MenuEntries[n].Caption);
  }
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
  PrepareShownCaptions();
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
