#include "platform/posix/terminal_writer.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "platform/cp437.h"
#include "platform/host/utf8.h"

namespace posix {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// DOS colour order (blue, green, cyan, red, ...) to ANSI order (red, green, yellow, blue, ...).
constexpr uint8_t kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The CGA palette.
constexpr uint32_t kRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

uint8_t Foreground(uint8_t attribute) { return attribute & 0x0F; }
uint8_t Background(uint8_t attribute) { return (attribute >> 4) & 0x07; }
bool Blinks(uint8_t attribute) { return attribute & 0x80; }

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (length) out += digits[--length];
}

// How many blank cells must change before an erase (with the cursor move it may cost after
// it) is shorter than sending them.
constexpr int kCharacterEraseWorth = 8;
constexpr int kLineEraseWorth = 4;
// How many bytes a scroll must save before its four sequences are worth sending.
constexpr int kScrollWorth = 20;
// What a run of changed cells costs beyond its cells: a cursor move, often a colour.
constexpr int kRunCost = 8;
// How many bytes each character's glyph takes in UTF-8.
struct GlyphLengths {
  uint8_t of[256];
  constexpr GlyphLengths() : of() {
    for (int ch = 0; ch < 256; ++ch) of[ch] = static_cast<uint8_t>(utf8::Length(cp437::kGlyph[ch]));
  }
};
constexpr GlyphLengths kGlyphLength;

// The fewest bytes that take the caret from just after one cell to a later one on its row.
size_t Crossing(int from0, int to0) { return to0 - from0 - 1 < 3 ? static_cast<size_t>(to0 - from0 - 1) : 3; }

// The first touched cell from one on and before another; that other where there is none. Most
// frames touch few cells: the rest are passed eight at a time.
int NextTouched(const host::ScreenModel& model, int from, int to) {
  for (; from < to && from % 8 != 0; ++from)
    if (model.touched[from]) return from;
  for (uint64_t eight; from + 8 <= to; from += 8) {
    std::memcpy(&eight, &model.touched[from], sizeof eight);
    if (eight) break;
  }
  for (; from < to; ++from)
    if (model.touched[from]) return from;
  return to;
}

// Frames with no more changed cells than this are built one way only: neither a scroll nor a
// clear can save much there.
constexpr int kFewCells = 40;


}  // namespace

TerminalWriter::Sink TerminalWriter::FileSink(int fd) {
  return [fd](const char* data, size_t size) {
    while (size > 0) {
      const ssize_t done = ::write(fd, data, size);
      if (done > 0) {
        data += done;
        size -= static_cast<size_t>(done);
      } else if (done < 0 && errno == EINTR) {
        continue;
      } else if (done < 0 && errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
      } else {
        return;  // the terminal is gone; nothing can be shown any more
      }
    }
  };
}

TerminalWriter::TerminalWriter(Sink sink) : sink_(std::move(sink)) {}

void TerminalWriter::SetViewport(int columns, int rows) {
  viewport_columns_ = columns > 0 ? columns : kColumns;
  viewport_rows_ = rows > 0 ? rows : kRows;
}

void TerminalWriter::ForgetState() {
  for (Cell& cell : shadow_) cell.known = false;
  caret_known_ = false;
  attribute_known_ = false;
}

void TerminalWriter::Repaint(host::ScreenModel& model) {
  ForgetState();
  visibility_known_ = false;
  wipe_pending_ = true;
  std::memset(model.touched, 1, sizeof model.touched);
}

void TerminalWriter::AdoptChildScreen(host::ScreenModel& model) {
  ForgetState();
  visibility_known_ = false;  // the child may have hidden the cursor
  std::memset(model.touched, 0, sizeof model.touched);
}

