#include "platform/posix/terminal_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/host/screen_model.h"
#include "tests/terminal/pty_pair.h"
#include "tests/terminal/virtual_terminal.h"

namespace {

using posix::TerminalWriter;
using terminal_test::PtyPair;
using terminal_test::VirtualTerminal;

// DOS colour number to the SGR code a 16-colour terminal needs, written out by hand.
constexpr int kForegroundSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kBackgroundSgr[8] = {40, 44, 42, 46, 41, 45, 43, 47};
constexpr int kCga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                          0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void WriteAt(int column, int row, const char* cp437, uint8_t attribute) {
  host::Screen().attribute = attribute;
  host::ScreenGoto(static_cast<int16_t>(column), static_cast<int16_t>(row));
  for (const char* p = cp437; *p; ++p) host::ScreenWrite(static_cast<uint8_t>(*p));
}

// A screen with what the programs draw: a double frame, umlauts, shades, every colour, blink.
void DrawSampleScreen() {
  host::Screen().attribute = 0x17;
  host::ScreenClear();
  WriteAt(1, 1, "\xC9\xCD\xCD\xCD\xBB", 0x1B);
  WriteAt(1, 2, "\xBA Gr\x81\xE1" "e \xB0\xB1\xB2 \xBA", 0x1E);
  for (int colour = 0; colour < 16; ++colour) {
    WriteAt(1 + colour * 4, 5, "Ab\x84", static_cast<uint8_t>(colour | ((colour & 7) << 4)));
  }
  WriteAt(70, 25, "\x10" "blink", 0xCE);  // blinking yellow on red
  WriteAt(80, 24, "\xDB", 0x4F);          // the last column
  host::ScreenGoto(10, 12);
}

class TerminalWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    host::ScreenReset();
  }

  // Compares every cell the terminal shows with the model, and the cursor, where it shows.
  void ExpectTerminalShowsModel(const VirtualTerminal& vt, bool true_colour = false) {
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        const uint8_t ch = host::CellChar(static_cast<int16_t>(column + 1), static_cast<int16_t>(row + 1));
        const uint8_t attribute = host::CellAttribute(static_cast<int16_t>(column + 1), static_cast<int16_t>(row + 1));
        const auto& cell = vt.At(column, row);
        SCOPED_TRACE(testing::Message() << "column " << column + 1 << " row " << row + 1);
        ASSERT_EQ(cell.glyph, cp437::kGlyph[ch]);
        const int fg = true_colour ? 0x1000000 | kCga[attribute & 15] : kForegroundSgr[attribute & 15];
        const int bg = true_colour ? 0x1000000 | kCga[(attribute >> 4) & 7] : kBackgroundSgr[(attribute >> 4) & 7];
        ASSERT_EQ(cell.foreground, fg);
        ASSERT_EQ(cell.background, bg);
        ASSERT_EQ(cell.blink, (attribute & 0x80) != 0);
      }
    }
    if (!(host::Screen().cursor_start & 0x20)) {
      EXPECT_EQ(vt.column, host::Screen().column - 1);
      EXPECT_EQ(vt.row, host::Screen().row - 1);
    }
    EXPECT_TRUE(vt.errors.empty()) << vt.errors.front();
  }

  // For one case of a table: the screen model reset, and a writer that has sent nothing yet
  // to a terminal with the abilities given.
  TerminalWriter FreshWriter(const TerminalWriter::Abilities& abilities = {}) {
    host::ScreenReset();
    TerminalWriter fresh{TerminalWriter::FileSink(pty.slave())};
    fresh.SetAbilities(abilities);
    return fresh;
  }

  PtyPair pty;
  TerminalWriter writer{TerminalWriter::FileSink(pty.slave())};
};

