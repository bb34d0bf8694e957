// Texts from the user's files on the screen. The console acts on the characters 7, 8, 10 and
// 13 (bell, backspace, line feed, carriage return); inside a caption, title or text line they
// would ring, or move the cursor out of the line and over the frames, so they are shown as
// spaces.
#pragma once
#include <stdint.h>

#include "platform/text.h"

constexpr bool IsConsoleControl(uint8_t ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }

// Copies at most capacity characters of text, control characters as spaces.
template <uint8_t N>
void AssignShown(Text<N>& out, TextView text) {
  out.Clear();
  for (uint8_t i = 0; i < text.length && out.length < N; ++i)
    out.Append(IsConsoleControl(text.chars[i]) ? static_cast<uint8_t>(' ') : text.chars[i]);
}

// Writes text as plain characters at the cursor, control characters as spaces.
void WriteShown(TextView text);