void TerminalWriter::StreamCharacter(uint8_t ch, uint8_t attribute) {
  switch (ch) {
    case 7: return;  // the model rings the bell
    case 8: frame_ += '\b'; return;
    case 10: frame_ += '\n'; return;
    case 13: frame_ += '\r'; return;
    default: break;
  }
  // Light grey on black is the shell's own text; anything else is drawn as the program asked.
  if (attribute == 0x07) {
    if (stream_coloured_) frame_ += "\x1b[0m";
    stream_coloured_ = false;
    attribute_known_ = false;
  } else {
    SetAttribute(attribute);
    stream_coloured_ = true;
  }
  AppendGlyph(ch);
  caret_known_ = false;
}

void TerminalWriter::AppendGlyph(uint8_t ch) {
  if (ch >= 0x20 && ch < 0x7F) {
    frame_ += static_cast<char>(ch);  // printable ASCII is its own glyph
  } else {
    utf8::Append(cp437::kGlyph[ch], frame_);
  }
}

void TerminalWriter::AppendColour(bool foreground, uint8_t colour) {
  if (true_colour_) {
    const uint32_t rgb = kRgb[colour];
    frame_ += foreground ? "38;2;" : "48;2;";
    AppendNumber(frame_, static_cast<int>(rgb >> 16));
    frame_ += ';';
    AppendNumber(frame_, static_cast<int>((rgb >> 8) & 0xFF));
    frame_ += ';';
    AppendNumber(frame_, static_cast<int>(rgb & 0xFF));
  } else if (foreground) {
    AppendNumber(frame_, (colour & 8 ? 90 : 30) + kAnsiColour[colour & 7]);
  } else {
    AppendNumber(frame_, 40 + kAnsiColour[colour & 7]);
  }
}

void TerminalWriter::SetAttribute(uint8_t attribute) {
  if (attribute_known_ && attribute == attribute_) return;
  frame_ += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) frame_ += ';';
    first = false;
  };
  if (!attribute_known_) {
    // From nothing: reset whatever the terminal had (bold, underline, ...), then set all.
    frame_ += '0';
    first = false;
  }
  if (!attribute_known_ || Foreground(attribute) != Foreground(attribute_)) {
    separate();
    AppendColour(true, Foreground(attribute));
  }
  if (!attribute_known_ || Background(attribute) != Background(attribute_)) {
    separate();
    AppendColour(false, Background(attribute));
  }
  if (Blinks(attribute) ? !attribute_known_ || !Blinks(attribute_) : attribute_known_ && Blinks(attribute_)) {
    separate();
    frame_ += Blinks(attribute) ? "5" : "25";
  }
  frame_ += 'm';
  attribute_ = attribute;
  attribute_known_ = true;
}

// Along the caret's row to a column: a carriage return, the cells the terminal shows already
// (across a short gap, where they have the colours in effect), or the shortest of the column
// and the relative moves.
std::string TerminalWriter::MoveAlongRow(int from0, int to0, int row0, int colours) const {
  std::string move;
  if (to0 == 0) return "\r";
  if (to0 > from0 && to0 - from0 <= 3 && colours >= 0) {
    bool same = true;
    for (int c = from0; c < to0 && same; ++c) {
      const Cell& cell = shadow_[row0 * kColumns + c];
      same = cell.known && cell.attribute == colours;
      if (same) utf8::Append(cp437::kGlyph[cell.ch], move);
    }
    if (same && move.size() < 4) return move;
  }
  move = "\x1b[";
  AppendNumber(move, to0 + 1);
  move += 'G';
  std::string relative = "\x1b[";
  const int distance = to0 > from0 ? to0 - from0 : from0 - to0;
  if (distance > 1) AppendNumber(relative, distance);
  relative += to0 > from0 ? 'C' : 'D';
  return relative.size() < move.size() ? relative : move;
}

