// Where the program goes while a child runs, as the machine and SAMMELSWAP allow.
#include "platform/dos/swap.h"

#include <stddef.h>

#include "platform/platform.h"

extern "C" {
extern uint8_t dos_swap_control[];  // in the code segment, which the part that stays begins
uint16_t dos_swap_execute();
extern char __resident_paragraphs[];  // a number, from the link
}

namespace {

enum Way : uint16_t { kXms = 1, kEms = 2, kFile = 3 };

// The control block as swap.S lays it out.
struct [[gnu::packed]] SwapControl {
  uint16_t way;
  uint16_t file;
  uint16_t xms_offset, xms_segment;
  uint16_t first;
  uint16_t paragraphs;
  uint16_t block;
  uint16_t keep;
  uint16_t psp;
  uint16_t exec_error;
  uint16_t child_code;
  dos::ExecParameters parameters;
  uint8_t tail[128];
  char program[128];
  char file_name[80];
};
static_assert(offsetof(SwapControl, parameters) == 22 && offsetof(SwapControl, tail) == 36 &&
              offsetof(SwapControl, program) == 164 && offsetof(SwapControl, file_name) == 292);

constexpr uint16_t kPspParagraphs = 0x10;
constexpr uint16_t kMcbSize = 3;  // in the memory control block, the paragraph before the block
constexpr uint8_t kTemporaryNameBytes = 13;

bool SaysOff(const Text255& value) {
  return value.length == 3 && UpCase(value.chars[0]) == 'O' && UpCase(value.chars[1]) == 'F' &&
         UpCase(value.chars[2]) == 'F';
}

bool XmsEntry(SwapControl& control) {
  dos::Registers r;
  r.ax = 0x4300;
  dos_interrupt(0x2F, &r);
  if ((r.ax & 0xFF) != 0x80) return false;
  r = dos::Registers{};
  r.ax = 0x4310;
  dos_interrupt(0x2F, &r);
  control.xms_segment = r.es;
  control.xms_offset = r.bx;
  return true;
}

// An EMS driver is a device named EMMXXXX0 whose segment int 67h points into.
bool EmsPresent() {
  uint16_t segment, offset;
  dos::GetVector(0x67, segment, offset);
  if (segment == 0) return false;
  const char kName[] = "EMMXXXX0";
  for (uint16_t i = 0; i < 8; ++i)
    if (dos::FarRead(segment, 0x0A + i) != static_cast<uint8_t>(kName[i])) return false;
  dos::Registers r;
  r.ax = 0x4000;
  dos_interrupt(0x67, &r);
  return (r.ax >> 8) == 0;
}

// A file of a name of its own (int 21h AH=5Ah) in the directory; false when it cannot be made
// there. The directory is taken by its canonical name (int 21h AH=60h), so that a child that
// changes the current drive or directory does not move it.
bool CreateIn(TextView directory, SwapControl& control) {
  dos::DosName name = dos::ToDosName(directory);
  char canonical[128];
  dos::Registers r;
  r.ax = 0x6000;
  r.si = dos::NearOffset(name.chars);
  r.di = dos::NearOffset(canonical);  // ES:DI, and ES is DS
  if (directory.length == 0 || dos::DosCall(r) != 0) return false;
  uint8_t length = 0;
  while (length < sizeof canonical && canonical[length] != 0) ++length;
  if (length == 0 || length + 1u + kTemporaryNameBytes > sizeof control.file_name) return false;
  for (uint8_t i = 0; i < length; ++i) control.file_name[i] = canonical[i];
  if (control.file_name[length - 1] != '\\') control.file_name[length++] = '\\';
  for (uint8_t i = length; i < sizeof control.file_name; ++i) control.file_name[i] = 0;
  r = dos::Registers{};
  r.ax = 0x5A00;
  r.cx = 0;
  r.dx = dos::NearOffset(control.file_name);
  if (dos::DosCall(r) != 0) return false;
  control.file = r.ax;
  return true;
}

// The drive of the program's own path, which DOS puts after the environment; 0 when none.
uint8_t StartDrive() {
  uint16_t segment = dos::FarRead16(dos_psp_segment, dos::kPspEnvironment);
  if (segment == 0) return 0;
  uint16_t offset = 0;
  while (offset < 0x8000 && dos::FarRead(segment, offset) != 0) {
    while (offset < 0x8000 && dos::FarRead(segment, offset) != 0) ++offset;
    ++offset;
  }
  if (offset >= 0x8000 || dos::FarRead16(segment, offset + 1u) == 0) return 0;
  uint8_t drive = UpCase(dos::FarRead(segment, offset + 3u));
  return drive >= 'A' && drive <= 'Z' && dos::FarRead(segment, offset + 4u) == ':' ? drive : 0;
}

// SAMMELSWAP's directory alone when it names one; else TEMP, TMP, the start drive's root.
bool CreateSwapFile(SwapControl& control) {
  Text255 place;
  if (platform::DosEnvironment(Cp437("SAMMELSWAP"), place) && !place.Empty()) return CreateIn(place, control);
  if (platform::DosEnvironment(Cp437("TEMP"), place) && CreateIn(place, control)) return true;
  if (platform::DosEnvironment(Cp437("TMP"), place) && CreateIn(place, control)) return true;
  uint8_t drive = StartDrive();
  if (drive == 0) return false;
  place.Clear();
  place.Append(drive);
  place.Append(':');
  place.Append('\\');
  return CreateIn(place, control);
}

bool Prepare(Way way, SwapControl& control) {
  control.way = way;
  switch (way) {
    case kXms:
      return XmsEntry(control);
    case kEms:
      return EmsPresent();
    case kFile:
      return CreateSwapFile(control);
  }
  return false;
}

}  // namespace

