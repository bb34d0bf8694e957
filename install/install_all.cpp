// Installing every offered program onto one chosen drive, the bar following along.
#include "install/install_state.h"
#include "toolkit/toolkit.h"

void InstallAllPrograms() {
  for (uint8_t k = 0; k < 30; ++k) MoveUp();
  // One answer serves the whole run: element 0 is the drive for each program whose target
  // directory names none.
  ChosenDrive[0] = AskTargetDrive(Cp437(" Voll-Installation "), Cp437("Folgenden Laufwerke stehen zur Verfügung:"));
  WriteMarkup(Cp437("~7^F"));
  for (uint8_t i = 1; i <= kCatalogueSlots; ++i) {
    const CatalogueEntry& slot = VisibleEntry(i);
    if (slot.Description.Empty()) continue;
    if (slot.Kind == kInstallByArchive) {
      InstallByArchive(i);
    } else if (slot.Kind == kInstallByCommand) {
      InstallByCommand(i);
      HideCursor();
    }
    SetForeground(14);
    // The bar moves even when Kind matches neither installation, so it keeps step with the list;
    // empty entries are skipped before this.
    MoveDown();
    SaveScreen();
  }
  ShowInstallFinished();
  RestoreScreen();
  SetForeground(14);
  for (uint8_t k = 0; k < 30; ++k) MoveUp();
  WriteMarkup(Cp437("~1^E"));
}