std::string TerminalWriter::Move(int column0, int row0, int colours) const {
  std::string move = "\x1b[";
  if (row0 > 0 || column0 > 0) AppendNumber(move, row0 + 1);
  if (column0 > 0) {
    move += ';';
    AppendNumber(move, column0 + 1);
  }
  move += 'H';
  if (column0 > 0 && column0 <= 3) {
    // To the row's start, and across the few cells before the column as the terminal shows them.
    std::string start = "\x1b[";
    if (row0 > 0) AppendNumber(start, row0 + 1);
    start += 'H';
    start += MoveAlongRow(0, column0, row0, colours);
    if (start.size() < move.size()) move = start;
  }
  if (caret_known_ && caret_row_ == row0) {
    const std::string along = MoveAlongRow(caret_column_, column0, row0, colours);
    if (along.size() < move.size()) move = along;
  } else if (caret_known_ && row0 == caret_row_ + 1) {
    // A line feed keeps the column only where the terminal does no output processing: the
    // carriage return goes with it.
    const std::string down = "\r\n" + (column0 > 0 ? MoveAlongRow(0, column0, row0, colours) : std::string());
    if (down.size() < move.size()) move = down;
  }
  return move;
}

void TerminalWriter::PlaceCaret(int column0, int row0) {
  caret_known_ = true;
  caret_column_ = column0;
  caret_row_ = row0;
}

void TerminalWriter::MoveTo(int column0, int row0) {
  if (CaretIsAt(column0, row0)) return;
  frame_ += Move(column0, row0, attribute_known_ ? attribute_ : -1);
  PlaceCaret(column0, row0);
}

void TerminalWriter::MoveAndSetAttribute(int column0, int row0, uint8_t attribute) {
  if (attribute_known_ && attribute == attribute_) {
    MoveTo(column0, row0);
    return;
  }
  if (CaretIsAt(column0, row0)) {
    SetAttribute(attribute);
    return;
  }
  // The colours are sent either way; sent first, they let the move cross cells in the new ones.
  const std::string before_colours = Move(column0, row0, attribute_known_ ? attribute_ : -1);
  const std::string after_colours = Move(column0, row0, attribute);
  if (after_colours.size() < before_colours.size()) {
    SetAttribute(attribute);
    frame_ += after_colours;
  } else {
    frame_ += before_colours;
    SetAttribute(attribute);
  }
  PlaceCaret(column0, row0);
}

void TerminalWriter::BuildCells(host::ScreenModel& model, int first_cell) { BuildCells(model, first_cell, CellFilter{}); }

void TerminalWriter::BuildCells(host::ScreenModel& model, int first_cell, const CellFilter& filter) {
  const int columns = VisibleColumns();
  const int rows = VisibleRows();
  constexpr int kCells = kColumns * kRows;
  // From the first cell to the last, then on from the top.
  const int from[2] = {first_cell, 0}, to[2] = {kCells, first_cell};
  for (int part = 0; part < 2; ++part)
  for (int cell = NextTouched(model, from[part], to[part]); cell < to[part]; cell = NextTouched(model, cell + 1, to[part])) {
    const int row = cell / kColumns;
    const int column = cell % kColumns;
    if (!(filter.rows >> row & 1u) || (filter.attribute >= 0 && model.colour[cell * 2 + 1] != filter.attribute)) continue;
    model.touched[cell] = 0;
    if (row >= rows || column >= columns) continue;  // off a small terminal: stays unknown
    const uint8_t ch = model.colour[cell * 2];
    const uint8_t attribute = model.colour[cell * 2 + 1];
    Cell& shown = shadow_[cell];
    if (Shows(shown, &model.colour[cell * 2])) continue;
    if (abilities_.erase_in_background && ch == ' ' && !Blinks(attribute)) {
      // A run of blanks in one colour: erased in one sequence when enough of it must change.
      int end = column;
      int changing = 0;
      for (; end < columns && model.colour[(row * kColumns + end) * 2] == ' ' &&
             model.colour[(row * kColumns + end) * 2 + 1] == attribute;
           ++end) {
        if (!Shows(shadow_[row * kColumns + end], &model.colour[(row * kColumns + end) * 2])) ++changing;
      }
      const bool to_line_end = end == kColumns && viewport_columns_ == kColumns;
      if (changing >= (to_line_end ? kLineEraseWorth : kCharacterEraseWorth)) {
        EraseTo(column, row, end - column, attribute, to_line_end);
        continue;
      }
    }
    if (cell == kCells - 1 && abilities_.wraps_at_last_column && ExactlyTheScreen()) {
      BuildCornerCell(model);
      continue;
    }
    // Within a run the caret and the colours are in place already.
    if (!CaretIsAt(column, row) || !attribute_known_ || attribute != attribute_) MoveAndSetAttribute(column, row, attribute);
    AppendGlyph(ch);
    shown = Cell{ch, attribute, true};
    if (column + 1 < viewport_columns_) {
      ++caret_column_;
    } else {
      caret_known_ = false;  // at the right edge the terminal waits to wrap
    }
  }
}

