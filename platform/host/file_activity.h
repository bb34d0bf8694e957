// Lets the display show what the program drew while it works on files, so a progress box is
// on the screen while a long copy runs rather than after it.
#pragma once

namespace host {

void SetFileActivityHook(void (*hook)());
// Called by the file layer on every open, create, read and write.
void NoteFileActivity();

}  // namespace host
