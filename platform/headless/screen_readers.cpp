// What tests read off the virtual screen.
#include "platform/cp437.h"
#include "platform/headless/text_conversion.h"
#include "platform/host/utf8.h"
#include "platform/headless/headless_state.h"
#include "platform/host/screen_model.h"

namespace headless {
namespace {

// Columns and rows count from 1, so 0 is already off the screen.
bool OnScreen(int column, int row) {
  return column >= 1 && column <= platform::kScreenColumns && row >= 1 && row <= platform::kScreenRows;
}

}  // namespace

uint8_t Char(int column, int row) {
  if (!OnScreen(column, row)) {
    ADD_FAILURE() << "Char(" << column << "," << row << ") is off the screen";
    // ADD_FAILURE lets the test run on, so a value is still needed; Text shows this 0 as a blank.
    return 0;
  }
  // The range check has to come before the narrowing: column 65537 would wrap to 1 and read a real
  // cell.
  return host::CellChar(static_cast<int16_t>(column), static_cast<int16_t>(row));
}

uint8_t Attribute(int column, int row) {
  if (!OnScreen(column, row)) {
    ADD_FAILURE() << "Attribute(" << column << "," << row << ") is off the screen";
    return 0;
  }
  return host::CellAttribute(static_cast<int16_t>(column), static_cast<int16_t>(row));
}

// Cells show glyphs: the control bytes below 20h are pictures on the screen, 0 a blank.
std::string Text(int column, int row, int length) {
  std::string out;
  // A span past the right edge does not wrap into the next row: each column outside the screen
  // records its own failure and adds a blank.
  for (int c = column; c < column + length; ++c) utf8::Append(cp437::kGlyph[Char(c, row)], out);
  return out;
}

std::string RowText(int row) {
  std::string out = Text(1, row, platform::kScreenColumns);
  // For "AB  " the last non-space is at 1 and the text is cut from 2. In a blank row the search
  // gives npos, and npos + 1 is 0, so everything is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::string ScreenText() {
  std::string out;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    out += RowText(row);
    out += '\n';
  }
  return out;
}

Position CursorPosition() { return Position{host::Screen().column, host::Screen().row}; }

platform::CursorLines CursorShape() {
  return platform::CursorLines{host::Screen().cursor_start, host::Screen().cursor_end};
}

bool CursorHidden() { return (host::Screen().cursor_start & 0x20) != 0; }

uint8_t CurrentAttribute() { return host::Screen().attribute; }

// This is the live list, not a copy: later calls add to it, and Reset empties it.
std::vector<Event>& Events() { return detail::Machine().events; }
std::vector<ChildCall>& Children() { return detail::Machine().children; }

}  // namespace headless
