// The overview text viewer: the collection's text beside the menu data file, a page of 23
// lines scrolled by line and by page, a help box (F1) and printing (F2).
#pragma once
#include <stdint.h>

#include "platform/platform.h"
#include "platform/text.h"

// The viewer's state while it is open: the block of line slots, the lines read, the line on
// row 2.
extern platform::MemoryBlock OverviewBuffer;
extern uint16_t LineCount;
extern uint16_t TopLine;

// The data file's name without its last three characters, followed by the given ending.
Text255 OverviewName(TextView data_file_name, TextView ending);
// Called from the menu, whose screen it leaves to be drawn again.
void ShowOverview();
// The header, the key line and the page from the top line.
void DrawViewerScreen();
// "Zeile: " with the top line; then yellow on blue with the cursor at column 1, row 2.
void ShowLinePosition();
// One key code of the viewer's table; Escape and F10 do nothing here.
void ActOnViewerKey(uint8_t key_code);
// Rows 2 to 24 blanked and filled with the 23 lines from the top line.
void RedrawPage();
void ShowViewerHelp();
void PrintOverview();
