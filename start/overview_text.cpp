#include "start/overview_text.h"

namespace {

uint32_t SlotOffset(uint16_t line) { return uint32_t{static_cast<uint16_t>(line - 1)} * kOverviewSlotBytes; }

}  // namespace

OverviewLineText OverviewLine(platform::MemoryBlock block, uint16_t line) {
  OverviewLineText text;
  if (block == platform::kNoMemoryBlock || line < 1 || line > kOverviewSlots) return text;
  uint8_t slot[kOverviewSlotBytes];
  platform::BlockCopyOut(block, SlotOffset(line), slot, kOverviewSlotBytes);
  text.length = slot[0] <= kOverviewLineLength ? slot[0] : kOverviewLineLength;
  for (uint8_t i = 0; i < text.length; ++i) text.chars[i] = slot[1 + i];
  return text;
}

void ClearOverviewSlots(platform::MemoryBlock block) {
  uint8_t zeros[256] = {};
  for (uint32_t offset = 0; offset < kOverviewBytes; offset += sizeof zeros) {
    uint32_t left = kOverviewBytes - offset;
    platform::BlockCopyIn(block, offset, zeros, static_cast<uint16_t>(left < sizeof zeros ? left : sizeof zeros));
  }
}

uint16_t ReadOverviewLines(LineReader& reader, platform::MemoryBlock block) {
  uint16_t count = 0;
  while (!LineReaderAtEnd(reader) && count < kOverviewMaxLines) {
    uint8_t slot[kOverviewSlotBytes];
    ReadLine(reader, slot + 1, kOverviewLineLength, slot[0]);
    ++count;
    platform::BlockCopyIn(block, SlotOffset(count), slot, static_cast<uint16_t>(1 + slot[0]));
  }
  return count;
}
