#include "start/menu_data_file.h"

uint8_t ReadMenuLines(LineReader& reader, Text<50>& title, MenuEntry (&entries)[kMenuEntrySlots + 1]) {
  ReadLine(reader, title);
  uint8_t n = 0;
  while (!LineReaderAtEnd(reader) && n < kMenuEntrySlots) {
    ++n;
    ReadLine(reader, entries[n].Caption);
    ReadLine(reader, entries[n].Command);
    ReadLine(reader, entries[n].Directory);
  }
  return n;
}

void ClearMenuData(MenuData& menu) {
  menu.title.Clear();
  for (MenuEntry& entry : menu.entries) {
    entry.Caption.Clear();
    entry.Command.Clear();
    entry.Directory.Clear();
  }
  menu.groups_read = 0;
}

void ParseMenuData(const uint8_t* bytes, uint32_t size, MenuData& menu) {
  ClearMenuData(menu);
  LineReader reader;
  StartLineReader(reader, bytes, size);
  menu.groups_read = ReadMenuLines(reader, menu.title, menu.entries);
}
