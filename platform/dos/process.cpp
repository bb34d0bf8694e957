// The command line, the environment, children, memory blocks, the interrupt vectors and the
// end of the program.
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_console.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos/swap.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kDivisionByZero = 200;

// The command tail as the program found it, before anything could overwrite the PSP.
Text<127> command_tail;

struct Vector {
  uint8_t number;
  void (*handler)();
};
constexpr Vector vectors[] = {
    {0x00, dos_divide_error_entry},
    {0x1B, dos_break_entry},
    {0x23, dos_break_entry},
    {0x24, dos_critical_error_entry},
};
constexpr uint16_t kVectorCount = sizeof(vectors) / sizeof(vectors[0]);
bool vectors_taken = false;
uint16_t child_return_code = 0;
void (*divide_error_report)(uint16_t) = nullptr;

bool IsBlank(uint8_t ch) { return ch == ' ' || ch == '\t'; }

// The index-th word of the tail (1-based), or an empty text.
void TailWord(uint8_t index, Text255& value) {
  value.Clear();
  uint8_t position = 0, found = 0;
  while (position < command_tail.length) {
    while (position < command_tail.length && IsBlank(command_tail.chars[position])) ++position;
    if (position >= command_tail.length) break;
    ++found;
    while (position < command_tail.length && !IsBlank(command_tail.chars[position])) {
      if (found == index) value.Append(command_tail.chars[position]);
      ++position;
    }
    if (found == index) return;
  }
}

// Blocks of DosAllocate not yet freed: a program that holds one stays resident around a child,
// as the block would keep the child from the memory above it.
uint16_t held_blocks = 0;

}  // namespace

extern "C" void dos_divide_error() {
  if (divide_error_report) divide_error_report(kDivisionByZero);
  platform::Exit(static_cast<uint8_t>(kDivisionByZero));
}

namespace dos {

void RunProgram(void (*entry)(), void (*report_run_time_error)(uint16_t)) {
  uint8_t length = FarRead(dos_psp_segment, dos::kPspCommandTail);
  if (length > 126) length = 126;
  for (uint8_t i = 0; i < length; ++i) command_tail.Append(FarRead(dos_psp_segment, dos::kPspCommandTail + 1u + i));
  divide_error_report = report_run_time_error;
  TakeOverScreen();
  ConsoleFromBios();
  platform::TakeOverInterruptVectors();
  entry();
  platform::Exit(0);
}

}  // namespace dos

namespace platform {

uint8_t DosArgumentCount() {
  uint8_t count = 0;
  Text255 word;
  for (;;) {
    TailWord(static_cast<uint8_t>(count + 1), word);
    if (word.Empty()) return count;
    ++count;
  }
}

void DosArgument(uint8_t index, Text255& value) { TailWord(index, value); }

bool DosEnvironment(TextView name, Text255& value) {
  value.Clear();
  uint16_t segment = dos::FarRead16(dos_psp_segment, dos::kPspEnvironment);
  if (segment == 0) return false;
  // NAME=value entries, each ending in a zero byte; an empty entry ends the list.
  uint16_t offset = 0;
  while (offset < 0x8000 && dos::FarRead(segment, offset) != 0) {
    uint8_t i = 0;
    while (i < name.length && UpCase(dos::FarRead(segment, offset + i)) == UpCase(name.chars[i])) ++i;
    bool match = i == name.length && dos::FarRead(segment, offset + i) == '=';
    if (match) {
      offset = static_cast<uint16_t>(offset + i + 1);
      for (uint8_t ch; (ch = dos::FarRead(segment, offset)) != 0 && value.length < Text255::kCapacity; ++offset)
        value.Append(ch);
      return true;
    }
    while (dos::FarRead(segment, offset) != 0) ++offset;
    ++offset;
  }
  return false;
}

uint16_t DosExecute(TextView program, TextView tail) {
  dos::DosName name = dos::ToDosName(program);
  uint8_t tail_bytes[128];
  uint8_t length = tail.length > 126 ? 126 : tail.length;
  tail_bytes[0] = length;
  for (uint8_t i = 0; i < length; ++i) tail_bytes[1 + i] = tail.chars[i];
  tail_bytes[1 + length] = 13;
  dos::PlaceBiosCursor();
  dos::KeepCursorForChild();
  child_return_code = 0;
  uint16_t code = 0;
  if (held_blocks != 0 || !dos::ExecuteSwappedOut(name, tail_bytes, code, child_return_code)) {
    uint16_t data = dos_data_segment();
    dos::ExecParameters parameters{0, dos::NearOffset(tail_bytes), data, dos::kFirstFcb, dos_psp_segment,
                                   dos::kSecondFcb, dos_psp_segment};
    dos_critical_error = 0;
    code = dos_execute(name.chars, &parameters);
    if (code != 0 && dos_critical_error != 0) code = dos_critical_error;
    if (code == 0) {
      dos::Registers r;
      r.ax = 0x4D00;  // answered once per child: asked right here
      dos::Int21(r);
      child_return_code = r.ax;
    }
  }
  // A game may end in graphics, a crashed program anywhere: nothing drawn there would show.
  dos::TextModeAgain();
  dos::BiosCursorLost();
  return code;
}

uint16_t DosChildReturnCode() { return child_return_code; }

uint16_t DosAllocate(uint16_t paragraphs, MemoryBlock& block) {
  dos::Registers r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  uint16_t code = dos::DosCall(r);
  block = code == 0 ? r.ax : kNoMemoryBlock;
  if (code == 0) ++held_blocks;
  return code;
}

uint16_t DosFree(MemoryBlock block) {
  dos::Registers r;
  r.ax = 0x4900;
  r.es = block;
  if (dos::Int21(r)) return r.ax;
  --held_blocks;
  return 0;
}

void BlockCopyIn(MemoryBlock block, uint32_t offset, const uint8_t* from, uint16_t count) {
  dos::FarCopyIn(static_cast<uint16_t>(block + (offset >> 4)), static_cast<uint16_t>(offset & 15), from, count);
}

void BlockCopyOut(MemoryBlock block, uint32_t offset, uint8_t* to, uint16_t count) {
  dos::FarCopyOut(static_cast<uint16_t>(block + (offset >> 4)), static_cast<uint16_t>(offset & 15), to, count);
}

void HandBackInterruptVectors() {
  if (!vectors_taken) return;
  dos_found_vector_count = 0;
  for (const DosFoundVector& found : dos_found_vectors)
    dos_set_vector(static_cast<uint16_t>(found.table_offset / 4), found.segment, found.offset);
  vectors_taken = false;
}

void TakeOverInterruptVectors() {
  if (vectors_taken) return;
  static_assert(kDosTakenVectors == kVectorCount);
  uint16_t code_segment = dos::CodeSegment();
  for (uint16_t i = 0; i < kVectorCount; ++i) {
    const Vector& vector = vectors[i];
    uint16_t segment, offset;
    dos::GetVector(vector.number, segment, offset);
    dos_found_vectors[i] = DosFoundVector{static_cast<uint16_t>(vector.number * 4), offset, segment};
    dos_set_vector(vector.number, code_segment, dos::NearOffset(reinterpret_cast<const void*>(vector.handler)));
  }
  dos_found_vector_count = kVectorCount;
  vectors_taken = true;
}

void Exit(uint8_t code) {
  HandBackInterruptVectors();
  dos::PlaceBiosCursor();
  dos::HandBackScreen();
  dos::Terminate(code);
}

}  // namespace platform
