// The overview text in memory: 800 line slots of up to 80 characters in one 64 KB block,
// each slot a length byte followed by its characters.
#pragma once
#include <stdint.h>

#include "platform/text.h"
#include "start/line_reader.h"

inline constexpr uint16_t kOverviewParagraphs = 4096;
inline constexpr uint16_t kOverviewSlots = 800;
inline constexpr uint16_t kOverviewMaxLines = 770;
inline constexpr uint8_t kOverviewLineLength = 80;
inline constexpr uint16_t kOverviewSlotBytes = kOverviewLineLength + 1;
inline constexpr uint32_t kOverviewBytes = uint32_t{kOverviewSlots} * kOverviewSlotBytes;

// Line 1 to 800 of the block; an empty text for any other number.
TextView OverviewLine(const uint8_t* block, uint16_t line);
// Overwrites every slot with zero bytes, which leaves them all empty.
void ClearOverviewSlots(uint8_t* block);
// Reads lines into the slots from line 1 on, each cut to 80 characters, while the text has
// more and fewer than 770 were read. Returns the count; read errors stay in reader.error.
uint16_t ReadOverviewLines(LineReader& reader, uint8_t* block);
