/*
 * Converts between the packed bytes of a catalogue record and the catalogue in memory, and picks
 * the programs on offer. The record keeps each kind of field in a run of its own, so both
 * directions walk slots 1 to 30 and let SlotOffset find the bytes. Offsets, element sizes and
 * capacities must change together: a text of capacity 25 takes 26 bytes, its length first.
 */
#include "install/catalogue.h"

// The last field array must end where the record does, 5061 + 2 * 30 = 5121, or slot 30 would
// reach past the buffer.
static_assert(kMenuOnlyOffset + 2 * kCatalogueSlots == kCatalogueRecordBytes);
static_assert(kDescriptionOffset == kTargetDirOffset + 26 * kCatalogueSlots);
static_assert(kKindOffset == kDescriptionOffset + 61 * kCatalogueSlots);

namespace {

template <uint8_t Capacity>
void DecodeText(const uint8_t* field, Text<Capacity>& text) {
  uint8_t length = field[0] > Capacity ? Capacity : field[0];
  text.length = length;
  // Zeroing the rest clears what an earlier decode left and keeps stray bytes behind the text out
  // of the catalogue.
  for (uint8_t i = 0; i < Capacity; ++i) text.chars[i] = i < length ? field[1 + i] : 0;
}

template <uint8_t Capacity>
void EncodeText(const Text<Capacity>& text, uint8_t* field) {
  uint8_t length = text.length > Capacity ? Capacity : text.length;
  field[0] = length;
  for (uint8_t i = 0; i < Capacity; ++i) field[1 + i] = i < length ? text.chars[i] : 0;
}

int16_t DecodeInteger(const uint8_t* field) {
  // The bytes FF FF join to 65535 and become -1.
  return static_cast<int16_t>(static_cast<uint16_t>(field[0] | (field[1] << 8)));
}

void EncodeInteger(int16_t value, uint8_t* field) {
  uint16_t bits = static_cast<uint16_t>(value);
  field[0] = static_cast<uint8_t>(bits & 0xFF);
  field[1] = static_cast<uint8_t>(bits >> 8);
}

// Byte offset of slot (1-based) in a field array of elements of the given size.
uint16_t SlotOffset(uint16_t field_offset, uint16_t element_bytes, uint8_t slot) {
  // Slot 3 of the target directories starts at 51 + 26 * 2 = 103; slot 0 would land before the
  // array.
  return static_cast<uint16_t>(field_offset + element_bytes * (slot - 1));
}

}  // namespace

void DecodeCatalogueRecord(const uint8_t (&record)[kCatalogueRecordBytes], InstallCatalogue& catalogue) {
  DecodeText(record + kTitleOffset, catalogue.Title);
  catalogue.Slot[0] = CatalogueEntry{};
  for (uint8_t i = 1; i <= kCatalogueSlots; ++i) {
    CatalogueEntry& entry = catalogue.Slot[i];
    DecodeText(record + SlotOffset(kTargetDirOffset, 26, i), entry.TargetDir);
    DecodeText(record + SlotOffset(kDescriptionOffset, 61, i), entry.Description);
    entry.Kind = DecodeInteger(record + SlotOffset(kKindOffset, 2, i));
    DecodeText(record + SlotOffset(kArchiveFileOffset, 26, i), entry.ArchiveFile);
    DecodeText(record + SlotOffset(kStartCommandOffset, 26, i), entry.StartCommand);
    DecodeText(record + SlotOffset(kInstallCommandOffset, 26, i), entry.InstallCommand);
    entry.MenuOnly = DecodeInteger(record + SlotOffset(kMenuOnlyOffset, 2, i));
  }
}

void EncodeCatalogueRecord(const InstallCatalogue& catalogue, uint8_t (&record)[kCatalogueRecordBytes]) {
  EncodeText(catalogue.Title, record + kTitleOffset);
  for (uint8_t i = 1; i <= kCatalogueSlots; ++i) {
    const CatalogueEntry& entry = catalogue.Slot[i];
    EncodeText(entry.TargetDir, record + SlotOffset(kTargetDirOffset, 26, i));
    EncodeText(entry.Description, record + SlotOffset(kDescriptionOffset, 61, i));
    EncodeInteger(entry.Kind, record + SlotOffset(kKindOffset, 2, i));
    EncodeText(entry.ArchiveFile, record + SlotOffset(kArchiveFileOffset, 26, i));
    EncodeText(entry.StartCommand, record + SlotOffset(kStartCommandOffset, 26, i));
    EncodeText(entry.InstallCommand, record + SlotOffset(kInstallCommandOffset, 26, i));
    EncodeInteger(entry.MenuOnly, record + SlotOffset(kMenuOnlyOffset, 2, i));
  }
}

uint8_t FindOfferedSlots(const InstallCatalogue& catalogue, uint8_t (&offered)[kCatalogueSlots + 1]) {
  for (uint8_t i = 0; i <= kCatalogueSlots; ++i) offered[i] = 0;
  uint8_t count = 0;
  for (uint8_t i = 1; i <= kCatalogueSlots; ++i) {
    const CatalogueEntry& entry = catalogue.Slot[i];
    // Counting before storing keeps offered[0] at 0: with only slots 2 and 5 on offer, offered[1]
    // is 2, offered[2] is 5 and the rest stay 0.
    if (entry.MenuOnly == 0 && !entry.Description.Empty()) offered[++count] = i;
  }
  return count;
}
