#include "start/start_state.h"

Text255 SavedDirectory;
platform::FileHandle PrinterChannel = -1;
Text255 DataFileName;
Text<50> MenuTitle;
MenuEntry MenuEntries[kMenuEntrySlots + 1];