void TerminalWriter::BuildCornerCell(host::ScreenModel& model) {
  constexpr int kCorner = kColumns * kRows - 1;
  if (!abilities_.inserts_characters) return;  // left as it is: better than a scrolled screen
  // The corner's glyph one cell to the left, then a blank inserted before it pushes it into the
  // corner; the cell to the left is written again after it.
  MoveAndSetAttribute(kColumns - 2, kRows - 1, model.colour[kCorner * 2 + 1]);
  AppendGlyph(model.colour[kCorner * 2]);
  frame_ += "\x1b[D\x1b[@";
  shadow_[kCorner] = Cell{model.colour[kCorner * 2], model.colour[kCorner * 2 + 1], true};
  const uint8_t left_ch = model.colour[(kCorner - 1) * 2];
  const uint8_t left_attribute = model.colour[(kCorner - 1) * 2 + 1];
  SetAttribute(left_attribute);
  AppendGlyph(left_ch);
  shadow_[kCorner - 1] = Cell{left_ch, left_attribute, true};
  model.touched[kCorner - 1] = 0;
  PlaceCaret(kColumns - 1, kRows - 1);
}

int TerminalWriter::TouchedCells(const host::ScreenModel& model) {
  int count = 0;
  for (uint8_t touched : model.touched) count += touched;
  return count;
}

void TerminalWriter::EraseTo(int column0, int row0, int count, uint8_t attribute, bool to_line_end) {
  MoveAndSetAttribute(column0, row0, attribute);
  if (to_line_end) {
    frame_ += "\x1b[K";
  } else {
    frame_ += "\x1b[";
    AppendNumber(frame_, count);
    frame_ += 'X';
  }
  for (int c = column0; c < column0 + count; ++c) shadow_[row0 * kColumns + c] = Cell{' ', attribute, true};
}

// The blank colour that most of the cells given have, or -1 when no blank may be erased.
int TerminalWriter::CommonBlank(const host::ScreenModel& model, int first_cell, int cells) const {
  int counts[256] = {};
  for (int i = first_cell; i < first_cell + cells; ++i) {
    const uint8_t attribute = model.colour[i * 2 + 1];
    if (model.colour[i * 2] == ' ' && !Blinks(attribute)) ++counts[attribute];
  }
  int best = -1;
  for (int a = 0; a < 256; ++a)
    if (counts[a] > 0 && (best < 0 || counts[a] > counts[best])) best = a;
  return best;
}

void TerminalWriter::ClearTo(host::ScreenModel& model) {
  const int blank = abilities_.erase_in_background && ExactlyTheScreen() ? CommonBlank(model) : -1;
  if (blank < 0) {
    // Without the reset, terminals that erase in the current colours would paint it all.
    frame_ += "\x1b[0m\x1b[2J";
    attribute_known_ = false;
    return;
  }
  SetAttribute(static_cast<uint8_t>(blank));
  frame_ += "\x1b[2J";
  for (Cell& cell : shadow_) cell = Cell{' ', static_cast<uint8_t>(blank), true};
  std::memset(model.touched, 1, sizeof model.touched);
}

