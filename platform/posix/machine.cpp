// Keyboard, speaker, timing, memory and the hand-over around children on the POSIX layer.
#include <stdlib.h>
#include <time.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/terminal_session.h"

namespace platform {
namespace {

bool speaker_sounding = false;

}  // namespace

uint8_t KeyRead() { return posix::ReadKeyCode(); }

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
}

uint16_t DosAllocate(uint16_t paragraphs, uint8_t*& block) {
  block = static_cast<uint8_t*>(malloc(static_cast<size_t>(paragraphs) * 16));
  return block ? 0 : 8;  // not enough memory
}

uint16_t DosFree(uint8_t* block) {
  if (!block) return 9;  // invalid memory block
  free(block);
  return 0;
}

void HandBackInterruptVectors() { posix::HandBackTerminal(); }
void TakeOverInterruptVectors() { posix::TakeBackTerminal(); }

void Exit(uint8_t code) { posix::EndProgram(code); }

}  // namespace platform
