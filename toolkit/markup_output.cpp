// Text output with the two-character colour codes, and the plain console helpers.
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

constexpr uint8_t kForegroundSign = '^';
constexpr uint8_t kBackgroundSign = '~';

// The place in "0123456789ABCDEF"; lower case is not in the alphabet.
uint8_t CodeValue(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return static_cast<uint8_t>(ch - '0');
  if (ch >= 'A' && ch <= 'F') return static_cast<uint8_t>(ch - 'A' + 10);
  return 255;
}

}  // namespace

void SetForeground(uint8_t value) {
  uint8_t attribute = platform::ConsoleAttribute() & 0x70;
  attribute |= value & 0x0F;
  if (value > 15) attribute |= 0x80;
  platform::ConsoleSetAttribute(attribute);
}

void SetBackground(uint8_t value) {
  uint8_t attribute = platform::ConsoleAttribute() & 0x8F;
  attribute |= static_cast<uint8_t>((value & 0x07) << 4);
  platform::ConsoleSetAttribute(attribute);
}

void WriteMarkup(TextView text) {
  for (uint16_t p = 0; p < text.length; ++p) {
    uint8_t c = text.chars[p];
    if (c != kForegroundSign && c != kBackgroundSign) {
      platform::ConsoleWrite(c);
      continue;
    }
    // A lone sign at the end is dropped and changes nothing.
    if (p + 1 >= text.length) return;
    ++p;
    uint8_t value = CodeValue(text.chars[p]);
    if (c == kForegroundSign) {
      SetForeground(value);
    } else {
      SetBackground(value);
    }
  }
}

void WriteCentered(uint8_t row, TextView text, uint8_t width) {
  // The codes count as characters, so a text with codes sits a little left of the centre.
  // A text wider than the width would start beyond the screen: the cursor stays.
  if (text.length <= width) GotoXY(static_cast<int16_t>((width - text.length) / 2), row);
  WriteMarkup(text);
}

Text255 RepeatChar(int16_t count, uint8_t ch) {
  Text255 text;
  for (int16_t i = 0; i < count && i < Text255::kCapacity; ++i) text.Append(ch);
  return text;
}

void WritePlain(TextView text) {
  for (uint8_t i = 0; i < text.length; ++i) platform::ConsoleWrite(text.chars[i]);
}

void WriteLineEnd() {
  platform::ConsoleWrite(13);
  platform::ConsoleWrite(10);
}

void GotoXY(int16_t column, int16_t row) { platform::ConsoleGoto(column, row); }

void ClearScreen() { platform::ConsoleClear(); }
