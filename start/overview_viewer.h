// The overview text viewer: the collection's text beside the menu data file, a page of 23
// lines scrolled by line and by page, a help box (F1) and printing (F2).
#pragma once
#include <stdint.h>

#include "platform/text.h"

// The data file's name without its last three characters, followed by the given ending.
Text255 OverviewName(TextView data_file_name, TextView ending);
// Called from the menu, whose screen it leaves to be drawn again.
void ShowOverview();
// Rows 2 to 24 blanked and filled with the 23 lines from the top line.
void RedrawPage();
void ShowViewerHelp();
void PrintOverview();
