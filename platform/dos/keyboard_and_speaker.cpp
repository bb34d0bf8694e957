// Keyboard through int 16h, the speaker through the timer chip, delays through int 15h.
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_console.h"
#include "platform/platform.h"

namespace {

uint8_t pending_scan_code = 0;
bool scan_code_pending = false;

inline void OutByte(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }

inline uint8_t InByte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

constexpr uint16_t kBiosTicks = 0x6C;
constexpr uint32_t kTimerHertz = 1193182;

uint16_t TicksNow() { return dos::FarRead16(dos::kBiosDataSegment, kBiosTicks); }

}  // namespace

namespace platform {

uint8_t KeyRead() {
  if (scan_code_pending) {
    scan_code_pending = false;
    return pending_scan_code;
  }
  dos::PlaceBiosCursor();
  dos::Registers r;  // AH=00h: wait for a key
  dos_interrupt(0x16, &r);
  uint16_t key = r.ax;
  uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  uint8_t scan = static_cast<uint8_t>(key >> 8);
  // An extended key; E0h with scan code 0 is the character itself, typed with Alt.
  if (ch == 0 || (ch == 0xE0 && scan != 0)) {
    pending_scan_code = scan;
    scan_code_pending = true;
    return 0;
  }
  return ch;
}

void SpeakerOn(uint16_t hertz) {
  if (hertz < 19) hertz = 19;  // the lowest tone whose divisor fits 16 bits
  uint16_t divisor = static_cast<uint16_t>(kTimerHertz / hertz);
  OutByte(0x43, 0xB6);  // channel 2, low and high byte, square wave
  OutByte(0x42, static_cast<uint8_t>(divisor & 0xFF));
  OutByte(0x42, static_cast<uint8_t>(divisor >> 8));
  OutByte(0x61, InByte(0x61) | 0x03);
}

void SpeakerOff() { OutByte(0x61, InByte(0x61) & 0xFC); }

void Delay(uint16_t milliseconds) {
  if (milliseconds == 0) return;
  dos::PlaceBiosCursor();
  uint32_t microseconds = uint32_t{milliseconds} * 1000;
  dos::Registers r;
  r.ax = 0x8600;
  r.cx = static_cast<uint16_t>(microseconds >> 16);
  r.dx = static_cast<uint16_t>(microseconds);
  if ((dos_interrupt(0x15, &r) & dos::kCarryFlag) == 0) return;
  // No wait service: count timer ticks of 55 ms, at least one.
  uint16_t ticks = static_cast<uint16_t>((milliseconds + 54) / 55);
  uint16_t start = TicksNow();
  while (static_cast<uint16_t>(TicksNow() - start) < ticks) {
  }
}

}  // namespace platform
