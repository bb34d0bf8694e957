// A DOS program of the tests for the handlers that the platform takes over. It raises Ctrl-Break
// (int 1Bh) and Ctrl-C (int 23h), which must be ignored, and the critical-error interrupt as
// DOS does when a drive is not ready (error number 2 in DI), since DOSBox never does, with the
// answers that DOS allows in AH given on the command line in hexadecimal (bit 3 fail, bit 4
// retry, bit 5 ignore). The handler must keep 150 + the number, and a later call that fails on
// its own must give its own DOS code. The exit code is the handler's answer (0 ignore, 3 fail)
// when all held, 101 or 102 when not. On the answer abort (2) the program ends at once with
// exit code 2 and without its own exit, as DOS would end it. Where the answer is ignore, a DOS
// call during which the handler ran fails with 150 + the number even though DOS returns it
// without carry, as DOS returns an ignored error (103 when not).
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_platform.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

// A stand-in for int 21h that meets a drive that is not ready: it raises the critical-error
// interrupt with the allowed answers in fake_dos_allowed, then returns as DOS does after an
// ignored error, with carry clear.
extern "C" void fake_dos_with_critical_error();
extern "C" uint8_t fake_dos_allowed;
asm(R"(
        .text
        .code16
        .globl  fake_dos_with_critical_error
fake_dos_with_critical_error:
        push    %ax
        push    %di
        push    %bp
        mov     %cs:fake_dos_allowed, %ah
        xor     %al, %al
        mov     $2, %di
        int     $0x24
        mov     %sp, %bp
        andw    $0xFFFE, 10(%bp)
        pop     %bp
        pop     %di
        pop     %ax
        iret
        .globl  fake_dos_allowed
fake_dos_allowed:
        .byte   0
        .code16gcc
)");

namespace {

// The call that met the ignored error must not count as done.
bool IgnoredErrorFailsTheCall(uint8_t allowed) {
  asm volatile("movb %0, %%cs:fake_dos_allowed" : : "q"(allowed) : "memory");
  uint16_t segment, offset;
  dos::GetVector(0x21, segment, offset);
  dos_set_vector(0x21, dos::CodeSegment(), dos::NearOffset(reinterpret_cast<const void*>(fake_dos_with_critical_error)));
  dos::Registers r;
  r.ax = 0x1900;  // the current drive: no call could fail less
  uint16_t code = dos::DosCall(r);
  // Not through int 21h, which is still the stand-in.
  asm volatile("cli" : : : "memory");
  dos::FarWrite(0, 0x21 * 4, static_cast<uint8_t>(offset));
  dos::FarWrite(0, 0x21 * 4 + 1, static_cast<uint8_t>(offset >> 8));
  dos::FarWrite(0, 0x21 * 4 + 2, static_cast<uint8_t>(segment));
  dos::FarWrite(0, 0x21 * 4 + 3, static_cast<uint8_t>(segment >> 8));
  asm volatile("sti" : : : "memory");
  return code == 152;
}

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
  if (answer == 2) dos::Terminate(2);
  if (dos_critical_error != 152) platform::Exit(101);
  platform::FileHandle handle = -1;
  if (platform::DosOpen(Cp437("FEHLT.XYZ"), platform::AccessMode::kRead, handle) != 2) platform::Exit(102);
  if (answer == 0 && !IgnoredErrorFailsTheCall(static_cast<uint8_t>(ah))) platform::Exit(103);
  platform::Exit(answer);
}

}  // namespace

int main() { dos::RunProgram(RaiseInterrupts, RunTimeError); }
