// The overview text in memory: 800 line slots of up to 80 characters in one 64 KB DOS memory
// block, each slot a length byte followed by its characters. The block lies outside the
// program's data, so lines go in and come out as copies.
#pragma once
#include <stdint.h>

#include "platform/platform.h"
#include "platform/text.h"
#include "start/line_reader.h"

inline constexpr uint16_t kOverviewParagraphs = 4096;
inline constexpr uint16_t kOverviewSlots = 800;
inline constexpr uint16_t kOverviewMaxLines = 770;
inline constexpr uint8_t kOverviewLineLength = 80;
inline constexpr uint16_t kOverviewSlotBytes = kOverviewLineLength + 1;
inline constexpr uint32_t kOverviewBytes = uint32_t{kOverviewSlots} * kOverviewSlotBytes;

using OverviewLineText = Text<kOverviewLineLength>;

// A copy of line 1 to 800 of the block; an empty text for any other number.
OverviewLineText OverviewLine(platform::MemoryBlock block, uint16_t line);
// Leaves every slot empty.
void ClearOverviewSlots(platform::MemoryBlock block);
// Reads lines into the slots from line 1 on, each cut to 80 characters, while the text has
// more and fewer than 770 were read. Returns the count; read errors stay in reader.error.
uint16_t ReadOverviewLines(LineReader& reader, platform::MemoryBlock block);