TEST_F(TerminalWriterTest, FirstFrameDrawsEveryCellWithExplicitColoursAndGlyphs) {
  DrawSampleScreen();
  writer.Flush(host::Screen());
  const std::string frame = pty.Take();
  VirtualTerminal vt;
  vt.Replay(frame);
  ExpectTerminalShowsModel(vt);
  EXPECT_EQ(vt.glyphs_written, 2000);
  EXPECT_EQ(vt.wipes, 1) << "the shell's text beside the DOS screen goes";
  // The glyphs as UTF-8: the frame corner, u umlaut, sharp s, the light shade.
  for (const char* utf8 : {"\xE2\x95\x94", "\xC3\xBC", "\xC3\x9F", "\xE2\x96\x91"}) EXPECT_NE(frame.find(utf8), std::string::npos) << utf8;
}

TEST_F(TerminalWriterTest, TrueColourSendsTheCgaPalette) {
  writer.SetTrueColour(true);
  DrawSampleScreen();
  writer.Flush(host::Screen());
  const std::string frame = pty.Take();
  VirtualTerminal vt;
  vt.Replay(frame);
  ExpectTerminalShowsModel(vt, true);
  EXPECT_NE(frame.find("48;2;170;85;0"), std::string::npos);  // brown is not dark yellow
}

TEST_F(TerminalWriterTest, LaterFramesSendOnlyTheCellsThatChanged) {
  DrawSampleScreen();
  writer.Flush(host::Screen());
  VirtualTerminal vt;
  vt.Replay(pty.Take());

  // Rewriting cells with what they hold already is no change.
  WriteAt(1, 2, "\xBA Gr\x81\xE1" "e", 0x1E);
  host::ScreenGoto(10, 12);
  writer.Flush(host::Screen());
  EXPECT_EQ(pty.Take(), "");

  WriteAt(3, 2, "X", 0x1E);          // same colours
  WriteAt(40, 10, "\x84", 0x1E);      // new colours on a cell of the cleared screen
  WriteAt(41, 10, "Y", 0x4E);         // only the background differs from its left neighbour
  host::ScreenVideoWrite(2 * (20 * 80 + 5) + 1, 0x71);
  host::ScreenGoto(41, 10);
  writer.Flush(host::Screen());
  const std::string frame = pty.Take();
  vt.glyphs_written = 0;
  vt.Replay(frame);
  ExpectTerminalShowsModel(vt);
  EXPECT_EQ(vt.glyphs_written, 4);
  EXPECT_NE(frame.find("\x1b[41mY"), std::string::npos) << "one SGR with just the changed part";
  EXPECT_LT(frame.size(), 60u);
}

TEST_F(TerminalWriterTest, EachMoveTakesTheShortestSequence) {
  struct Case {
    int column1, row1;  // a first cell written, in the colours in effect
    int column2, row2;  // the next
    uint8_t attribute2;
    const char* expected;
  } cases[] = {
      {10, 7, 30, 7, 0x17, "\x1b[7;10Ha\x1b[30Gb"},      // along the row: the column
      {50, 7, 55, 7, 0x17, "\x1b[7;50Ha\x1b[4Cb"},       // a short way on: the relative move
      {50, 7, 48, 7, 0x17, "\x1b[7;48Hb a\x1b[2D"},      // a gap the terminal shows; then back to the caret
      {2, 2, 4, 2, 0x1E, "\x1b[2;2Ha\x1b[93mGb"},        // a gap in the next cell's colours: they go first
      {50, 7, 1, 8, 0x17, "\x1b[7;50Ha\r\nb"},           // the next row's start
      {50, 7, 3, 8, 0x17, "\x1b[7;50Ha\r\n  b"},          // near it, over cells it shows
      {50, 7, 9, 8, 0x17, "\x1b[7;50Ha\x1b[8;9Hb"},      // further: no shorter than the place itself
      {50, 7, 2, 12, 0x17, "\x1b[7;50Ha\x1b[12H b"},    // elsewhere next to a row's start: over the cell
      {50, 7, 1, 12, 0x17, "\x1b[7;50Ha\x1b[12Hb"},       // elsewhere: no column 1 given
      {1, 1, 50, 7, 0x17, "\x1b[Ha\x1b[7;50Hb"},          // home: no place given at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TerminalWriter local = FreshWriter();
    DrawSampleScreen();
    local.Flush(host::Screen());
    VirtualTerminal vt;
    vt.Replay(pty.Take());
    WriteAt(c.column1, c.row1, "a", 0x17);
    WriteAt(c.column2, c.row2, "b", c.attribute2);
    host::ScreenGoto(static_cast<int16_t>(c.column2 + 1), static_cast<int16_t>(c.row2));
    local.Flush(host::Screen());
    const std::string frame = pty.Take();
    EXPECT_EQ(frame, c.expected);
    vt.Replay(frame);
    ExpectTerminalShowsModel(vt);
  }
}

