// The installation catalogue: the record layout of install.dat and the catalogue in memory.
#pragma once
#include <stdint.h>

#include "platform/text.h"

inline constexpr uint8_t kCatalogueSlots = 30;
inline constexpr uint16_t kCatalogueRecordBytes = 5121;

// Offsets of the fields in the record; the slots are stored field by field.
inline constexpr uint16_t kTitleOffset = 0;
inline constexpr uint16_t kTargetDirOffset = 51;
inline constexpr uint16_t kDescriptionOffset = 831;
inline constexpr uint16_t kKindOffset = 2661;
inline constexpr uint16_t kArchiveFileOffset = 2721;
inline constexpr uint16_t kStartCommandOffset = 3501;
inline constexpr uint16_t kInstallCommandOffset = 4281;
inline constexpr uint16_t kMenuOnlyOffset = 5061;

enum InstallKind : int16_t { kInstallByArchive = 1, kInstallByCommand = 2 };

struct CatalogueEntry {
  Text<25> TargetDir;
  Text<60> Description;
  int16_t Kind = 0;
  Text<25> ArchiveFile;
  Text<25> StartCommand;
  Text<25> InstallCommand;
  int16_t MenuOnly = 0;
};

struct InstallCatalogue {
  Text<50> Title;
  // Slots 1 to 30; element 0 is never used, so that slot numbers read as they count.
  CatalogueEntry Slot[kCatalogueSlots + 1];
};

// Decodes one record as stored: little-endian integers, length bytes larger than their
// field's capacity taken as the capacity. Every byte pattern gives a valid catalogue.
void DecodeCatalogueRecord(const uint8_t (&record)[kCatalogueRecordBytes], InstallCatalogue& catalogue);
// The offered programs of a catalogue, compacted in catalogue order: the slots with MenuOnly 0
// and a description. offered[i] is the catalogue slot of the i-th; past the last offered one it
// is 0, the slot that stays empty. Returns how many were offered.
uint8_t FindOfferedSlots(const InstallCatalogue& catalogue, uint8_t (&offered)[kCatalogueSlots + 1]);
// The inverse, for tools and tests: unused character bytes are written as zeros.
void EncodeCatalogueRecord(const InstallCatalogue& catalogue, uint8_t (&record)[kCatalogueRecordBytes]);
