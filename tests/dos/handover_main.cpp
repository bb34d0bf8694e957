// A DOS program of the tests: it writes the interrupt vectors that it holds to C:\OURS.TXT,
// runs R:\VECTORS.COM as a child (which writes the ones it finds to C:\VECTORS.TXT) and then
// writes its vectors again to C:\AFTER.TXT.
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_platform.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

void AppendHex(Text255& line, uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) {
    uint8_t digit = static_cast<uint8_t>((value >> shift) & 15);
    line.Append(static_cast<uint8_t>(digit < 10 ? '0' + digit : 'A' + digit - 10));
  }
}

void WriteVectors(TextView file) {
  static constexpr uint8_t kNumbers[] = {0x00, 0x1B, 0x23, 0x24};
  Text255 text;
  for (uint8_t number : kNumbers) {
    uint16_t segment, offset;
    dos::GetVector(number, segment, offset);
    AppendHex(text, segment);
    text.Append(':');
    AppendHex(text, offset);
    text.Append(13);
    text.Append(10);
  }
  platform::FileHandle handle = -1;
  uint16_t done = 0;
  if (platform::DosCreate(file, handle) != 0) platform::Exit(1);
  if (platform::DosWrite(handle, text.chars, text.length, done) != 0 || done != text.length) platform::Exit(2);
  platform::DosClose(handle);
}

void HandOverToAChild() {
  WriteVectors(Cp437("C:\\OURS.TXT"));
  RunChildProgram(Cp437("R:\\VECTORS.COM"), Cp437(""));
  WriteVectors(Cp437("C:\\AFTER.TXT"));
}

}  // namespace

int main() { dos::RunProgram(HandOverToAChild, RunTimeError); }
