#include "start/screen_text.h"

#include "platform/platform.h"

void WriteShown(TextView text) {
  for (uint8_t i = 0; i < text.length; ++i) {
    uint8_t ch = text.chars[i];
    platform::ConsoleWrite(IsConsoleControl(ch) ? static_cast<uint8_t>(' ') : ch);
  }
}
