/*
 * Draws boxes, dialogs and single attributes on an 80 by 25 text screen and compares the result
 * with a model computed here. The fixture first fills the colour buffer with a pattern that
 * depends on the cell's position. ExpectScreenShows then recomputes that pattern, lays the
 * expected frame and shadow over it and compares cell by cell, so damage outside the box also
 * fails. The model assumes a single box on a fresh pattern, which is why the table-driven tests
 * call SetUp again for each case.
 */
#include <array>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

using headless::Attribute;
using headless::Char;

constexpr uint8_t kBoxAttribute = 0x1F;
constexpr uint8_t kShadow = 0x07;

// Every cell different, so that a stray write anywhere shows.
uint8_t BackgroundChar(int column, int row) { return static_cast<uint8_t>('!' + (column * 7 + row * 3) % 90); }
// Values run from 0x20 to 0x6F, so an untouched cell can never pass for one in kBoxAttribute or
// kShadow.
uint8_t BackgroundAttribute(int column, int row) { return static_cast<uint8_t>(0x20 + (column + row) % 0x50); }

void FillScreen() {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      // Two bytes per cell, character first: column 80 of row 25 gives (24 * 80 + 79) * 2 = 3998,
      // with its attribute at 3999.
      uint16_t offset = static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2);
      platform::VideoWrite(platform::VideoBuffer::kColour, offset, BackgroundChar(column, row));
      platform::VideoWrite(platform::VideoBuffer::kColour, offset + 1, BackgroundAttribute(column, row));
    }
}

// Edges are inclusive and 1-based. They are int because a box may lie partly or wholly off the
// screen, beyond the 16-bit range of the drawing arguments.
struct Box {
  int left, top, right, bottom;
  bool shadow;
  uint8_t style;
};

using FrameChars = std::array<uint8_t, 6>;  // corners TL TR BL BR, horizontal, vertical
// Indexed by style, 0 to 6. Styles 3 to 6 repeat one character for the whole frame; the inside is
// blank all the same.
constexpr FrameChars kStyles[7] = {
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}, {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3}, {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1}, {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
};

