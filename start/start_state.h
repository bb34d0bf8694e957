// The start-menu program's state, global for the whole run.
#pragma once
#include <stdint.h>

#include "platform/platform.h"
#include "platform/text.h"

inline constexpr uint8_t kMenuEntrySlots = 30;
// The bar of the menu list never goes past this entry.
inline constexpr uint8_t kMenuListLimit = 20;

struct MenuEntry {
  Text255 Caption;
  Text255 Command;
  Text255 Directory;
};

// The drive and directory current at start-up, put back at every ordinary exit.
extern Text255 SavedDirectory;
// LPT1, open from start-up to the end; only the overview viewer prints through it.
extern platform::FileHandle PrinterChannel;
// The name under which the menu data file was opened.
extern Text255 DataFileName;
extern Text<50> MenuTitle;
// Entries 1 to 30; element 0 is not used.
extern MenuEntry MenuEntries[kMenuEntrySlots + 1];
