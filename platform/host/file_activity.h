// Lets the display show what the program drew before it starts on a file, so a progress box
// is on the screen while a long copy runs rather than after it.
#pragma once

namespace host {

void SetFileActivityHook(void (*hook)());
// Called by the file layer when a file is opened or created.
void NoteFileActivity();

}  // namespace host
