// Console, text video memory and the video BIOS. The console writes straight into the video
// memory of the current mode (B000h in monochrome mode 7, B800h otherwise) and keeps the
// cursor itself; the BIOS cursor follows before anything else may look at it. The programs
// draw on 80 x 25 text only: any other mode, found at start-up or left by a child, is
// replaced by one before they draw, and the user's comes back at exit.
#include "platform/dos/dos_console.h"
#include "platform/dos/dos_calls.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr uint16_t kBiosVideoMode = 0x49;
constexpr uint16_t kBiosEquipment = 0x10;
constexpr uint16_t kBiosLastRow = 0x84;      // EGA and later: rows - 1
constexpr uint16_t kBiosCharacterHeight = 0x85;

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

// What the screen is in, as the BIOS tells it.
struct ScreenState {
  uint8_t mode;
  uint8_t columns;
  uint8_t rows;
  uint8_t character_height;  // 0 where the adapter cannot change it (CGA, MDA)
};

// An EGA or later answers int 10h AH=12h BL=10h by changing BL; before it, every text mode
// had 25 rows.
bool HasEgaBios() {
  dos::Registers r;
  r.ax = 0x1200;
  r.bx = 0x0010;
  dos::Int10(r);
  return (r.bx & 0xFF) != 0x10;
}

ScreenState ReadScreenState() {
  dos::Registers r;
  r.ax = 0x0F00;
  dos::Int10(r);
  ScreenState state{static_cast<uint8_t>(r.ax & 0x7F), static_cast<uint8_t>(r.ax >> 8), 25, 0};
  if (HasEgaBios()) {
    state.rows = static_cast<uint8_t>(dos::FarRead(dos::kBiosDataSegment, kBiosLastRow) + 1);
    state.character_height = dos::FarRead(dos::kBiosDataSegment, kBiosCharacterHeight);
  }
  return state;
}

bool IsTextOf80By25(const ScreenState& state) {
  return (state.mode == 2 || state.mode == 3 || state.mode == 7) && state.columns == 80 && state.rows == 25;
}

void SetVideoMode(uint8_t mode) {
  dos::Registers r;
  r.ax = mode;
  dos::Int10(r);
}

// The rows of a text mode come from its font: int 10h AX=1111h (8 x 14), 1112h (8 x 8),
// 1114h (8 x 16), loaded without clearing the screen.
void LoadFontOfHeight(uint8_t height) {
  uint16_t function = height == 8 ? 0x1112 : height == 14 ? 0x1111 : height == 16 ? 0x1114 : 0;
  if (function == 0) return;
  dos::Registers r;
  r.ax = function;
  dos::Int10(r);
}

struct Screens {
  ScreenState user;
  platform::CursorLines user_cursor;
  uint8_t own_mode;
  bool changed;  // the program set its own mode over the user's
  platform::CursorLines cursor_before_child;
} screens;

platform::CursorLines CurrentCursorShape() { return platform::BiosCursorShape(platform::BiosVideoMode().page); }

}  // namespace

namespace dos {

void TakeOverScreen() {
  screens.user = ReadScreenState();
  screens.user_cursor = CurrentCursorShape();
  screens.changed = !IsTextOf80By25(screens.user);
  if (!screens.changed) {
    screens.own_mode = screens.user.mode;
    return;
  }
  // Monochrome: the mode found was one of the monochrome card's, or the equipment word names it.
  bool monochrome = screens.user.mode == 7 || screens.user.mode == 0x0F ||
                    (FarRead16(kBiosDataSegment, kBiosEquipment) & 0x30) == 0x30;
  screens.own_mode = monochrome ? 7 : 3;
  SetVideoMode(screens.own_mode);
}

void KeepCursorForChild() { screens.cursor_before_child = CurrentCursorShape(); }

void TextModeAgain() {
  ScreenState now = ReadScreenState();
  if (now.mode == screens.own_mode && IsTextOf80By25(now)) return;
  SetVideoMode(screens.own_mode);
  // The mode brings the BIOS's own cursor; the program's may have been hidden.
  platform::BiosSetCursorShape(screens.cursor_before_child.start, screens.cursor_before_child.end);
}

void HandBackScreen() {
  if (screens.changed) {
    // The user's text mode with other rows keeps what the program left on the screen: only
    // the font changes. Any other mode is set anew.
    bool same_text_mode = screens.user.mode == screens.own_mode && screens.user.columns == 80;
    if (!same_text_mode) SetVideoMode(screens.user.mode);
    if (screens.user.rows != ReadScreenState().rows) LoadFontOfHeight(screens.user.character_height);
  }
  // Also where the program ends before it knew the shape, or with the cursor hidden.
  platform::BiosSetCursorShape(screens.user_cursor.start, screens.user_cursor.end);
}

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
