// A small terminal for the tests: replays the bytes the writer sends and keeps the grid they
// leave, so that a test can compare every cell with the screen model. It knows only the
// sequences the writer may send; anything else is recorded as an error. It erases and scrolls
// as a terminal with bce does, in the current colours.
#pragma once
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

namespace terminal_test {

struct VtCell {
  char32_t glyph = 0;  // 0: never written
  int foreground = -1;  // SGR code 30-37/90-97, or 0x1000000 | RGB; -1: terminal default
  int background = -1;  // SGR code 40-47, or 0x1000000 | RGB
  bool blink = false;
};

class VirtualTerminal {
 public:
  VirtualTerminal(int columns = 80, int rows = 25) : columns_(columns), rows_(rows), cells_(columns * rows) {}

  void Replay(const std::string& bytes) {
    for (unsigned char b : bytes) Byte(b);
  }

  const VtCell& At(int column0, int row0) const { return cells_[row0 * columns_ + column0]; }
  // Whether the scrolling region is the whole screen, as a shell expects it.
  bool WholeScreenScrolls() const { return top_ == 0 && bottom_ == rows_ - 1; }
  int column = 0;
  int row = 0;
  // As a terminal without xenl: a glyph in the last column moves the cursor on at once.
  bool wraps_at_once = false;
  bool cursor_visible = true;
  int bells = 0;
  int glyphs_written = 0;
  std::vector<std::string> errors;

 private:
  void Byte(unsigned char b) {
    if (state_ == kCsi) {
      sequence_ += static_cast<char>(b);
      if (b >= 0x40 && b <= 0x7E) {
        Csi();
        state_ = kGround;
      }
      return;
    }
    if (state_ == kEscape) {
      if (b == '[') {
        state_ = kCsi;
        sequence_.clear();
      } else if (b == 'D' || b == 'M') {
        Index(b == 'D');
        state_ = kGround;
      } else {
        errors.push_back("ESC " + std::string(1, static_cast<char>(b)));
        state_ = kGround;
      }
      return;
    }
    if (utf8_left_) {
      code_point_ = (code_point_ << 6) | (b & 0x3F);
      if (--utf8_left_ == 0) Put(code_point_);
      return;
    }
    switch (b) {
      case 0x1B: state_ = kEscape; return;
      case '\r': column = 0; wrap_pending_ = false; return;
      case '\n': if (row + 1 < rows_) ++row; else errors.push_back("scrolled"); wrap_pending_ = false; return;
      case '\a': ++bells; return;
      case '\b': if (column > 0) --column; wrap_pending_ = false; return;
      default: break;
    }
    if (b < 0x20) {
      errors.push_back("control " + std::to_string(b));
    } else if (b < 0x80) {
      Put(b);
    } else if ((b & 0xE0) == 0xC0) {
      code_point_ = b & 0x1F;
      utf8_left_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      code_point_ = b & 0x0F;
      utf8_left_ = 2;
    } else {
      errors.push_back("bad UTF-8");
    }
  }

  void Put(char32_t glyph) {
    if (wrap_pending_) {
      wrap_pending_ = false;
      column = 0;
      if (row + 1 < rows_) ++row; else errors.push_back("scrolled");
    }
    if (column >= columns_ || row >= rows_) {
      errors.push_back("off the terminal");
      return;
    }
    cells_[row * columns_ + column] = VtCell{glyph, foreground_, background_, blink_};
    ++glyphs_written;
    if (column + 1 < columns_) {
      ++column;
    } else if (wraps_at_once) {
      column = 0;
      if (row + 1 < rows_) ++row; else errors.push_back("scrolled");
    } else {
      wrap_pending_ = true;
    }
  }

  // As a terminal with bce: erased cells take the pen's colours, not its blink.
  void Erase(int from, int count) {
    for (int i = from; i < from + count; ++i) cells_[i] = VtCell{U' ', foreground_, background_, false};
  }

