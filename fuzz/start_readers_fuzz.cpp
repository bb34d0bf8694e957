// Any bytes as a menu data file and as an overview text: the readers keep every text within
// its capacity (the 255-character fields cannot hold more), read nothing outside the input,
// and stop at their limits.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "platform/host/memory_blocks.h"
#include "start/line_reader.h"
#include "start/menu_data_file.h"
#include "start/overview_text.h"

namespace {

void Check(bool holds) {
  if (!holds) abort();
}

void ReadAsMenu(const uint8_t* data, size_t size) {
  static MenuData menu;
  ParseMenuData(data, static_cast<uint32_t>(size), menu);
  Check(menu.title.length <= 50);
  Check(menu.groups_read <= kMenuEntrySlots);
  // The reader stops at the first Ctrl-Z: what follows it never shows up.
  size_t end = 0;
  while (end < size && data[end] != 26) ++end;
  if (end < size) {
    MenuData* cut = new MenuData;
    ParseMenuData(data, static_cast<uint32_t>(end), *cut);
    Check(cut->groups_read == menu.groups_read);
    Check(TextEquals(cut->title, menu.title));
    for (uint8_t n = 1; n <= kMenuEntrySlots; ++n) {
      Check(TextEquals(cut->entries[n].Caption, menu.entries[n].Caption));
      Check(TextEquals(cut->entries[n].Command, menu.entries[n].Command));
      Check(TextEquals(cut->entries[n].Directory, menu.entries[n].Directory));
    }
    delete cut;
  }
}

void ReadAsOverview(const uint8_t* data, size_t size) {
  // Exactly the bytes of the slots: a copy past them stops the run.
  static_assert(kOverviewBytes % 16 == 0);
  platform::MemoryBlock block = platform::kNoMemoryBlock;
  Check(host::AllocateBlock(static_cast<uint16_t>(kOverviewBytes / 16), block) == 0);
  ClearOverviewSlots(block);
  LineReader reader;
  StartLineReader(reader, data, static_cast<uint32_t>(size));
  uint16_t count = ReadOverviewLines(reader, block);
  Check(count <= kOverviewMaxLines);
  Check(reader.error == 0);
  for (uint16_t line = 0; line <= kOverviewSlots + 1; ++line) {
    OverviewLineText text = OverviewLine(block, line);
    Check(text.length <= kOverviewLineLength);
    Check(line <= count || text.length == 0);
  }
  Check(host::FreeBlock(block) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAsMenu(data, size);
  ReadAsOverview(data, size);
  return 0;
}
