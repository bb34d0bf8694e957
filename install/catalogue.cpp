// Reading install.dat and compacting the offered programs into the visible list.
#include "install/install_state.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

void ReadCatalogue() {
  platform::FileHandle handle = 0;
  // Opened for reading only: a medium that may not be written works as a write-protected one.
  ReportIoError(static_cast<int16_t>(platform::DosOpen(Cp437("install.dat"), platform::AccessMode::kRead, handle)));
  uint16_t total = 0;
  while (total < kCatalogueRecordBytes) {
    uint16_t done = 0;
    uint16_t result = platform::DosRead(handle, SharedBuffer.catalogue_record + total,
                                        static_cast<uint16_t>(kCatalogueRecordBytes - total), done);
    if (result != 0) RunTimeError(result);
    if (done == 0) break;
    total = static_cast<uint16_t>(total + done);
  }
  if (total < kCatalogueRecordBytes) RunTimeError(100);
  uint16_t closed = platform::DosClose(handle);
  if (closed != 0) RunTimeError(closed);
  DecodeCatalogueRecord(SharedBuffer.catalogue_record, Catalogue);
}

void BuildVisibleList() { FindOfferedSlots(Catalogue, VisibleSlots); }

const CatalogueEntry& VisibleEntry(uint8_t index) {
  return Catalogue.Slot[index <= kCatalogueSlots ? VisibleSlots[index] : 0];
}
