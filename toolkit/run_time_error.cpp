// The report of a failure that the program does not handle itself.
#include "platform/platform.h"
#include "toolkit/toolkit.h"

void RunTimeError(uint16_t code) {
  WriteLineEnd();
  WritePlain(Cp437("Laufzeitfehler "));
  uint8_t digits[5];
  uint8_t count = 0;
  uint16_t rest = code;
  do {
    digits[count++] = static_cast<uint8_t>('0' + rest % 10);
    rest = static_cast<uint16_t>(rest / 10);
  } while (rest != 0);
  while (count > 0) platform::ConsoleWrite(digits[--count]);
  platform::ConsoleWrite('.');
  WriteLineEnd();
  // The report may come while a list screen has the cursor hidden: the prompt gets it back.
  RestoreCursor();
  platform::Exit(static_cast<uint8_t>(code));
}
