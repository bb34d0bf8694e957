// The DOS and BIOS services as the DOS platform calls them: software interrupts with their
// registers, far memory through FS, and DOS names as zero-terminated strings.
#pragma once
#include <stdint.h>

#include "platform/text.h"

// Kept by the start-up code and the critical-error handler.
extern "C" uint16_t dos_psp_segment;
extern "C" volatile uint16_t dos_critical_error;

// The vectors that the program took over, as it found them, in the interrupt table's own form
// (the vector's place in the table, then offset and segment), and how many of them it holds:
// the critical-error handler writes them back itself before DOS aborts the program.
struct DosFoundVector {
  uint16_t table_offset;
  uint16_t offset;
  uint16_t segment;
};
inline constexpr uint16_t kDosTakenVectors = 4;
extern "C" DosFoundVector dos_found_vectors[kDosTakenVectors];
extern "C" volatile uint16_t dos_found_vector_count;

// The start-up code's routines and interrupt entry points. dos_divide_error is the program's
// own: the divide-error entry calls it on the program's segments.
extern "C" {
uint16_t dos_data_segment();
uint16_t dos_set_vector(uint16_t number, uint16_t segment, uint16_t offset);
uint16_t dos_execute(const char* program, void* parameter_block);
void dos_divide_error_entry();
void dos_break_entry();
void dos_critical_error_entry();
void dos_divide_error();
}

namespace dos {

// The registers an interrupt takes and gives back. es 0 stands for the data segment, which
// every call that takes no ES gets.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0;
};

}  // namespace dos

// The software interrupt number with the block's registers, which get what it leaves; returns
// its FLAGS. Every 32-bit register, DS, ES, FS and GS come back as they were, whatever the
// interrupt did to them: DOS, the BIOS and resident programs promise nothing about the upper
// halves, where the compiler keeps addresses. EAX, ECX and EDX are the caller's to lose.
extern "C" uint16_t dos_interrupt(uint16_t number, dos::Registers* registers);

namespace dos {

constexpr uint16_t kCarryFlag = 0x0001;

// int 21h; true when DOS reports an error (carry set).
inline bool Int21(Registers& r) { return (dos_interrupt(0x21, &r) & kCarryFlag) != 0; }

// int 21h with the DOS error code as result: 0, the code in AX, or 150 + the critical-error
// number when the critical-error handler ran during the call, whether it failed or was ignored.
uint16_t DosCall(Registers& r);

inline void Int10(Registers& r) { dos_interrupt(0x10, &r); }

// The vector of an interrupt as int 21h AH=35h finds it.
inline void GetVector(uint8_t number, uint16_t& segment, uint16_t& offset) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x3500 | number);
  Int21(r);
  segment = r.es;
  offset = r.bx;
}

// Ends the program through int 21h AH=4Ch.
[[noreturn]] inline void Terminate(uint8_t code) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x4C00 | code);
  Int21(r);
  __builtin_unreachable();
}

inline uint8_t FarRead(uint16_t segment, uint32_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(offset) : "memory");
  return value;
}

inline uint16_t FarRead16(uint16_t segment, uint32_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "r"(offset) : "memory");
  return value;
}

inline void FarWrite(uint16_t segment, uint32_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)" : : "r"(segment), "r"(offset), "q"(value) : "memory");
}

// Offsets below 64 KB from the segment; count bytes in one go.
inline void FarCopyIn(uint16_t segment, uint16_t offset, const uint8_t* from, uint16_t count) {
  uint32_t to = offset, source = reinterpret_cast<uintptr_t>(from), n = count;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
               : "+D"(to), "+S"(source), "+c"(n)
               : "r"(segment)
               : "memory");
}

inline void FarCopyOut(uint16_t segment, uint16_t offset, uint8_t* to, uint16_t count) {
  uint32_t target = reinterpret_cast<uintptr_t>(to), source = offset, n = count;
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
               : "+D"(target), "+S"(source), "+c"(n)
               : "r"(segment)
               : "memory");
}

// A DOS name: the text's characters and a zero; a text that holds a zero ends there.
struct DosName {
  char chars[256];
};
DosName ToDosName(TextView text);

inline uint16_t NearOffset(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

inline uint16_t CodeSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// In the program segment prefix: the command tail (its length, then its characters) and the
// segment of the environment.
constexpr uint16_t kPspCommandTail = 0x80;
constexpr uint16_t kPspEnvironment = 0x2C;

// The BIOS keeps its variables (video mode, timer ticks) in this segment.
constexpr uint16_t kBiosDataSegment = 0x40;

}  // namespace dos