// Only over a screen the program drew all of: a clear would take a child's output away.
bool TerminalWriter::MayClear(const host::ScreenModel& model) const {
  if (!abilities_.erase_in_background || !ExactlyTheScreen()) return false;
  for (const Cell& cell : shadow_)
    if (!cell.known) return false;
  return CommonBlank(model) >= 0;
}

// Bounds for two ways of building the frame, to skip one that cannot be the shortest: every
// character but a blank that changed and that the terminal does not show already (after a
// clear: every one) goes out as its glyph; between two of them on a row, the caret crosses the
// cells between by sending them or by a move of three bytes; each further row costs a move of
// two bytes or more.
TerminalWriter::Bounds TerminalWriter::BytesToSendAtLeast(const host::ScreenModel& model) const {
  Bounds bounds{0, std::strlen("\x1b[2J")};
  int rows_as_shown = 0, rows_cleared = 0;
  const int rows = VisibleRows(), columns = VisibleColumns();
  for (int row = 0; row < rows; ++row) {
    int last_as_shown = -1, last_cleared = -1;
    for (int column = 0; column < columns; ++column) {
      const int i = row * kColumns + column;
      const uint8_t ch = model.colour[i * 2];
      if (ch == ' ') continue;
      const size_t glyph = kGlyphLength.of[ch];
      bounds.cleared += glyph + (last_cleared >= 0 ? Crossing(last_cleared, column) : 0);
      last_cleared = column;
      if (!model.touched[i] || Shows(shadow_[i], &model.colour[i * 2])) continue;
      bounds.as_shown += glyph + (last_as_shown >= 0 ? Crossing(last_as_shown, column) : 0);
      last_as_shown = column;
    }
    if (last_as_shown >= 0 && rows_as_shown++ > 0) bounds.as_shown += 2;
    if (last_cleared >= 0 && rows_cleared++ > 0) bounds.cleared += 2;
  }
  return bounds;
}

bool TerminalWriter::ShownRowIs(const host::ScreenModel& model, int model_row0, int shown_row0) const {
  for (int c = 0; c < kColumns; ++c)
    if (!Shows(shadow_[shown_row0 * kColumns + c], &model.colour[(model_row0 * kColumns + c) * 2])) return false;
  return true;
}

// Roughly the bytes that sending the row's changed cells takes: each cell, and a move and
// perhaps a colour before each run of them.
int TerminalWriter::RowCost(const host::ScreenModel& model, int row0) const {
  int cost = 0;
  bool in_run = false;
  for (int c = 0; c < kColumns; ++c) {
    const bool differs = !Shows(shadow_[row0 * kColumns + c], &model.colour[(row0 * kColumns + c) * 2]);
    if (differs) cost += in_run ? 1 : kRunCost;
    in_run = differs;
  }
  return cost;
}

bool TerminalWriter::BuildScrolls(host::ScreenModel& model) {
  planned_count_ = 0;
  // A scroll moves whole terminal rows, so the DOS screen must span the terminal's width.
  if (!abilities_.scroll_region || viewport_columns_ != kColumns) return false;
  const int rows = VisibleRows();
  bool scrolled = false;
  for (int pass = 0; pass < kMostScrolls; ++pass) {
    int best_gain = kScrollWorth, best_top = -1, best_bottom = -1;
    bool best_up = true;
    for (const bool up : {true, false}) {
      // up: model row r is what terminal row r + 1 shows; down: what row r - 1 shows.
      const int step = up ? 1 : -1;
      for (int r = up ? 0 : 1; r < rows;) {
        const int from = r + step;
        if (from >= rows || !ShownRowIs(model, r, from)) {
          ++r;
          continue;
        }
        const int first = r;
        int gain = 0;
        for (; r < rows && r + step < rows && ShownRowIs(model, r, r + step); ++r) gain += RowCost(model, r);
        const int last = r - 1;
        // The row that comes in is blank and must be sent whole.
        const int incoming = up ? last + 1 : first - 1;
        gain -= kColumns + kRunCost - 1 - RowCost(model, incoming);
        if (gain > best_gain) {
          best_gain = gain;
          best_up = up;
          best_top = up ? first : first - 1;
          best_bottom = up ? last + 1 : last;
        }
      }
    }
    if (best_top < 0) break;
    planned_scrolls_[planned_count_++] = PlannedScroll{best_top, best_bottom, best_up};
    Scroll(model, best_top, best_bottom, best_up);
    scrolled = true;
  }
  return scrolled;
}

