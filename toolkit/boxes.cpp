// Framed boxes with an optional shadow, and the centred dialog box.
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

// Top-left, top-right, bottom-left, bottom-right, horizontal, vertical.
constexpr uint8_t kFrames[7][6] = {
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // double line
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},  // double horizontal, single vertical
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // single line
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},  // light shade
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},  // medium shade
    {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},  // dark shade
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},  // full block
};
enum FramePart { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kHorizontal, kVertical };

constexpr uint8_t kShadowAttribute = 0x07;

bool OnScreen(int32_t column, int32_t row) {
  return column >= 1 && column <= platform::kScreenColumns && row >= 1 && row <= platform::kScreenRows;
}

// The console scrolls the whole screen after a character in the last cell, so a box that
// reaches it gets that cell straight from video memory.
void WriteAtCursor(int32_t column, int32_t row, uint8_t ch) {
  if (column == platform::kScreenColumns && row == platform::kScreenRows) {
    constexpr uint16_t kLastCell = platform::kVideoBytes - 2;
    platform::VideoWrite(platform::VideoBuffer::kColour, kLastCell, ch);
    platform::VideoWrite(platform::VideoBuffer::kColour, kLastCell + 1, platform::ConsoleAttribute());
    return;
  }
  platform::ConsoleWrite(ch);
}

// Parts of a box beyond the screen are left out: a move there would be ignored and the
// character would land wherever the cursor happened to stand.
void PutChar(int32_t column, int32_t row, uint8_t ch) {
  if (!OnScreen(column, row)) return;
  platform::ConsoleGoto(static_cast<int16_t>(column), static_cast<int16_t>(row));
  WriteAtCursor(column, row, ch);
}

// The vertical line, the blanked inside and the vertical line again, from (x, row); the
// inside line is two characters long even for boxes narrower than two.
void PutInsideLine(int32_t x, int32_t row, int32_t w, uint8_t vertical) {
  if (row < 1 || row > platform::kScreenRows) return;
  int32_t spaces = w > 2 ? w - 2 : 0;
  int32_t last = x + spaces + 1;
  int32_t first_visible = x < 1 ? 1 : x;
  int32_t last_visible = last > platform::kScreenColumns ? platform::kScreenColumns : last;
  if (first_visible > last_visible) return;
  platform::ConsoleGoto(static_cast<int16_t>(first_visible), static_cast<int16_t>(row));
  for (int32_t column = first_visible; column <= last_visible; ++column)
    WriteAtCursor(column, row, column == x || column == last ? vertical : ' ');
}

}  // namespace

void SetCellAttribute(int16_t column, int16_t row, uint8_t attribute) {
  if (!OnScreen(column, row)) return;
  uint16_t offset = static_cast<uint16_t>(((row - 1) * platform::kScreenColumns + (column - 1)) * 2 + 1);
  platform::VideoWrite(platform::VideoBuffer::kColour, offset, attribute);
}

// A style outside the table draws the double frame.
void DrawBox(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shadow, uint8_t style) {
  const uint8_t* frame = kFrames[style <= kFrameBlock ? style : static_cast<uint8_t>(kFrameDouble)];
  // 32 bits: the far edges of a box near the int16 limits must not wrap round onto the screen.
  const int32_t left = x, top = y, right = int32_t{x} + w - 1, bottom = int32_t{y} + h - 1;

  PutChar(left, top, frame[kTopLeft]);
  PutChar(right, top, frame[kTopRight]);
  PutChar(left, bottom, frame[kBottomLeft]);
  PutChar(right, bottom, frame[kBottomRight]);

  int32_t from = left + 1 < 1 ? 1 : left + 1;
  int32_t to = right - 1 > platform::kScreenColumns ? platform::kScreenColumns : right - 1;
  for (int32_t i = from; i <= to; ++i) {
    PutChar(i, top, frame[kHorizontal]);
    PutChar(i, bottom, frame[kHorizontal]);
  }

  from = top + 1 < 1 ? 1 : top + 1;
  to = bottom - 1 > platform::kScreenRows ? platform::kScreenRows : bottom - 1;
  for (int32_t j = from; j <= to; ++j) PutInsideLine(left, j, w, frame[kVertical]);

  if (shadow != 1) return;
  // One row under the box from two columns in, and two columns beside it from its second row;
  // the corner cells are written twice.
  const int32_t shadow_row = bottom + 1;
  for (int32_t i = left + 2; i <= right + 2; ++i) {
    if (OnScreen(i, shadow_row)) SetCellAttribute(static_cast<int16_t>(i), static_cast<int16_t>(shadow_row), kShadowAttribute);
  }
  for (int32_t j = top + 1; j <= shadow_row; ++j) {
    for (int32_t i = right + 1; i <= right + 2; ++i) {
      if (OnScreen(i, j)) SetCellAttribute(static_cast<int16_t>(i), static_cast<int16_t>(j), kShadowAttribute);
    }
  }
}

uint8_t OpenDialog(uint8_t w, uint8_t h, uint8_t shadow, uint8_t style) {
  // Rounded down: the box sits a little left of and above the true centre.
  int16_t x = static_cast<int16_t>((platform::kScreenColumns - w) / 2);
  int16_t y = static_cast<int16_t>((platform::kScreenRows - h) / 2);
  DrawBox(x, y, w, h, shadow, style);
  return static_cast<uint8_t>(y);
}
