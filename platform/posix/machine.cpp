// Keyboard, speaker, timing, memory and the hand-over around children on the POSIX layer.
#include <time.h>

#include <cerrno>

#include "platform/host/memory_blocks.h"
#include "platform/host/printer.h"
#include "platform/platform.h"
#include "platform/posix/terminal_session.h"

namespace platform {
namespace {

bool speaker_sounding = false;

}  // namespace

uint8_t KeyRead() {
  host::EndPrintouts();
  return posix::ReadKeyCode();
}

// The terminal has no tones: a tone that starts rings the bell once.
void SpeakerOn(uint16_t) {
  if (!speaker_sounding) posix::RingBell();
  speaker_sounding = true;
}

void SpeakerOff() { speaker_sounding = false; }

void Delay(uint16_t milliseconds) {
  posix::FlushScreen();
  timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
  posix::EndWait();
}

uint16_t DosAllocate(uint16_t paragraphs, MemoryBlock& block) { return host::AllocateBlock(paragraphs, block); }
uint16_t DosFree(MemoryBlock block) { return host::FreeBlock(block); }

void HandBackInterruptVectors() { posix::HandBackTerminal(); }
void TakeOverInterruptVectors() { posix::TakeBackTerminal(); }

void Exit(uint8_t code) { posix::EndProgram(code); }

}  // namespace platform
