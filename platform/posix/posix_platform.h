// Start-up of a program on the POSIX layer.
#pragma once

namespace posix {

// Takes over the terminal and the signals, reads the drive mapping and the arguments, runs the
// program's entry and ends with exit code 0 when it returns.
int RunProgram(int argc, char** argv, void (*entry)());

}  // namespace posix
