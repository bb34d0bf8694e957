// Any bytes as install.dat: the decoder keeps every text within its capacity, reads nothing
// outside the record, and the offered list holds exactly the slots that qualify, in order.
// An input shorter than a record is padded with zeros (the installer itself refuses it).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "install/catalogue.h"

namespace {

void Check(bool holds) {
  if (!holds) abort();
}

bool SameEntry(const CatalogueEntry& a, const CatalogueEntry& b) {
  return TextEquals(a.TargetDir, b.TargetDir) && TextEquals(a.Description, b.Description) && a.Kind == b.Kind &&
         TextEquals(a.ArchiveFile, b.ArchiveFile) && TextEquals(a.StartCommand, b.StartCommand) &&
         TextEquals(a.InstallCommand, b.InstallCommand) && a.MenuOnly == b.MenuOnly;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint8_t record[kCatalogueRecordBytes];
  memset(record, 0, sizeof record);
  memcpy(record, data, size < sizeof record ? size : sizeof record);

  static InstallCatalogue catalogue;
  DecodeCatalogueRecord(record, catalogue);
  Check(catalogue.Title.length <= 50 && catalogue.Title.length == (record[0] > 50 ? 50 : record[0]));
  for (uint8_t i = 1; i <= kCatalogueSlots; ++i) {
    const CatalogueEntry& e = catalogue.Slot[i];
    Check(e.TargetDir.length <= 25 && e.Description.length <= 60 && e.ArchiveFile.length <= 25 &&
          e.StartCommand.length <= 25 && e.InstallCommand.length <= 25);
    // The texts are the stored bytes.
    const uint8_t* stored = record + kDescriptionOffset + 61 * (i - 1);
    Check(memcmp(e.Description.chars, stored + 1, e.Description.length) == 0);
  }

  uint8_t offered[kCatalogueSlots + 1];
  uint8_t count = FindOfferedSlots(catalogue, offered);
  Check(count <= kCatalogueSlots && offered[0] == 0);
  uint8_t next = 1;
  for (uint8_t i = 1; i <= kCatalogueSlots; ++i) {
    const CatalogueEntry& e = catalogue.Slot[i];
    if (e.MenuOnly != 0 || e.Description.Empty()) continue;
    Check(offered[next] == i);
    ++next;
  }
  Check(next == count + 1);
  for (uint8_t i = static_cast<uint8_t>(count + 1); i <= kCatalogueSlots; ++i) Check(offered[i] == 0);
  Check(catalogue.Slot[0].Description.Empty() && catalogue.Slot[0].Kind == 0 && catalogue.Slot[0].MenuOnly == 0);

  // Encoding what was decoded and decoding it again changes nothing.
  static uint8_t again[kCatalogueRecordBytes];
  EncodeCatalogueRecord(catalogue, again);
  static InstallCatalogue round_trip;
  DecodeCatalogueRecord(again, round_trip);
  Check(TextEquals(round_trip.Title, catalogue.Title));
  for (uint8_t i = 1; i <= kCatalogueSlots; ++i) Check(SameEntry(round_trip.Slot[i], catalogue.Slot[i]));
  return 0;
}
