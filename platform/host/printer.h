// The DOS printer device on the host: LPT1 and PRN write to the file or device that
// DOSPRINTER names, or, when it starts with '|', to the standard input of the command after it.
#pragma once
#include <stdint.h>

#include "platform/text.h"

namespace host {

// Writes to the printer through a printer handle's fd, starting a printout when it is -1 (the
// first write, or the first after the printout ended): the host file opened for appending, or
// the command started. 0, or 160 (write fault) when the printer cannot be opened or written,
// or when the command fails.
uint16_t PrinterWrite(int& fd, const uint8_t* buffer, uint16_t count, uint16_t& done);

// Ends the printout on fd, if one is in progress, and sets fd to -1: the file is closed, the
// command's input ends so that it prints what it got.
void EndPrintout(int& fd);

// Ends every printout in progress: the program waits for the user, so what it printed is
// complete. The next write starts a new printout.
void EndPrintouts();

}  // namespace host
