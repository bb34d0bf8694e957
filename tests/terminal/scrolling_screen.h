// The screens of the probe's "scrolling" mode, one per frame: a header row that changes whole
// in every frame and 24 text rows that move up by one, so that every frame scrolls a region.
// The probe draws them; a test reads back which frame a terminal shows and whether it is whole.
#pragma once
#include <stdio.h>

#include <string>

namespace terminal_test {

inline std::string ScrollingRow(unsigned frame, int row0) {
  char text[96];
  if (row0 == 0) {
    snprintf(text, sizeof text, "Bild %06u ", frame);
  } else {
    snprintf(text, sizeof text, "Zeile %06u ", frame + static_cast<unsigned>(row0));
  }
  std::string line = text;
  const char fill = row0 == 0 ? static_cast<char>('0' + frame % 10) : static_cast<char>('a' + (frame + row0) % 26);
  line.resize(80, fill);
  return line;
}

}  // namespace terminal_test
