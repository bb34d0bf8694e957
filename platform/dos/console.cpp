// Console, text video memory and the video BIOS. The console writes straight into the video
// memory of the current mode (B000h in monochrome mode 7, B800h otherwise) and keeps the
// cursor itself; the BIOS cursor follows before anything else may look at it.
#include "platform/dos/dos_console.h"
#include "platform/dos/dos_calls.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr uint16_t kBiosVideoMode = 0x49;

// Column and row count from 1 and stay within the screen; CellOffset relies on that. The attribute
// holds the foreground in its low four bits and the background above them, so 0x07 is light grey
// on black. While cursor_moved is set, the BIOS cursor may be somewhere else.
struct Console {
  int16_t column = 1;
  int16_t row = 1;
  uint8_t attribute = 0x07;
  bool cursor_moved = false;
} console;

// Asks the BIOS variable anew at each call, so a change of video mode takes effect with the next
// write.
uint16_t ScreenSegment() {
  return dos::FarRead(dos::kBiosDataSegment, kBiosVideoMode) == 7 ? kMonochromeSegment : kColourSegment;
}

// A cell is two bytes, the character and then its attribute. With 80 columns, column 1 of row 2
// gives (1 * 80 + 0) * 2 = 160.
uint16_t CellOffset(int16_t column, int16_t row) {
  return static_cast<uint16_t>(((row - 1) * platform::kScreenColumns + (column - 1)) * 2);
}

void ScrollScreenUp() {
  platform::BiosScrollUp(console.attribute, 0, 0, platform::kScreenRows - 1, platform::kScreenColumns - 1);
}

// On the last row the text moves up instead of the cursor moving down. The column is left alone,
// so a line feed without a carriage return goes on in the same column.
void NextRow() {
  if (console.row < platform::kScreenRows) {
    ++console.row;
  } else {
    ScrollScreenUp();
  }
}

}  // namespace

namespace dos {

// The BIOS counts from 0, row in DH and column in DL, hence the + 1. The limits hold the position
// inside the console's screen if the BIOS uses a larger one.
void ConsoleFromBios() {
  Registers r;
  r.ax = 0x0300;  // cursor position of page 0
  Int10(r);
  console.column = static_cast<int16_t>((r.dx & 0xFF) + 1);
  console.row = static_cast<int16_t>((r.dx >> 8) + 1);
  if (console.column > platform::kScreenColumns) console.column = platform::kScreenColumns;
  if (console.row > platform::kScreenRows) console.row = platform::kScreenRows;
  console.cursor_moved = false;
}

void PlaceBiosCursor() {
  if (!console.cursor_moved) return;
  Registers r;
  r.ax = 0x0200;
  r.dx = static_cast<uint16_t>(((console.row - 1) << 8) | (console.column - 1));
  Int10(r);
  console.cursor_moved = false;
}

// For use after something else may have moved the BIOS cursor: without the mark, PlaceBiosCursor
// would return early and leave it there.
void BiosCursorLost() { console.cursor_moved = true; }

}  // namespace dos

namespace platform {

// Only bell, backspace, line feed and carriage return act as controls; other bytes, 0 included,
// are stored as characters. Backspace moves left without erasing and stops at column 1.
void ConsoleWrite(uint8_t ch) {
  console.cursor_moved = true;
  switch (ch) {
    case 7: {
      dos::Registers r;
      r.ax = 0x0E07;
      Int10(r);
      return;
    }
    case 8:
      if (console.column > 1) --console.column;
      return;
    case 10:
      NextRow();
      return;
    case 13:
      console.column = 1;
      return;
    default:
      break;
  }
  uint16_t segment = ScreenSegment();
  uint16_t offset = CellOffset(console.column, console.row);
  dos::FarWrite(segment, offset, ch);
  dos::FarWrite(segment, offset + 1u, console.attribute);
  // Wraps as soon as the last column is filled, not at the next character. Writing the bottom
  // right cell therefore scrolls the screen; VideoWrite can fill it without that.
  if (++console.column > kScreenColumns) {
    console.column = 1;
    NextRow();
  }
}

void ConsoleGoto(int16_t column, int16_t row) {
  // A position with one bad coordinate is ignored entirely, so the other one does not change
  // either.
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  console.column = column;
  console.row = row;
  console.cursor_moved = true;
}

int16_t ConsoleColumn() { return console.column; }
int16_t ConsoleRow() { return console.row; }

void ConsoleClear() {
  uint16_t segment = ScreenSegment();
  for (uint16_t offset = 0; offset < kVideoBytes; offset += 2) {
    dos::FarWrite(segment, offset, ' ');
    dos::FarWrite(segment, offset + 1u, console.attribute);
  }
  console.column = 1;
  console.row = 1;
  console.cursor_moved = true;
}

uint8_t ConsoleAttribute() { return console.attribute; }
void ConsoleSetAttribute(uint8_t attribute) { console.attribute = attribute; }

// The caller names the buffer, whatever mode is active; offsets past its end read as 0 here and
// are dropped in VideoWrite.
uint8_t VideoRead(VideoBuffer buffer, uint16_t offset) {
  if (offset >= kVideoBytes) return 0;
  return dos::FarRead(buffer == VideoBuffer::kColour ? kColourSegment : kMonochromeSegment, offset);
}

void VideoWrite(VideoBuffer buffer, uint16_t offset, uint8_t value) {
  if (offset >= kVideoBytes) return;
  dos::FarWrite(buffer == VideoBuffer::kColour ? kColourSegment : kMonochromeSegment, offset, value);
}

VideoMode BiosVideoMode() {
  dos::Registers r;
  r.ax = 0x0F00;
  dos::Int10(r);
  return VideoMode{static_cast<uint8_t>(r.ax & 0xFF), static_cast<uint8_t>(r.bx >> 8)};
}

CursorLines BiosCursorShape(uint8_t page) {
  dos::Registers r;
  r.ax = 0x0300;
  r.bx = static_cast<uint16_t>(page << 8);
  dos::Int10(r);
  return CursorLines{static_cast<uint8_t>(r.cx >> 8), static_cast<uint8_t>(r.cx & 0xFF)};
}

void BiosSetCursorShape(uint8_t start, uint8_t end) {
  dos::Registers r;
  r.ax = 0x0100;
  r.cx = static_cast<uint16_t>((start << 8) | end);
  dos::Int10(r);
}

namespace {

// The 1 in AL moves the window by one line; 0 would blank all of it. Corners count from 0 and
// belong to the window, and the freed line takes fill_attribute.
void BiosScroll(uint8_t function, uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom,
                uint8_t right) {
  dos::Registers r;
  r.ax = static_cast<uint16_t>((function << 8) | 1);
  r.bx = static_cast<uint16_t>(fill_attribute << 8);
  r.cx = static_cast<uint16_t>((top << 8) | left);
  r.dx = static_cast<uint16_t>((bottom << 8) | right);
  dos::Int10(r);
}

}  // namespace

void BiosScrollUp(uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  BiosScroll(0x06, fill_attribute, top, left, bottom, right);
}

void BiosScrollDown(uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  BiosScroll(0x07, fill_attribute, top, left, bottom, right);
}

}  // namespace platform
