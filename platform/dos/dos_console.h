// What the rest of the DOS platform needs of the console.
#pragma once

namespace dos {

// Takes the cursor position from the BIOS: at start-up and after a child.
void ConsoleFromBios();
// Moves the BIOS cursor to the console's, when it has moved since.
void PlaceBiosCursor();
// After a child, which may have moved the BIOS cursor: place it again at the next chance.
void BiosCursorLost();

}  // namespace dos
