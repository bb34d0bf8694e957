// Keys and the speaker.
#include "platform/platform.h"
#include "toolkit/toolkit.h"

uint8_t ReadKey() { return platform::KeyRead(); }

void WaitForKeyPress() {
  // An extended key comes as 0 and its scan code; both belong to the one press.
  if (platform::KeyRead() == 0) platform::KeyRead();
}

void Beep(uint16_t hertz, uint16_t milliseconds) {
  platform::SpeakerOn(hertz);
  platform::Delay(milliseconds);
  platform::SpeakerOff();
}