  // Index (down) or reverse index (up); at the region's edge the region scrolls.
  void Index(bool down) {
    wrap_pending_ = false;
    if (down ? row != bottom_ : row != top_) {
      if (down ? row + 1 < rows_ : row > 0) row += down ? 1 : -1;
      return;
    }
    ++scrolls;
    const int width = columns_;
    if (down) {
      std::copy(cells_.begin() + (top_ + 1) * width, cells_.begin() + (bottom_ + 1) * width, cells_.begin() + top_ * width);
      Erase(bottom_ * width, width);
    } else {
      std::copy_backward(cells_.begin() + top_ * width, cells_.begin() + bottom_ * width, cells_.begin() + (bottom_ + 1) * width);
      Erase(top_ * width, width);
    }
  }

  std::vector<int> Parameters(const std::string& body) {
    std::vector<int> values;
    int value = 0;
    bool any = false;
    for (char c : body) {
      if (c == ';') {
        values.push_back(any ? value : 0);
        value = 0;
        any = false;
      } else {
        value = value * 10 + (c - '0');
        any = true;
      }
    }
    values.push_back(any ? value : 0);
    return values;
  }

  void Csi() {
    const char final_byte = sequence_.back();
    const std::string body = sequence_.substr(0, sequence_.size() - 1);
    if (sequence_ == "?25l" || sequence_ == "?25h") {
      cursor_visible = sequence_ == "?25h";
      return;
    }
    for (char c : body)
      if (!(c >= '0' && c <= '9') && c != ';') {
        errors.push_back("CSI " + sequence_);
        return;
      }
    std::vector<int> p = Parameters(body);
    wrap_pending_ = false;
    switch (final_byte) {
      case 'H':
        row = (p.size() > 0 && p[0] ? p[0] : 1) - 1;
        column = (p.size() > 1 && p[1] ? p[1] : 1) - 1;
        break;
      case 'G':
        column = (p[0] ? p[0] : 1) - 1;
        break;
      case 'C':
        column = std::min(column + (p[0] ? p[0] : 1), columns_ - 1);
        break;
      case 'D':
        column = std::max(column - (p[0] ? p[0] : 1), 0);
        break;
      case 'J':
        if (p[0] == 2) {
          Erase(0, columns_ * rows_);
          ++wipes;
        } else {
          errors.push_back("CSI " + sequence_);
        }
        break;
      case 'K':
        if (p[0] == 0) Erase(row * columns_ + column, columns_ - column);
        else errors.push_back("CSI " + sequence_);
        ++erases;
        break;
      case '@': {
        // Inserted blanks push the rest of the row to the right; what passes the edge is gone.
        const int count = std::min(p[0] ? p[0] : 1, columns_ - column);
        const auto start = cells_.begin() + row * columns_ + column, end = cells_.begin() + (row + 1) * columns_;
        std::copy_backward(start, end - count, end);
        Erase(row * columns_ + column, count);
        break;
      }
      case 'X':
        Erase(row * columns_ + column, std::min(p[0] ? p[0] : 1, columns_ - column));
        ++erases;
        break;
      case 'r':
        top_ = (p.size() > 0 && p[0] ? p[0] : 1) - 1;
        bottom_ = (p.size() > 1 && p[1] ? p[1] : rows_) - 1;
        row = column = 0;
        break;
      case 'm':
        ++sgr_count;
        for (size_t i = 0; i < p.size(); ++i) {
          const int v = p[i];
          if (v == 0) {
            foreground_ = background_ = -1;
            blink_ = false;
          } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
            foreground_ = v;
          } else if (v >= 40 && v <= 47) {
            background_ = v;
          } else if (v == 5 || v == 25) {
            blink_ = v == 5;
          } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
            const int rgb = 0x1000000 | (p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4];
            (v == 38 ? foreground_ : background_) = rgb;
            i += 4;
          } else {
            errors.push_back("SGR " + std::to_string(v));
          }
        }
        break;
      default:
        errors.push_back("CSI " + sequence_);
    }
  }

 public:
  int sgr_count = 0;
  int wipes = 0;
  int erases = 0;
  int scrolls = 0;

 private:
  enum State { kGround, kEscape, kCsi };
  int columns_;
  int rows_;
  int top_ = 0;
  int bottom_ = rows_ - 1;
  std::vector<VtCell> cells_;
  State state_ = kGround;
  std::string sequence_;
  char32_t code_point_ = 0;
  int utf8_left_ = 0;
  bool wrap_pending_ = false;
  int foreground_ = -1;
  int background_ = -1;
  bool blink_ = false;
};

}  // namespace terminal_test
