// Texts from the user's files, shown without acting on control characters.
#include "platform/platform.h"
#include "toolkit/toolkit.h"

void WriteShown(TextView text) {
  for (uint8_t i = 0; i < text.length; ++i) {
    uint8_t ch = text.chars[i];
    platform::ConsoleWrite(IsConsoleControl(ch) ? static_cast<uint8_t>(' ') : ch);
  }
}
