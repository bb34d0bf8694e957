// The DOS printer device on the host: LPT1 and PRN write to the file or device that
// DOSPRINTER names.
#pragma once
#include <stdint.h>

#include "platform/text.h"

namespace host {

// LPT1 or PRN in any case, with or without a colon, after any drive and directory.
bool IsPrinterName(TextView name);

// Writes to the printer, opening its host file for appending when fd is -1 (the first
// write). 0, or 160 (write fault) when it cannot be opened or written.
uint16_t PrinterWrite(int& fd, const uint8_t* buffer, uint16_t count, uint16_t& done);

}  // namespace host