bool TerminalWriter::BuildScrollsIntoBlanks(host::ScreenModel& model) {
  if (!abilities_.erase_in_background || planned_count_ == 0) return false;
  const PlannedScroll* plan = planned_scrolls_;
  const int planned = planned_count_;
  // The colours may change for the scrolls: cells that need the ones in effect go first.
  if (attribute_known_) {
    CellFilter outside;
    outside.attribute = attribute_;
    for (int i = 0; i < planned; ++i)
      for (int r = plan[i].top0; r <= plan[i].bottom0; ++r) outside.rows &= ~(1u << r);
    BuildCells(model, 0, outside);
  }
  for (int i = 0; i < planned; ++i) {
    const PlannedScroll& scroll = plan[i];
    const int incoming = scroll.up ? scroll.bottom0 : scroll.top0;
    Scroll(model, scroll.top0, scroll.bottom0, scroll.up, CommonBlank(model, incoming * kColumns, kColumns));
  }
  return true;
}

void TerminalWriter::Scroll(host::ScreenModel& model, int top0, int bottom0, bool up, int blank_colours) {
  // The row that comes in is erased in the colours in effect.
  if (blank_colours >= 0) SetAttribute(static_cast<uint8_t>(blank_colours));
  frame_ += "\x1b[";
  AppendNumber(frame_, top0 + 1);
  frame_ += ';';
  AppendNumber(frame_, bottom0 + 1);
  frame_ += "r\x1b[";
  AppendNumber(frame_, (up ? bottom0 : top0) + 1);
  frame_ += up ? "H\x1b" "D" : "H\x1b" "M";
  frame_ += "\x1b[r";
  // Setting the region homes the cursor on most terminals; where it ends is not relied on.
  caret_known_ = false;
  const int incoming = up ? bottom0 : top0;
  if (up) {
    std::memmove(&shadow_[top0 * kColumns], &shadow_[(top0 + 1) * kColumns], sizeof(Cell) * kColumns * (bottom0 - top0));
  } else {
    std::memmove(&shadow_[(top0 + 1) * kColumns], &shadow_[top0 * kColumns], sizeof(Cell) * kColumns * (bottom0 - top0));
  }
  for (int c = 0; c < kColumns; ++c) {
    Cell& cell = shadow_[incoming * kColumns + c];
    if (blank_colours >= 0) {
      cell = Cell{' ', static_cast<uint8_t>(blank_colours), true};
    } else {
      cell.known = false;
    }
  }
  std::memset(&model.touched[incoming * kColumns], 1, kColumns);
}

void TerminalWriter::Flush(host::ScreenModel& model) {
  BuildFrame(model, false);
  Send();
}

void TerminalWriter::BuildFrame(host::ScreenModel& model, bool releasing) {
  const bool visible = !(model.cursor_start & 0x20);
  // Hidden before the cells are drawn, shown only once the caret is in place.
  if (!visible && (!visibility_known_ || cursor_visible_)) frame_ += "\x1b[?25l";
  if (model.placed) {
    // A hidden cursor is placed only once it shows again, or when the terminal is handed on.
    const bool place_caret = visible || releasing;
    if (wipe_pending_) {
      wipe_pending_ = false;
      ClearTo(model);
      BuildBody(model, place_caret);
    } else if (TouchedCells(model) > kFewCells) {
      BuildShortestBody(model, place_caret);
    } else {
      BuildBody(model, place_caret);
    }
  }
  if (visible && (!visibility_known_ || !cursor_visible_)) frame_ += "\x1b[?25h";
  cursor_visible_ = visible;
  visibility_known_ = true;
}

