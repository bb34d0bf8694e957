/*
 * Keeps the 80 x 25 text screen in one static model that every function here shares. The cursor
 * counts from 1 while the cell and row helpers count from 0, so console writes subtract 1 on the
 * way to a cell. Changes to the colour buffer made through these functions mark their cells as
 * touched for the display. ScreenReset has to run before the first write, because the zeroed model
 * has its cursor at 0,0, off the screen.
 */
#include "platform/host/screen_model.h"

#include <cstring>

namespace host {
namespace {

ScreenModel screen;

constexpr int kColumns = 80;
constexpr int kRows = 25;

// Two bytes a cell: column 79 of row 24 starts at (24 * 80 + 79) * 2 = 3998, the last pair.
uint8_t* Cell(int column0, int row0) { return &screen.colour[(row0 * kColumns + column0) * 2]; }

void Touch(int column0, int row0) { screen.touched[row0 * kColumns + column0] = 1; }

void TouchRow(int row0, int left0, int right0) {
  std::memset(&screen.touched[row0 * kColumns + left0], 1, static_cast<size_t>(right0 - left0 + 1));
}

void FillRow(int row0, int left0, int right0, uint8_t attribute) {
  TouchRow(row0, left0, right0);
  for (int c = left0; c <= right0; ++c) {
    Cell(c, row0)[0] = ' ';
    Cell(c, row0)[1] = attribute;
  }
}

void CopyRow(int from0, int to0, int left0, int right0) {
  TouchRow(to0, left0, right0);
  std::memcpy(Cell(left0, to0), Cell(left0, from0), static_cast<size_t>(right0 - left0 + 1) * 2);
}

// Returns false when nothing is left: rows 30 to 40 become 30 to 24, and the scroll does nothing.
bool Clip(uint8_t& top, uint8_t& left, uint8_t& bottom, uint8_t& right) {
  if (bottom >= kRows) bottom = kRows - 1;
  if (right >= kColumns) right = kColumns - 1;
  return top <= bottom && left <= right;
}

void NextRow() {
  if (screen.row < kRows) {
    ++screen.row;
  } else {
    ScreenScrollUp(screen.attribute, 0, 0, kRows - 1, kColumns - 1);
  }
}

}  // namespace

ScreenModel& Screen() { return screen; }

void ScreenReset() {
  for (int i = 0; i < 4000; i += 2) {
    screen.colour[i] = ' ';
    screen.colour[i + 1] = 0x07;
    screen.monochrome[i] = ' ';
    screen.monochrome[i + 1] = 0x07;
  }
  screen.column = 1;
  screen.row = 1;
  screen.attribute = 0x07;
  screen.cursor_start = 6;
  screen.cursor_end = 7;
  screen.placed = false;
  std::memset(screen.touched, 1, sizeof screen.touched);
  // A reset drops the hooks too, so they have to be set after it.
  screen.ring_bell = nullptr;
  screen.write_unplaced = nullptr;
  screen.first_placement = nullptr;
}

namespace {

void Place() {
  // The hook runs while placed is still false; setting it afterwards keeps the hook from running
  // again.
  if (!screen.placed && screen.first_placement) screen.first_placement();
  screen.placed = true;
}

}  // namespace

void ScreenWrite(uint8_t ch) {
  // Comes before the switch so that the hook also gets control characters such as 10 and 13.
  if (!screen.placed && screen.write_unplaced) screen.write_unplaced(ch, screen.attribute);
  switch (ch) {
    case 7:
      if (screen.ring_bell) screen.ring_bell();
      return;
    case 8:
      if (screen.column > 1) --screen.column;
      return;
    case 10:
      NextRow();
      return;
    case 13:
      screen.column = 1;
      return;
    default:
      break;
  }
  Touch(screen.column - 1, screen.row - 1);
  uint8_t* cell = Cell(screen.column - 1, screen.row - 1);
  cell[0] = ch;
  cell[1] = screen.attribute;
  // The wrap happens at once, not at the next character: writing in column 80 of row 25 already
  // scrolls the screen.
  if (++screen.column > kColumns) {
    screen.column = 1;
    NextRow();
  }
}

void ScreenVideoWrite(uint16_t offset, uint8_t value) {
  if (offset >= 4000) return;
  screen.colour[offset] = value;
  screen.touched[offset / 2] = 1;
}

void ScreenGoto(int16_t column, int16_t row) {
  // A refused position does not count as a placement either.
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  Place();
  screen.column = column;
  screen.row = row;
}

void ScreenClear() {
  Place();
  for (int r = 0; r < kRows; ++r) FillRow(r, 0, kColumns - 1, screen.attribute);
  screen.column = 1;
  screen.row = 1;
}

void ScreenScrollUp(uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  if (!Clip(top, left, bottom, right)) return;
  // Copies from the top down, so each row is read before it is overwritten; ScreenScrollDown goes
  // from the bottom up for the same reason.
  for (int r = top; r < bottom; ++r) CopyRow(r + 1, r, left, right);
  FillRow(bottom, left, right, fill_attribute);
}

void ScreenScrollDown(uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  if (!Clip(top, left, bottom, right)) return;
  for (int r = bottom; r > top; --r) CopyRow(r - 1, r, left, right);
  FillRow(top, left, right, fill_attribute);
}

}  // namespace host
