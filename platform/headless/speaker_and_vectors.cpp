// The speaker and the interrupt vectors: logged only, and no delay really waits.
#include "platform/headless/headless_state.h"

namespace {

void Log(headless::EventKind kind, uint16_t value = 0) {
  headless::detail::Machine().events.push_back(headless::Event{kind, value});
}

}  // namespace

namespace platform {

void SpeakerOn(uint16_t hertz) { Log(headless::EventKind::kTone, hertz); }
void SpeakerOff() { Log(headless::EventKind::kSpeakerOff); }
void Delay(uint16_t milliseconds) { Log(headless::EventKind::kDelay, milliseconds); }
void HandBackInterruptVectors() { Log(headless::EventKind::kHandBack); }
void TakeOverInterruptVectors() { Log(headless::EventKind::kTakeOver); }

}  // namespace platform