// A frame that changes a header cell and a text row: the cells in the colours in effect go out
// first, so that the colours change once, not there and back.
TEST_F(TerminalWriterTest, CellsInTheColoursInEffectGoOutFirst) {
  const std::string text(50, 'b');
  struct Case {
    const char* name;
    uint8_t in_effect;        // the colours the frame before ended in
    std::string expected;
    std::string top_down;     // the same change sent from the top, where that is longer
  } cases[] = {
      {"the text's colours", 0x1E, "\x1b[3H" + text + "\x1b[1;9H\x1b[30;47m2\x1b[25H",
       "\x1b[1;9H\x1b[30;47m2\x1b[3H\x1b[93;44m" + text + "\x1b[25H"},
      {"the header's colours", 0x70, "\x1b[1;9H2\x1b[3H\x1b[93;44m" + text + "\x1b[25H", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalWriter local = FreshWriter();
    host::Screen().attribute = 0x1E;
    host::ScreenClear();
    WriteAt(1, 1, "Zeile   1", 0x70);
    host::ScreenGoto(1, 25);
    local.Flush(host::Screen());
    VirtualTerminal vt;
    vt.Replay(pty.Take());
    WriteAt(70, 20, "p", c.in_effect);
    host::ScreenGoto(1, 25);
    local.Flush(host::Screen());
    vt.Replay(pty.Take());

    WriteAt(9, 1, "2", 0x70);
    WriteAt(1, 3, text.c_str(), 0x1E);
    host::ScreenGoto(1, 25);
    VirtualTerminal before = vt;
    local.Flush(host::Screen());
    const std::string frame = pty.Take();
    EXPECT_EQ(frame, c.expected);
    vt.Replay(frame);
    ExpectTerminalShowsModel(vt);
    if (!c.top_down.empty()) {
      before.Replay(c.top_down);
      ExpectTerminalShowsModel(before);
      EXPECT_LT(frame.size(), c.top_down.size());
    }
  }
}

TEST_F(TerminalWriterTest, CursorHidesAndComesBackVisibleOnRelease) {
  DrawSampleScreen();
  host::Screen().cursor_start = 0x20;
  host::Screen().cursor_end = 0;
  writer.Flush(host::Screen());
  const std::string hidden = pty.Take();
  EXPECT_EQ(hidden.rfind("\x1b[?25l", 0), 0u) << "hidden before the cells are drawn";
  EXPECT_EQ(hidden.find("\x1b[?25h"), std::string::npos);

  // The start-up shape again: placed only now, as a hidden cursor needs no place.
  host::Screen().cursor_start = 6;
  host::Screen().cursor_end = 7;
  writer.Flush(host::Screen());
  EXPECT_EQ(pty.Take(), "\x1b[12;10H\x1b[?25h");

  host::Screen().cursor_start = 0x20;
  WriteAt(5, 5, "z", 0x17);
  writer.Release(host::Screen());
  const std::string last = pty.Take();
  VirtualTerminal vt;
  vt.Replay(hidden + last);
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_EQ(vt.row, 4);
  EXPECT_EQ(vt.column, 5);
  const std::string tail = "\x1b[0m\x1b[?25h";
  ASSERT_GE(last.size(), tail.size());
  EXPECT_EQ(last.substr(last.size() - tail.size()), tail);
}

// One write per frame: the terminal never shows half of one.
TEST(TerminalWriterWrites, EachFrameAndTheLastWithTheRestoreGoOutInOneWrite) {
  std::vector<std::string> writes;
  TerminalWriter writer([&](const char* data, size_t size) { writes.emplace_back(data, size); });
  host::ScreenReset();
  DrawSampleScreen();
  writer.Flush(host::Screen());
  writer.Flush(host::Screen());
  ASSERT_EQ(writes.size(), 1u) << "nothing changed, nothing sent";
  WriteAt(5, 5, "z", 0x17);
  writer.Release(host::Screen());
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_NE(writes[1].find('z'), std::string::npos);
  EXPECT_EQ(writes[1].substr(writes[1].size() - 10), "\x1b[0m\x1b[?25h");
}

TEST_F(TerminalWriterTest, AfterAChildOnlyCellsTheProgramWritesAreSent) {
  DrawSampleScreen();
  writer.Flush(host::Screen());
  pty.Take();
  writer.Release(host::Screen());
  pty.Take();
  writer.AdoptChildScreen(host::Screen());
  writer.Flush(host::Screen());
  const std::string nothing = pty.Take();
  VirtualTerminal empty;
  empty.Replay(nothing);
  EXPECT_EQ(empty.glyphs_written, 0);

  // The same character as before still goes out: the child may have drawn over it.
  WriteAt(1, 1, "\xC9", 0x1B);
  writer.Flush(host::Screen());
  const std::string frame = pty.Take();
  VirtualTerminal vt;
  vt.Replay(frame);
  EXPECT_EQ(vt.wipes, 0) << "the child's output stays";
  EXPECT_EQ(vt.glyphs_written, 1);
  EXPECT_EQ(vt.At(0, 0).glyph, 0x2554u);
  EXPECT_EQ(vt.At(0, 0).foreground, 96);
  EXPECT_EQ(vt.At(0, 0).background, 44);
}

TEST_F(TerminalWriterTest, ASmallTerminalGetsWhatFitsAndTheRestWhenItGrows) {
  DrawSampleScreen();
  writer.SetViewport(40, 10);
  writer.Flush(host::Screen());
  VirtualTerminal small(40, 10);
  small.Replay(pty.Take());
  EXPECT_TRUE(small.errors.empty()) << small.errors.front();
  EXPECT_EQ(small.glyphs_written, 400);

  writer.SetViewport(100, 30);
  writer.Repaint(host::Screen());
  writer.Flush(host::Screen());
  VirtualTerminal vt;
  vt.Replay(pty.Take());
  ExpectTerminalShowsModel(vt);
}

constexpr TerminalWriter::Abilities kPlainTerminal{false, false};
constexpr TerminalWriter::Abilities kErasingTerminal{true, false};
constexpr TerminalWriter::Abilities kScrollingTerminal{false, true};

// The text of a line: what it starts with, then words from a place of its own, to length.
std::string LineText(std::string text, int line, size_t length) {
  static const std::string words = "Die Sammlung enthaelt Spiele, Werkzeuge und Lernprogramme fuer jeden Tag. ";
  for (size_t i = static_cast<size_t>(line) * 11; text.size() < length; ++i) text += words[i % words.size()];
  return text;
}

// A framed text window as the viewer has it: the frame on columns 1 and 80, text rows 3 to 22.
void DrawTextLine(int row, int line) {
  const std::string text = LineText(std::to_string(line) + " ", line, 40 + static_cast<size_t>(line * 7 % 30));
  WriteAt(3, row, "                                                                            ", 0x1F);
  WriteAt(3, row, text.c_str(), 0x1E);
}

void DrawTextWindow(int first_line) {
  host::Screen().attribute = 0x1F;
  host::ScreenClear();
  for (int row = 2; row <= 23; ++row) {
    WriteAt(1, row, "\xBA", 0x1B);
    WriteAt(80, row, "\xBA", 0x1B);
  }
  for (int row = 3; row <= 22; ++row) DrawTextLine(row, first_line + row - 3);
  WriteAt(30, 24, "Ende", 0x70);
  host::ScreenGoto(1, 25);
}

TEST_F(TerminalWriterTest, ErasingTerminalsGetBlankRunsAndClearsAsEraseSequences) {
  struct Case {
    TerminalWriter::Abilities abilities;
    const char* first_frame_start;
    const char* blank_run;
    const char* blank_to_line_end;
  } cases[] = {
      {kErasingTerminal, "\x1b[0;97;44m\x1b[2J", "\x1b[7;10H\x1b[20X\x1b[8;40H\x1b[K", "\x1b[8;40H\x1b[K"},
      // Without bce the erased cells would show the terminal's default colours: spaces, as ever.
      {kPlainTerminal, "\x1b[0m\x1b[2J", "\x1b[7;10H\x1b[93m                    ", "\x1b[8;40H                                         "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.abilities.erase_in_background ? "bce" : "no bce");
    TerminalWriter local = FreshWriter(c.abilities);
    host::Screen().attribute = 0x1F;
    host::ScreenClear();
    for (int row = 5; row <= 9; ++row) WriteAt(1, row, std::string(80, 'x').c_str(), 0x1E);
    host::ScreenGoto(1, 1);
    local.Flush(host::Screen());
    const std::string first = pty.Take();
    EXPECT_EQ(first.rfind(c.first_frame_start, 0), 0u) << first.substr(0, 30);
    VirtualTerminal vt;
    vt.Replay(first);
    ExpectTerminalShowsModel(vt);
    EXPECT_EQ(vt.glyphs_written, c.abilities.erase_in_background ? 400 : 2000) << "the cleared screen's blanks are erased";

    WriteAt(10, 7, "                    ", 0x1E);  // a run inside a row
    WriteAt(40, 8, std::string(41, ' ').c_str(), 0x1E);  // a run to the right edge
    host::ScreenGoto(1, 1);
    local.Flush(host::Screen());
    const std::string runs = pty.Take();
    EXPECT_EQ(runs.rfind(c.blank_run, 0), 0u) << runs;
    EXPECT_NE(runs.find(c.blank_to_line_end), std::string::npos) << runs;
    vt.Replay(runs);
    ExpectTerminalShowsModel(vt);

    // The whole screen cleared to another colour, as at the end of a program.
    host::Screen().attribute = 0x17;
    host::ScreenClear();
    local.Flush(host::Screen());
    const std::string cleared = pty.Take();
    if (c.abilities.erase_in_background) {
      EXPECT_EQ(cleared, "\x1b[37m\x1b[2J");
    } else {
      EXPECT_EQ(cleared.find("\x1b[2J"), std::string::npos);
      EXPECT_GT(cleared.size(), 400u);
    }
    vt.Replay(cleared);
    ExpectTerminalShowsModel(vt);
  }
}

// A new page of text under a frame that stays: clearing would cost the frame again.
TEST_F(TerminalWriterTest, ANewPageKeepsTheFrameRatherThanClearing) {
  writer.SetAbilities(TerminalWriter::Abilities{true, true});
  DrawTextWindow(1);
  writer.Flush(host::Screen());
  VirtualTerminal vt;
  vt.Replay(pty.Take());
  for (int row = 3; row <= 22; ++row) DrawTextLine(row, row + 40);
  host::ScreenGoto(1, 25);
  writer.Flush(host::Screen());
  const std::string frame = pty.Take();
  EXPECT_EQ(frame.find("\x1b[2J"), std::string::npos);
  vt.glyphs_written = 0;
  vt.Replay(frame);
  ExpectTerminalShowsModel(vt);
  EXPECT_LT(vt.glyphs_written, 20 * 76) << "the frame columns and the rows around the text stay";
}

// A page of yellow text lines on rows 2 to 24 (length 0: the lengths vary from line to line)
// over blanks in the colours given, between full header and footer bars.
void DrawPage(uint8_t blank, int first_line, int length) {
  host::Screen().attribute = blank;
  host::ScreenClear();
  // Straight into the video buffer: writing the last cell would scroll the screen.
  for (int column = 0; column < 80; ++column) {
    for (const int row : {0, 24}) {
      host::ScreenVideoWrite(static_cast<uint16_t>(2 * (row * 80 + column)), row ? 'F' : 'K');
      host::ScreenVideoWrite(static_cast<uint16_t>(2 * (row * 80 + column) + 1), 0x70);
    }
  }
  for (int row = 2; row <= 24; ++row) {
    const int line = first_line + row;
    const std::string text = LineText("", line, static_cast<size_t>(length ? length : 40 + line * 7 % 39));
    WriteAt(1, row, text.c_str(), 0x1E);
  }
  host::ScreenGoto(1, 25);
}

// The writer weighs a whole-screen clear against keeping the screen by the bytes each way
// really takes: its frame is never longer than either.
TEST_F(TerminalWriterTest, APageReplacedGoesOutTheShorterWayOfKeepingAndClearing) {
  struct Case {
    const char* name;
    uint8_t blank;
    int old_length, new_length;
    bool clears;
  } cases[] = {
      // Clearing would cost both bars again.
      {"a new page between the bars", 0x1E, 0, 0, false},
      // Keeping would cost an erase on every row, each in the blanks' colours and back.
      {"short lines after long ones, blanks in white", 0x1F, 78, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // On a terminal a row taller than the DOS screen no clear is allowed, as it would wipe the
    // row below: there the screen is always kept.
    std::string frame, kept, cleared;
    for (const int rows : {25, 26}) {
      TerminalWriter local = FreshWriter(TerminalWriter::Abilities{true, true});
      local.SetViewport(80, rows);
      DrawPage(c.blank, 1, c.old_length);
      local.Flush(host::Screen());
      VirtualTerminal vt(80, rows);
      vt.Replay(pty.Take());
      DrawPage(c.blank, 100, c.new_length);
      local.Flush(host::Screen());
      if (rows == 26) {
        kept = pty.Take();
        continue;
      }
      frame = pty.Take();
      vt.Replay(frame);
      ExpectTerminalShowsModel(vt);
      // The same screen sent whole over a cleared terminal.
      local.Repaint(host::Screen());
      local.Flush(host::Screen());
      cleared = pty.Take();
    }
    EXPECT_EQ(frame.find("\x1b[2J") != std::string::npos, c.clears) << frame.substr(0, 40);
    ASSERT_EQ(kept.find("\x1b[2J"), std::string::npos);
    ASSERT_NE(cleared.find("\x1b[2J"), std::string::npos);
    EXPECT_LE(frame.size(), kept.size());
    EXPECT_LE(frame.size(), cleared.size());
    EXPECT_LT(frame.size(), c.clears ? kept.size() : cleared.size()) << "the way not taken costs more";
  }
}

TEST_F(TerminalWriterTest, AnEraseNeverPaintsBeyondTheDosScreen) {
  writer.SetAbilities(kErasingTerminal);
  writer.SetViewport(100, 30);
  DrawSampleScreen();
  writer.Flush(host::Screen());
  const std::string first = pty.Take();
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u) << "the wipe keeps the terminal's own colours outside";
  WriteAt(40, 8, std::string(41, ' ').c_str(), 0x1E);
  host::ScreenGoto(1, 1);
  host::Screen().attribute = 0x17;
  writer.Flush(host::Screen());
  const std::string later = pty.Take();
  EXPECT_EQ(later.find("\x1b[K"), std::string::npos) << "erasing the line would colour columns 81 to 100";
  EXPECT_NE(later.find("\x1b[41X"), std::string::npos) << later;
  VirtualTerminal vt(100, 30);
  vt.Replay(first + later);
  EXPECT_TRUE(vt.errors.empty()) << vt.errors.front();
  EXPECT_EQ(vt.At(80, 7).background, -1);
}

// Rows that moved by one are scrolled in the terminal, however the program moved them: by a
// BIOS scroll of the window or by writing each row again.
TEST_F(TerminalWriterTest, RowsMovedByOneGoOutAsAScrollOfTheirRegion) {
  enum Move { kBiosUp, kBiosDown, kRewrittenUp, kHalfWidth };
  struct Case {
    const char* name;
    Move move;
    TerminalWriter::Abilities abilities;
    const char* scroll;  // null: no scroll at all
  } cases[] = {
      {"bios up", kBiosUp, kScrollingTerminal, "\x1b[3;22r\x1b[22H\x1b" "D\x1b[r"},
      {"bios down", kBiosDown, kScrollingTerminal, "\x1b[3;22r\x1b[3H\x1bM\x1b[r"},
      {"rewritten", kRewrittenUp, kScrollingTerminal, "\x1b[3;22r\x1b[22H\x1b" "D\x1b[r"},
      // Only a part of each row moved: a scroll would move the rest too.
      {"half width", kHalfWidth, kScrollingTerminal, nullptr},
      {"no csr", kBiosUp, kPlainTerminal, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalWriter local = FreshWriter(c.abilities);
    DrawTextWindow(1);
    local.Flush(host::Screen());
    VirtualTerminal vt;
    vt.Replay(pty.Take());
    switch (c.move) {
      case kBiosUp:
        host::ScreenScrollUp(0x1F, 2, 1, 21, 78);
        DrawTextLine(22, 21);
        break;
      case kBiosDown:
        host::ScreenScrollDown(0x1F, 2, 1, 21, 78);
        DrawTextLine(3, 0);
        break;
      case kRewrittenUp:
        for (int row = 3; row <= 22; ++row) DrawTextLine(row, row - 1);
        break;
      case kHalfWidth:
        host::ScreenScrollUp(0x1F, 2, 1, 21, 39);
        break;
    }
    host::ScreenGoto(1, 25);
    local.Flush(host::Screen());
    const std::string frame = pty.Take();
    vt.glyphs_written = 0;
    vt.Replay(frame);
    ExpectTerminalShowsModel(vt);
    if (c.scroll) {
      EXPECT_EQ(frame.rfind(c.scroll, 0), 0u) << frame;
      EXPECT_EQ(vt.scrolls, 1);
      EXPECT_LE(vt.glyphs_written, 80) << "no more than the row that came in";
    } else {
      EXPECT_EQ(frame.find("\x1b[r"), std::string::npos) << frame;
      EXPECT_EQ(vt.scrolls, 0);
    }
  }
}

// The viewer's text moves up a line, its new line coming in over blanks in other colours, and
// then a new page: on a terminal that erases and scrolls in the colours in effect.
TEST_F(TerminalWriterTest, ARowScrolledInComesBlankInItsColoursAndThePageGoesOnFromTheCaret) {
  writer.SetAbilities(TerminalWriter::Abilities{true, true});
  host::Screen().cursor_start = 0x20;  // the viewer hides the cursor: the caret stays where it wrote
  DrawPage(0x1E, 1, 0);
  writer.Flush(host::Screen());
  VirtualTerminal vt;
  vt.Replay(pty.Take());
  WriteAt(9, 1, "1", 0x70);  // the line number: the header's colours are in effect
  writer.Flush(host::Screen());
  vt.Replay(pty.Take());

  // The cells outside the region in the colours in effect, then the blanks' colours for the
  // row the scroll brings in: of that row only its text is sent.
  WriteAt(9, 1, "2", 0x70);
  host::ScreenScrollUp(0x10, 1, 0, 23, 79);
  const std::string line = "24 und Lernprogramme fuer jeden";
  WriteAt(1, 24, line.c_str(), 0x1E);
  writer.Flush(host::Screen());
  const std::string scroll = pty.Take();
  EXPECT_EQ(scroll, "\x1b[D2\x1b[44m\x1b[2;24r\x1b[24H\x1b" "D\x1b[r\x1b[24H\x1b[93m" + line);
  vt.Replay(scroll);
  ExpectTerminalShowsModel(vt);

  // A new page: from the caret's row, the text's colours first, the header's last.
  DrawPage(0x1E, 40, 0);
  writer.Flush(host::Screen());
  const std::string page = pty.Take();
  vt.Replay(page);
  ExpectTerminalShowsModel(vt);
  EXPECT_EQ(page.rfind("\r" + std::string(1, static_cast<char>(host::CellChar(1, 24))), 0), 0u) << page.substr(0, 40);
  const std::string header = "\x1b[1;9H\x1b[30;47mK";
  ASSERT_GE(page.size(), header.size());
  EXPECT_EQ(page.substr(page.size() - header.size()), header);
  EXPECT_EQ(vt.scrolls, 1);
}

// On a terminal that moves the cursor on at once after the last column (am without xenl), the
// glyph of the bottom right corner would scroll the screen: it is pushed into place by an
// inserted character, or, where the terminal cannot insert one, left as the terminal shows it.
TEST_F(TerminalWriterTest, TheCornerNeverScrollsATerminalThatWrapsAtOnce) {
  for (const bool inserts : {true, false}) {
    SCOPED_TRACE(inserts ? "ich" : "no ich");
    TerminalWriter::Abilities abilities;
    abilities.wraps_at_last_column = true;
    abilities.inserts_characters = inserts;
    TerminalWriter local = FreshWriter(abilities);
    DrawSampleScreen();
    host::ScreenVideoWrite(2 * 1999, 'Z');
    host::ScreenVideoWrite(2 * 1999 + 1, 0x4E);
    host::ScreenVideoWrite(2 * 1998, 'y');
    host::ScreenVideoWrite(2 * 1998 + 1, 0x1F);
    local.Flush(host::Screen());
    const std::string frame = pty.Take();
    VirtualTerminal vt;
    vt.wraps_at_once = true;
    vt.Replay(frame);
    if (inserts) {
      EXPECT_NE(frame.find("Z\x1b[D\x1b[@\x1b[97;44my"), std::string::npos) << frame.substr(frame.size() - 40);
      ExpectTerminalShowsModel(vt);
    } else {
      EXPECT_TRUE(vt.errors.empty()) << vt.errors.front();
      EXPECT_EQ(vt.At(79, 24).glyph, U' ') << "as the wipe before the first frame left it";
      EXPECT_EQ(vt.At(78, 24).glyph, U'y');
    }
  }
}

TEST_F(TerminalWriterTest, TextBeforeThePlacementGoesOutAsPlainLines) {
  const char* line = "Aufruf: START Men\x81name\r\n";
  for (const char* p = line; *p; ++p) {
    writer.StreamCharacter(static_cast<uint8_t>(*p), 0x07);
    host::ScreenWrite(static_cast<uint8_t>(*p));
  }
  writer.Bell();
  writer.Flush(host::Screen());
  EXPECT_EQ(pty.Take(), "Aufruf: START Men\xC3\xBCname\r\n\a");

  writer.StreamCharacter('!', 0x0C);  // coloured text keeps its colours, then the shell's again
  writer.StreamCharacter('.', 0x07);
  writer.Flush(host::Screen());
  EXPECT_EQ(pty.Take(), "\x1b[0;91;40m!\x1b[0m.");
}

}  // namespace