namespace dos {

bool ExecuteSwappedOut(const DosName& program, const uint8_t (&tail)[128], uint16_t& exec_error,
                       uint16_t& child_code) {
  Text255 setting;
  if (platform::DosEnvironment(Cp437("SAMMELSWAP"), setting) && SaysOff(setting)) return false;
  uint16_t psp = dos_psp_segment;
  uint16_t code_segment = CodeSegment();
  if (code_segment != psp + kPspParagraphs) return false;
  SwapControl control{};
  uint16_t i = 0;
  for (; program.chars[i] != 0; ++i) {
    if (i + 1u >= sizeof control.program) return false;  // longer than DOS takes: the exec says so
    control.program[i] = program.chars[i];
  }
  for (i = 0; i < sizeof control.tail; ++i) control.tail[i] = tail[i];
  control.psp = psp;
  control.block = FarRead16(static_cast<uint16_t>(psp - 1), kMcbSize);
  control.keep = static_cast<uint16_t>(kPspParagraphs + NearOffset(__resident_paragraphs));
  if (control.block <= control.keep) return false;
  control.first = static_cast<uint16_t>(psp + control.keep);
  control.paragraphs = static_cast<uint16_t>(control.block - control.keep);
  uint16_t at = NearOffset(dos_swap_control);
  control.parameters = ExecParameters{0, static_cast<uint16_t>(at + offsetof(SwapControl, tail)), code_segment,
                                      kFirstFcb, psp, kSecondFcb, psp};
  // The swap file is made with the program's own critical-error handler: no prompt, the
  // next place.
  platform::TakeOverInterruptVectors();
  bool ran = false;
  constexpr Way kWays[] = {kXms, kEms, kFile};
  for (Way way : kWays) {
    if (!Prepare(way, control)) continue;
    FarCopyIn(code_segment, at, reinterpret_cast<const uint8_t*>(&control), sizeof control);
    platform::HandBackInterruptVectors();
    ran = dos_swap_execute() == 0;
    if (ran) break;
    platform::TakeOverInterruptVectors();
  }
  if (!ran) {
    platform::HandBackInterruptVectors();
    return false;
  }
  FarCopyOut(code_segment, at, reinterpret_cast<uint8_t*>(&control), offsetof(SwapControl, parameters));
  exec_error = control.exec_error;
  child_code = control.child_code;
  return true;
}

}  // namespace dos
