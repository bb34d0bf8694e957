// The DOS text screen held in memory by the host platforms: the two video buffers, the cursor,
// the current colours and the cursor shape, with the console's writing rules. The POSIX layer
// shows it on a terminal; the headless layer lets tests read it.
#pragma once
#include <stdint.h>

namespace host {

struct ScreenModel {
  uint8_t colour[4000];
  uint8_t monochrome[4000];
  int16_t column;
  int16_t row;
  uint8_t attribute;
  uint8_t cursor_start;
  uint8_t cursor_end;
  // False until the program clears the screen or places the cursor for the first time.
  bool placed;
  // Cells changed (or rewritten with the same value) since the display last took them;
  // the POSIX writer needs this because a child may have drawn over cells the model still
  // believes in. Set by every write, clear and scroll; cleared by whoever shows the screen.
  uint8_t touched[2000];
  // Called for character 7; may be null.
  void (*ring_bell)();
  // Called for every character written while nothing is placed yet, before the model takes
  // it (the POSIX layer passes such text on as ordinary lines); may be null.
  void (*write_unplaced)(uint8_t ch, uint8_t attribute);
  // Called once, just before the program first clears the screen or places the cursor (the
  // POSIX layer checks there that it can draw at all); may be null.
  void (*first_placement)();
};

ScreenModel& Screen();
// Back to the state of a fresh start: blank screen in light grey on black, cursor at 1,1,
// the usual underline cursor (lines 6 and 7), nothing placed yet.
void ScreenReset();

void ScreenWrite(uint8_t ch);
void ScreenGoto(int16_t column, int16_t row);
void ScreenClear();
// 0-based inclusive rectangle, clipped to the screen.
void ScreenScrollUp(uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void ScreenScrollDown(uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);

// For direct writes to the colour buffer (shadows, snapshots).
void ScreenVideoWrite(uint16_t offset, uint8_t value);

inline uint8_t CellChar(int16_t column, int16_t row) {
  return Screen().colour[((row - 1) * 80 + (column - 1)) * 2];
}
inline uint8_t CellAttribute(int16_t column, int16_t row) {
  return Screen().colour[((row - 1) * 80 + (column - 1)) * 2 + 1];
}

}  // namespace host
