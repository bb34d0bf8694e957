// The menu data file: the title line, then three lines for each entry (caption, command,
// directory), at most 30 entries.
#pragma once
#include <stdint.h>

#include "platform/text.h"
#include "start/line_reader.h"
#include "start/start_state.h"

// Reads the file named by the first argument (".DAT" added when the name holds no ".") into
// DataFileName, MenuTitle and MenuEntries. A file that cannot be opened ends the program with
// exit code 1 after its message; a read error ends it with a run-time error report.
void ReadMenuDataFile();

// Reads title and entries from the reader as ReadMenuDataFile does: the end is tested only
// before each group of three lines; a missing line reads as empty. Returns how many entry
// groups were read (0 to 30). Read errors stay in reader.error.
uint8_t ReadMenuLines(LineReader& reader, Text<50>& title, MenuEntry (&entries)[kMenuEntrySlots + 1]);

// A menu as a record, for whoever needs to read one without running the program.
struct MenuData {
  Text<50> title;
  MenuEntry entries[kMenuEntrySlots + 1];  // 1 to 30
  uint8_t groups_read;
};
void ClearMenuData(MenuData& menu);
// The menu in bytes held in memory.
void ParseMenuData(const uint8_t* bytes, uint32_t size, MenuData& menu);
// The menu in a file, through DOS; returns the DOS code of the open, read or close failure.
uint16_t LoadMenuData(TextView file_name, MenuData& menu);