// Checks every cell of the screen against the box drawn over FillScreen().
void ExpectScreenShows(const Box& box) {
  const FrameChars& f = kStyles[box.style];
  int wrong = 0;
  // Only screen cells are visited, so a box with edges outside needs no clipping here.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      uint8_t ch = BackgroundChar(column, row);
      uint8_t attribute = BackgroundAttribute(column, row);
      bool in_box = column >= box.left && column <= box.right && row >= box.top && row <= box.bottom;
      if (in_box) {
        bool left = column == box.left, right = column == box.right;
        attribute = kBoxAttribute;
        if (row == box.bottom) {
          ch = left ? f[2] : right ? f[3] : f[4];
        } else if (row == box.top) {
          ch = left ? f[0] : right ? f[1] : f[4];
        } else {
          ch = left || right ? f[5] : ' ';
        }
      }
      // The shadow is shifted two columns right and one row down. A box from 10,6 to 69,19 darkens
      // columns 12 to 71 of row 20, and columns 70 and 71 of rows 7 to 20.
      bool under = row == box.bottom + 1 && column >= box.left + 2 && column <= box.right + 2;
      bool beside = column >= box.right + 1 && column <= box.right + 2 && row >= box.top + 1 && row <= box.bottom + 1;
      // Only the attribute changes; ch still holds the background character. Both strips lie
      // outside the box, so this never overrides the frame.
      if (box.shadow && (under || beside)) attribute = kShadow;
      if (Char(column, row) != ch || Attribute(column, row) != attribute) {
        // Caps the detailed messages at five cells; the check after the loops reports the full
        // count.
        if (++wrong <= 5)
          ADD_FAILURE() << "cell " << column << "," << row << ": " << int{Char(column, row)} << "/"
                        << int{Attribute(column, row)} << ", expected " << int{ch} << "/" << int{attribute};
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

class Boxes : public headless::Fixture {
 protected:
  void SetUp() override {
    headless::Fixture::SetUp();
    FillScreen();
    platform::ConsoleSetAttribute(kBoxAttribute);
  }
};

TEST_F(Boxes, DialogsAreCentredRoundingDown) {
  struct Case {
    uint8_t w, h, shadow;
    uint8_t top;
    Box box;
  };
  // The expected left edge is (80 - w) / 2 and the top (25 - h) / 2, used as 1-based positions:
  // width 63 gives 8, so the box spans 8 to 70.
  const Case cases[] = {
      {64, 9, 1, 8, {8, 8, 71, 16, true, 0}},
      {63, 21, 0, 2, {8, 2, 70, 22, false, 0}},
      {40, 5, 1, 10, {20, 10, 59, 14, true, 0}},
      {78, 23, 1, 1, {1, 1, 78, 23, true, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.w} << "x" << int{c.h});
    SetUp();
    EXPECT_EQ(OpenDialog(c.w, c.h, c.shadow, 0), c.top);
    ExpectScreenShows(c.box);
  }
}

TEST_F(Boxes, FramesShadowsAndTheCursorAfterwards) {
  struct Case {
    int16_t x, y, w, h;
    uint8_t shadow, style;
    Box box;
    headless::Position cursor;
  };
  // The cursor is expected just right of the frame on the last inside row: right edge 69 and
  // bottom 19 give 70,18. At right edge 80 it wraps to column 1 of the next row.
  const Case cases[] = {
      {10, 6, 60, 14, 1, 0, {10, 6, 69, 19, true, 0}, {70, 18}},
      {1, 1, 80, 24, 0, 0, {1, 1, 80, 24, false, 0}, {1, 24}},  // inside lines end in column 80
      {30, 4, 20, 6, 2, 1, {30, 4, 49, 9, false, 1}, {50, 8}},   // only a flag of exactly 1 shadows
      {30, 4, 20, 6, 255, 2, {30, 4, 49, 9, false, 2}, {50, 8}},
      {5, 5, 2, 4, 1, 2, {5, 5, 6, 8, true, 2}, {7, 7}},         // width 2: corners, no inside
      {5, 5, 10, 2, 1, 3, {5, 5, 14, 6, true, 3}, {14, 6}},      // height 2: ends on the bottom line
      {20, 10, 8, 3, 1, 4, {20, 10, 27, 12, true, 4}, {28, 11}},
      {20, 10, 8, 3, 1, 5, {20, 10, 27, 12, true, 5}, {28, 11}},
      {20, 10, 8, 3, 1, 6, {20, 10, 27, 12, true, 6}, {28, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "DrawBox(" << c.x << "," << c.y << "," << c.w << "," << c.h << ","
                                      << int{c.shadow} << "," << int{c.style} << ")");
    SetUp();
    DrawBox(c.x, c.y, c.w, c.h, c.shadow, c.style);
    ExpectScreenShows(c.box);
    EXPECT_EQ(headless::CursorPosition().column, c.cursor.column);
    EXPECT_EQ(headless::CursorPosition().row, c.cursor.row);
  }
}

TEST_F(Boxes, ShadowKeepsTheCharactersUnderIt) {
  DrawBox(10, 6, 60, 14, 1, 0);
  for (int column = 12; column <= 71; ++column) {
    EXPECT_EQ(Char(column, 20), BackgroundChar(column, 20));
    EXPECT_EQ(Attribute(column, 20), kShadow);
  }
  // These three cells pin the shadow's limits: 71 is its last column, 72 is already outside, and
  // on row 20 it does not start before column 12.
  EXPECT_EQ(Char(71, 7), BackgroundChar(71, 7));
  EXPECT_EQ(Attribute(72, 7), BackgroundAttribute(72, 7));
  EXPECT_EQ(Attribute(11, 20), BackgroundAttribute(11, 20));
}

TEST_F(Boxes, StyleOutsideTheTableDrawsTheDoubleFrame) {
  for (uint8_t style : {7, 8, 100, 255}) {
    SCOPED_TRACE(int{style});
    SetUp();
    DrawBox(10, 5, 20, 6, 1, style);
    // Style 0 is passed instead of the tested one, since kStyles has no entry beyond 6.
    ExpectScreenShows({10, 5, 29, 10, true, 0});
  }
}

TEST_F(Boxes, BoxesBeyondTheScreenAreClipped) {
  struct Case {
    int16_t x, y, w, h;
  };
  const Case cases[] = {
      {70, 20, 20, 10},   // over the right and the bottom edge: no scroll from the last cell
      {-5, -3, 20, 10},   // over the left and the top edge
      {1, 1, 80, 25},     // the whole screen, last cell included
      {79, 24, 2, 2},     // bottom-right corner in the last cell
      {-10, 5, 200, 4},   // wider than the screen on both sides
      {100, 30, 10, 10},  // wholly off the screen
      {-32768, -32768, 32767, 32767},
      {32767, 32767, 32767, 32767},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "DrawBox(" << c.x << "," << c.y << "," << c.w << "," << c.h << ")");
    SetUp();
    DrawBox(c.x, c.y, c.w, c.h, 1, 0);
    // The sums are done in int, so 32767 + 32767 - 1 stays 65533 instead of wrapping. For -32768
    // the right edge is -2 and the shadow ends at column 0, just short of the screen.
    ExpectScreenShows({c.x, c.y, c.x + c.w - 1, c.y + c.h - 1, true, 0});
  }
}

TEST_F(Boxes, CellAttributeOnlyOnTheScreen) {
  SetCellAttribute(80, 25, 0x4F);
  SetCellAttribute(1, 1, 0x4E);
  EXPECT_EQ(Attribute(80, 25), 0x4F);
  EXPECT_EQ(Attribute(1, 1), 0x4E);
  EXPECT_EQ(Char(80, 25), BackgroundChar(80, 25));
  // Restores the two cells changed above, as the comparison below expects the plain pattern.
  SetUp();
  // Without a column check, 81,1 would land on offset 160, which is column 1 of row 2.
  for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {81, 25}, {-1, -1}, {82, 26}})
    SetCellAttribute(static_cast<int16_t>(column), static_cast<int16_t>(row), 0x4F);
  ExpectScreenShows({-10, -10, -10, -10, false, 0});  // nothing drawn
  // The other buffer must still hold blanks in 0x07 over its 2000 cells: even offsets are
  // characters, odd ones attributes.
  for (uint16_t offset = 0; offset < 4000; ++offset)
    ASSERT_EQ(platform::VideoRead(platform::VideoBuffer::kMonochrome, offset), offset % 2 ? 0x07 : ' ');
}

}  // namespace
