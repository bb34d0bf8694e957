// The program's command line on the host platforms, as DOS texts.
#pragma once

namespace host {

// Keeps a copy of the arguments after the program name, converted from UTF-8 to code page
// 437 (a character that 437 lacks becomes '?'; at most 255 characters each). DosArgumentCount
// and DosArgument read them.
void SetArguments(int argc, char** argv);

}  // namespace host
