// Whether the program can show its screen where standard output goes, and what the terminal
// can do beyond that, from its terminfo entry and the locale.
#pragma once
#include <string>

#include "platform/posix/terminal_writer.h"

namespace posix {

// False with a message for the user when standard output is no terminal, the terminal cannot
// place the cursor, or the locale names a character set other than UTF-8.
bool ReadTerminalEntry(int fd, TerminalWriter::Abilities& abilities, std::string& problem);

}  // namespace posix
