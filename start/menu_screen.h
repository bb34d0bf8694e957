// The menu screen: the list of programs, the title, the key help and the banner, and the key
// loop that moves the bar, starts a program, shows the overview and quits.
#pragma once

// Binds the captions of MenuEntries, as the list shows them, to the selection list.
void BindMenuList();
// Draws the whole screen and the list page at the current position.
void DrawMenuScreen();
// Starts at the first entry and runs the key loop until Q.
void RunMenu();
