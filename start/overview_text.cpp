#include "start/overview_text.h"

TextView OverviewLine(const uint8_t* block, uint16_t line) {
  if (block == nullptr || line < 1 || line > kOverviewSlots) return TextView{nullptr, 0};
  const uint8_t* slot = block + uint32_t{static_cast<uint16_t>(line - 1)} * kOverviewSlotBytes;
  uint8_t length = slot[0] <= kOverviewLineLength ? slot[0] : kOverviewLineLength;
  return TextView{slot + 1, length};
}

void ClearOverviewSlots(uint8_t* block) {
  for (uint32_t i = 0; i < kOverviewBytes; ++i) block[i] = 0;
}

uint16_t ReadOverviewLines(LineReader& reader, uint8_t* block) {
  uint16_t count = 0;
  while (!LineReaderAtEnd(reader) && count < kOverviewMaxLines) {
    uint8_t* slot = block + uint32_t{count} * kOverviewSlotBytes;
    ReadLine(reader, slot + 1, kOverviewLineLength, slot[0]);
    ++count;
  }
  return count;
}