void TerminalWriter::BuildBody(host::ScreenModel& model, bool place_caret, int first_cell, bool colours_in_effect_first) {
  if (colours_in_effect_first && attribute_known_) {
    CellFilter in_effect;
    in_effect.attribute = attribute_;
    BuildCells(model, first_cell, in_effect);
  }
  BuildCells(model, first_cell);
  if (!place_caret) return;
  const int column0 = model.column - 1 < VisibleColumns() ? model.column - 1 : VisibleColumns() - 1;
  const int row0 = model.row - 1 < VisibleRows() ? model.row - 1 : VisibleRows() - 1;
  MoveTo(column0, row0);
}

void TerminalWriter::Save(const host::ScreenModel& model, State& state) const {
  std::memcpy(state.shadow, shadow_, sizeof shadow_);
  std::memcpy(state.touched, model.touched, sizeof model.touched);
  state.caret_known = caret_known_;
  state.caret_column = caret_column_;
  state.caret_row = caret_row_;
  state.attribute_known = attribute_known_;
  state.attribute = attribute_;
}

void TerminalWriter::Restore(const State& state, host::ScreenModel& model) {
  std::memcpy(shadow_, state.shadow, sizeof shadow_);
  std::memcpy(model.touched, state.touched, sizeof model.touched);
  caret_known_ = state.caret_known;
  caret_column_ = state.caret_column;
  caret_row_ = state.caret_row;
  attribute_known_ = state.attribute_known;
  attribute_ = state.attribute;
}

bool TerminalWriter::Prepare(host::ScreenModel& model, Way way) {
  switch (way) {
    case Way::kScrolled: return BuildScrolls(model);  // nothing scrolled: nothing changed
    case Way::kScrolledIntoBlanks: return BuildScrollsIntoBlanks(model);
    case Way::kAsShown: return true;
    case Way::kCleared:
      if (!MayClear(model)) return false;
      ClearTo(model);
      return true;
  }
  return false;
}

int TerminalWriter::FirstChangeInCurrentColours(const State& state, const host::ScreenModel& model) const {
  if (!state.attribute_known) return 0;
  const int rows = VisibleRows(), columns = VisibleColumns();
  const bool whole_screen = rows == kRows && columns == kColumns;
  bool other_colours_before = false;
  for (int i = 0; i < kColumns * kRows; ++i) {
    if (!state.touched[i] || (!whole_screen && (i / kColumns >= rows || i % kColumns >= columns))) continue;
    if (Shows(state.shadow[i], &model.colour[i * 2])) continue;
    if (model.colour[i * 2 + 1] == state.attribute) return other_colours_before ? i : 0;
    other_colours_before = true;
  }
  return 0;
}

int TerminalWriter::FirstChangeOnCaretRow(const State& state, const host::ScreenModel& model) const {
  if (!state.caret_known || !state.attribute_known || state.caret_row >= VisibleRows()) return -1;
  for (int column = 0; column < VisibleColumns(); ++column) {
    const int i = state.caret_row * kColumns + column;
    if (!state.touched[i]) continue;
    if (Shows(state.shadow[i], &model.colour[i * 2])) continue;
    if (model.colour[i * 2 + 1] == state.attribute) return i;
  }
  return -1;
}

