// A DOS program of the tests for the handlers that the platform takes over. It raises Ctrl-Break
// (int 1Bh) and Ctrl-C (int 23h), which must be ignored, and the critical-error interrupt as
// DOS does when a drive is not ready (error number 2 in DI), since DOSBox never does, with the
// answers that DOS allows in AH given on the command line in hexadecimal (bit 3 fail, bit 4
// retry, bit 5 ignore). The handler must keep 150 + the number, and a later call that fails on
// its own must give its own DOS code. The exit code is the handler's answer (0 ignore, 3 fail)
// when all held, 101 or 102 when not. On the answer abort (2) the program ends at once with
// exit code 2 and without its own exit, as DOS would end it.
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_platform.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

uint8_t HexDigit(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return static_cast<uint8_t>(ch - '0');
  if (ch >= 'A' && ch <= 'F') return static_cast<uint8_t>(ch - 'A' + 10);
  if (ch >= 'a' && ch <= 'f') return static_cast<uint8_t>(ch - 'a' + 10);
  return 0;
}

void RaiseInterrupts() {
  Text255 allowed;
  platform::DosArgument(1, allowed);
  uint16_t ah = 0;
  for (uint8_t i = 0; i < allowed.length; ++i) ah = static_cast<uint16_t>(ah * 16 + HexDigit(allowed.chars[i]));
  asm volatile("int $0x1B" : : : "memory", "cc");
  uint16_t ax = 0x0000;
  asm volatile("int $0x23" : "+a"(ax) : : "memory", "cc");
  uint16_t di = 0x0002;
  ax = static_cast<uint16_t>(ah << 8);
  asm volatile("int $0x24" : "+a"(ax), "+D"(di) : : "memory", "cc");
  uint8_t answer = static_cast<uint8_t>(ax);
  if (answer == 2) {
    asm volatile("int $0x21" : : "a"(uint16_t{0x4C02}));
    __builtin_unreachable();
  }
  if (dos_critical_error != 152) platform::Exit(101);
  platform::FileHandle handle = -1;
  if (platform::DosOpen(Cp437("FEHLT.XYZ"), platform::AccessMode::kRead, handle) != 2) platform::Exit(102);
  platform::Exit(answer);
}

}  // namespace

int main() { dos::RunProgram(RaiseInterrupts, RunTimeError); }
