// What the rest of the DOS platform needs of the console.
#pragma once

namespace dos {

// Takes the cursor position from the BIOS: at start-up and after a child.
void ConsoleFromBios();
// Moves the BIOS cursor to the console's, when it has moved since.
void PlaceBiosCursor();
// After a child, which may have moved the BIOS cursor: place it again at the next chance.
void BiosCursorLost();

// At start-up: anything but 80 x 25 text (modes 2, 3, 7) is replaced by mode 3, or 7 on a
// monochrome card; the user's mode, rows and cursor shape are kept for HandBackScreen.
void TakeOverScreen();
// Before a child: the cursor shape that TextModeAgain gives back with the mode.
void KeepCursorForChild();
// After a child: the program's text mode again, with the cursor shape of before the child,
// when the child left another mode.
void TextModeAgain();
// At exit: the user's cursor shape back, and the mode and rows where TakeOverScreen changed
// them.
void HandBackScreen();

}  // namespace dos