// Builds the frame each way that may pay, after scrolls of moved rows (with or without the rows
// they bring in erased), over the terminal as it is and after a clear, and keeps the shortest.
// The shortest way is built again from the state its scrolls or clear left, kept for that:
// starting with the cells in the colours in effect, where those do not come first, and from the
// caret's row with all cells in those colours first.
void TerminalWriter::BuildShortestBody(host::ScreenModel& model, bool place_caret) {
  const size_t start = frame_.size();
  const Bounds at_least = BytesToSendAtLeast(model);
  Save(model, before_);
  std::string shortest;
  bool built = false;
  bool pristine = true;  // the writer is as it was before the frame
  bool shortest_is_current = false;  // the writer is as the shortest frame left it
  int shortest_way = 0;
  size_t shortest_prepared = 0;  // the bytes of its scrolls or clear
  auto keep_if_shortest = [&](int way, size_t prepared) {
    shortest_is_current = !built || frame_.size() - start < shortest.size();
    if (shortest_is_current) {
      shortest.assign(frame_, start, std::string::npos);
      shortest_way = way;
      shortest_prepared = prepared;
    }
    built = true;
  };
  auto leave = [&](const State& state) {
    if (shortest_is_current) Save(model, shortest_after_);
    Restore(state, model);
    frame_.resize(start);
    shortest_is_current = false;
  };
  // The plain scrolls come first: the way into blanks takes their plan.
  constexpr Way kWays[kWayCount] = {Way::kScrolled, Way::kScrolledIntoBlanks, Way::kAsShown, Way::kCleared};
  for (int way = 0; way < kWayCount; ++way) {
    if (kWays[way] == Way::kAsShown && built && at_least.as_shown >= shortest.size()) continue;
    if (kWays[way] == Way::kCleared && built && at_least.cleared >= shortest.size()) continue;
    if (!pristine) {
      leave(before_);
      pristine = true;
    }
    if (!Prepare(model, kWays[way])) continue;
    pristine = false;
    Save(model, prepared_[way]);
    const size_t prepared = frame_.size() - start;
    BuildBody(model, place_caret);
    keep_if_shortest(way, prepared);
  }
  auto build_again = [&](int first_cell, bool colours_in_effect_first) {
    leave(prepared_[shortest_way]);
    frame_.append(shortest, 0, shortest_prepared);
    BuildBody(model, place_caret, first_cell, colours_in_effect_first);
    keep_if_shortest(shortest_way, shortest_prepared);
  };
  if (built) {
    const int may_start_at = FirstChangeInCurrentColours(prepared_[shortest_way], model);
    const int on_caret_row = FirstChangeOnCaretRow(prepared_[shortest_way], model);
    if (may_start_at > 0) build_again(may_start_at, false);
    // Where the caret is, and in its colours all that needs them before the rest.
    if (on_caret_row >= 0) build_again(on_caret_row, true);
  }
  if (!shortest_is_current) {
    Restore(shortest_after_, model);
    frame_.resize(start);
    frame_ += shortest;
  }
}

void TerminalWriter::Release(host::ScreenModel& model) { ReleaseWith(model, ""); }

// The new line goes out after the colours are reset, so that a line the terminal scrolls in
// is blank in the shell's colours.
void TerminalWriter::ReleaseAtExit(host::ScreenModel& model) { ReleaseWith(model, model.placed ? "\r\n" : ""); }

void TerminalWriter::AppendStreamRestore() {
  if (stream_coloured_) frame_ += "\x1b[0m";
  if (!visibility_known_ || !cursor_visible_) frame_ += "\x1b[?25h";
}

void TerminalWriter::ReleaseWith(host::ScreenModel& model, const char* tail) {
  BuildFrame(model, true);
  if (model.placed) {
    frame_ += kRestore;
  } else {
    AppendStreamRestore();
  }
  frame_ += tail;
  if (*tail) caret_known_ = false;
  Send();
  attribute_known_ = false;
  stream_coloured_ = false;
  cursor_visible_ = true;
  visibility_known_ = true;
}

void TerminalWriter::ReleaseStream() {
  AppendStreamRestore();
  Send();
  attribute_known_ = false;
  stream_coloured_ = false;
}

void TerminalWriter::Send() {
  if (frame_.empty()) return;
  sink_(frame_.data(), frame_.size());
  frame_.clear();
}

}  // namespace posix
