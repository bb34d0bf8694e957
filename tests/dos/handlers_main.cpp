// A DOS program of the tests for the handlers that the platform takes over. It raises Ctrl-Break
// (int 1Bh) and Ctrl-C (int 23h), which must be ignored, and the critical-error interrupt as
// DOS does when a drive is not ready (error number 2 in DI), since DOSBox never does: the
// handler must answer "fail" (AL 3) and keep 150 + the number, and a later call that fails on
// its own must give its own DOS code. The exit code tells which held: 152 when all did.
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_platform.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

void RaiseInterrupts() {
  asm volatile("int $0x1B" : : : "memory", "cc");
  uint16_t ax = 0x0000;
  asm volatile("int $0x23" : "+a"(ax) : : "memory", "cc");
  uint16_t di = 0x0002;
  ax = 0x0000;
  asm volatile("int $0x24" : "+a"(ax), "+D"(di) : : "memory", "cc");
  if ((ax & 0xFF) != 3) platform::Exit(1);
  uint16_t kept = dos_critical_error;
  platform::FileHandle handle = -1;
  if (platform::DosOpen(Cp437("FEHLT.XYZ"), platform::AccessMode::kRead, handle) != 2) platform::Exit(2);
  platform::Exit(static_cast<uint8_t>(kept));
}

}  // namespace

int main() { dos::RunProgram(RaiseInterrupts, RunTimeError); }
