#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

using headless::Attribute;
using headless::Char;
using headless::Cp437Text;

class MarkupOutput : public headless::Fixture {};

struct MarkupCase {
  const char* name;
  const char* markup;
  uint8_t attribute_before;
  std::string written;               // what lands on row 1 from column 1
  std::vector<uint8_t> attributes;   // of each written cell
  uint8_t attribute_after;
};

TEST_F(MarkupOutput, CodesSetColoursAndAreNotWritten) {
  const MarkupCase cases[] = {
      {"empty text", "", 0x1E, "", {}, 0x1E},
      {"codes only: grey on black", "^7~0", 0x1E, "", {}, 0x07},
      {"codes only: yellow on blue", "~1^E", 0x07, "", {}, 0x1E},
      {"lower-case code is 255: white blinking", "^eX", 0x07, "X", {0x8F}, 0x8F},
      {"alphabet code clears blink, keeps background", "^EX", 0xC7, "X", {0x4E}, 0x4E},
      {"background C wraps to red", "~CX", 0x07, "X", {0x47}, 0x47},
      {"background 9 wraps to blue", "~9X", 0x07, "X", {0x17}, 0x17},
      {"background keeps blink and foreground", "~2X", 0x8E, "X", {0xAE}, 0xAE},
      {"background 255 is light grey", "~zX", 0x0E, "X", {0x7E}, 0x7E},
      {"two carets: white blinking, nothing written", "A^^B", 0x07, "AB", {0x07, 0x8F}, 0x8F},
      {"caret then tilde is one foreground code", "^~X", 0x07, "X", {0x8F}, 0x8F},
      {"tilde then caret is one background code", "~^X", 0x01, "X", {0x71}, 0x71},
      {"lone caret at the end", "AB^", 0x07, "AB", {0x07, 0x07}, 0x07},
      {"lone tilde after a code", "^1A~", 0x07, "A", {0x01}, 0x01},
      {"colours change mid-text", "a^Cb~1c", 0x07, "abc", {0x07, 0x0C, 0x1C}, 0x1C},
      {"code pair followed by a code sign again", "^E^", 0x07, "", {}, 0x0E},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    platform::ConsoleSetAttribute(c.attribute_before);
    WriteMarkup(Cp437Text(c.markup));
    EXPECT_EQ(headless::RowText(1), c.written);
    for (size_t i = 0; i < c.attributes.size(); ++i)
      EXPECT_EQ(Attribute(static_cast<int>(i) + 1, 1), c.attributes[i]) << "cell " << i + 1;
    EXPECT_EQ(Attribute(static_cast<int>(c.written.size()) + 1, 1), 0x07) << "a cell too many";
    EXPECT_EQ(headless::CurrentAttribute(), c.attribute_after);
    EXPECT_EQ(headless::CursorPosition().column, static_cast<int>(c.written.size()) + 1);
  }
}

TEST_F(MarkupOutput, EveryCodeCharacterHasItsValue) {
  const char* alphabet = "0123456789ABCDEF";
  for (int value = 0; value < 16; ++value) {
    SCOPED_TRACE(value);
    platform::ConsoleSetAttribute(0x80);
    WriteMarkup(Cp437Text(std::string("^") + alphabet[value] + "~" + alphabet[value]));
    EXPECT_EQ(headless::CurrentAttribute(), ((value & 7) << 4) | value);
  }
}

TEST_F(MarkupOutput, ColourOperationsOverTheWholeRange) {
  struct Case {
    bool foreground;
    uint8_t value;
    uint8_t before;
    uint8_t after;
  };
  const Case cases[] = {
      {true, 0, 0xFF, 0x70},  {true, 15, 0x80, 0x0F},  {true, 16, 0x17, 0x90},
      {true, 30, 0x20, 0xAE}, {true, 255, 0x10, 0x9F}, {false, 0, 0xFF, 0x8F},
      {false, 7, 0x00, 0x70}, {false, 8, 0x7E, 0x0E},  {false, 255, 0x81, 0xF1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.foreground ? "foreground " : "background ") << int{c.value});
    platform::ConsoleSetAttribute(c.before);
    c.foreground ? SetForeground(c.value) : SetBackground(c.value);
    EXPECT_EQ(headless::CurrentAttribute(), c.after);
  }
}

TEST_F(MarkupOutput, CentringCountsTheCodeCharacters) {
  struct Case {
    int length;
    int column;
  };
  const Case cases[] = {{31, 24}, {45, 17}, {60, 10}, {0, 40}, {1, 39}, {78, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    headless::Reset();
    WriteCentered(12, Cp437Text(std::string(c.length, 'x')), 80);
    if (c.length > 0) {
      EXPECT_EQ(headless::RowText(12), std::string(c.column - 1, ' ') + std::string(c.length, 'x'));
    }
    EXPECT_EQ(headless::CursorPosition().column, c.column + c.length);
    EXPECT_EQ(headless::CursorPosition().row, 12);
  }

  headless::Reset();
  WriteCentered(3, Cp437Text(" ^BEINFÜHRUNG IN DIE PROGRAMM-BEDIENUNG DES INSTALLATIONS-PROGRAMMS "), 80);
  EXPECT_EQ(headless::Text(6, 3, 4), " EIN");
  EXPECT_EQ(headless::Text(1, 3, 5), "     ");
}

TEST_F(MarkupOutput, TooWideToCentreIsWrittenWhereTheCursorStands) {
  for (int length : {79, 80, 120}) {
    SCOPED_TRACE(length);
    headless::Reset();
    platform::ConsoleGoto(5, 7);
    WriteCentered(12, Cp437Text(std::string(length, 'y')), 80);
    EXPECT_EQ(headless::Text(5, 7, 3), "yyy");
    EXPECT_EQ(headless::RowText(12), "");
  }
}

TEST_F(MarkupOutput, RepeatCharStaysWithinTheText) {
  struct Case {
    int16_t count;
    uint8_t length;
  };
  const Case cases[] = {{76, 76}, {300, 255}, {255, 255}, {1, 1}, {0, 0}, {-5, 0}, {-32768, 0}, {32767, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Text255 text = RepeatChar(c.count, 0xB1);
    ASSERT_EQ(text.length, c.length);
    for (uint8_t i = 0; i < text.length; ++i) ASSERT_EQ(text.chars[i], 0xB1);
  }
}

TEST_F(MarkupOutput, PlainTextKeepsCodeSignsAndLineEndMovesDown) {
  platform::ConsoleGoto(10, 4);
  WritePlain(Cp437Text("^E~1ä"));
  EXPECT_EQ(headless::Text(10, 4, 5), "^E~1ä");
  EXPECT_EQ(Char(14, 4), 0x84);
  EXPECT_EQ(headless::CurrentAttribute(), 0x07);
  WriteLineEnd();
  EXPECT_EQ(headless::CursorPosition().column, 1);
  EXPECT_EQ(headless::CursorPosition().row, 5);
}

TEST_F(MarkupOutput, BannerTextOnTheLastRowMustNotReachColumn80) {
  // The console's rule that the banner texts rely on: column 79 is safe, column 80 scrolls.
  WritePlain(Cp437Text("top"));
  GotoXY(1, 25);
  WriteMarkup(Cp437Text("^D" + std::string(79, '=')));
  EXPECT_EQ(headless::RowText(1), "top");
  WriteMarkup(Cp437Text("#"));
  EXPECT_EQ(headless::RowText(1), "");
  EXPECT_EQ(headless::RowText(24), std::string(79, '=') + "#");
}

}  // namespace
