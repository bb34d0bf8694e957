// Start-up of a program on the POSIX layer.
#pragma once
#include "platform/host/command_line.h"

namespace posix {

// Answers the host's own options (--help, --version: see host::ReadCommandLine); otherwise
// takes over the terminal and the signals, reads the drive mapping and the other arguments,
// runs the program's entry and ends with exit code 0 when it returns.
int RunProgram(int argc, char** argv, const host::ProgramUsage& usage, void (*entry)());

}  // namespace posix
