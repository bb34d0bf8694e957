#include "platform/dos/dos_calls.h"

#include <stddef.h>

uint16_t dos_psp_segment;
volatile uint16_t dos_critical_error;
DosFoundVector dos_found_vectors[kDosTakenVectors];
volatile uint16_t dos_found_vector_count;

namespace dos {

// dos_interrupt reads and writes the block by these offsets.
static_assert(offsetof(Registers, ax) == 0 && offsetof(Registers, di) == 10 && offsetof(Registers, es) == 12);

uint16_t DosCall(Registers& r) {
  dos_critical_error = 0;
  bool failed = Int21(r);
  // Where DOS does not allow failing the call, the handler answers ignore, and DOS returns
  // as if the call had been done: it was not.
  if (dos_critical_error != 0) return dos_critical_error;
  return failed ? r.ax : 0;
}

DosName ToDosName(TextView text) {
  DosName name;
  for (uint8_t i = 0; i < text.length; ++i) name.chars[i] = static_cast<char>(text.chars[i]);
  name.chars[text.length] = 0;
  return name;
}

}  // namespace dos
