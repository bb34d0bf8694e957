#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

class CursorAndSnapshot : public headless::Fixture {};

void ExpectShape(uint8_t start, uint8_t end) {
  EXPECT_EQ(headless::CursorShape().start, start);
  EXPECT_EQ(headless::CursorShape().end, end);
}

TEST_F(CursorAndSnapshot, RestoreGivesBackTheStartUpShape) {
  platform::BiosSetCursorShape(11, 12);
  SaveCursorShape();
  for (int pair = 0; pair < 3; ++pair) {
    HideCursor();
    EXPECT_TRUE(headless::CursorHidden());
    ExpectShape(0x20, 0x00);
    RestoreCursor();
    EXPECT_FALSE(headless::CursorHidden());
    ExpectShape(11, 12);
  }
  RestoreCursor();
  ExpectShape(11, 12);
  HideCursor();
  HideCursor();
  RestoreCursor();
  ExpectShape(11, 12);
}

TEST_F(CursorAndSnapshot, ShapeIsTheOneAtTheSaveNotAtTheRestore) {
  SaveCursorShape();
  platform::BiosSetCursorShape(0, 13);
  RestoreCursor();
  ExpectShape(6, 7);
}

// Distinct bytes in both buffers, shifted by seed.
void Paint(uint8_t seed) {
  for (uint16_t i = 0; i < platform::kVideoBytes; ++i) {
    platform::VideoWrite(platform::VideoBuffer::kColour, i, static_cast<uint8_t>(i * 7 + seed));
    platform::VideoWrite(platform::VideoBuffer::kMonochrome, i, static_cast<uint8_t>(i * 13 + seed));
  }
}

void ExpectPainted(uint8_t seed) {
  int wrong = 0;
  for (uint16_t i = 0; i < platform::kVideoBytes; ++i) {
    wrong += platform::VideoRead(platform::VideoBuffer::kColour, i) != static_cast<uint8_t>(i * 7 + seed);
    wrong += platform::VideoRead(platform::VideoBuffer::kMonochrome, i) != static_cast<uint8_t>(i * 13 + seed);
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(CursorAndSnapshot, RestoreScreenPutsBackBothBuffersAgainAndAgain) {
  Paint(1);
  SaveScreen();
  platform::ConsoleSetAttribute(0x4F);
  OpenDialog(64, 9, 1, 0);
  platform::VideoWrite(platform::VideoBuffer::kMonochrome, 3999, 0);
  platform::ConsoleGoto(33, 3);
  RestoreScreen();
  ExpectPainted(1);
  // The cursor and the colours are the caller's business.
  EXPECT_EQ(headless::CursorPosition().column, 33);
  EXPECT_EQ(headless::CursorPosition().row, 3);
  EXPECT_EQ(headless::CurrentAttribute(), 0x4F);

  Paint(2);
  RestoreScreen();
  ExpectPainted(1);
}

TEST_F(CursorAndSnapshot, SecondSaveReplacesTheFirst) {
  Paint(1);
  SaveScreen();
  Paint(2);
  SaveScreen();
  Paint(3);
  RestoreScreen();
  ExpectPainted(2);
}

}  // namespace
