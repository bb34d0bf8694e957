#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "toolkit/settings.h"
#include "toolkit/toolkit.h"

namespace {

class Settings : public headless::Fixture {};

TEST_F(Settings, BannerFitsTheLastRowInItsColours) {
  GotoXY(1, 1);
  WritePlain(headless::Cp437Text("oben"));
  GotoXY(1, 25);
  WriteMarkup(StatusBanner());
  EXPECT_EQ(headless::RowText(1), "oben") << "the banner scrolled the screen";
  EXPECT_EQ(headless::RowText(25),
            " ░▒▓ Installationsprogramm * (c) 2026 Sammeldisk * Lizenz: der Herausgeber ▓▒░");
  EXPECT_LE(headless::CursorPosition().column, 80);
  EXPECT_EQ(headless::CursorPosition().row, 25);
  EXPECT_EQ(headless::Attribute(2, 25) & 0x0F, 13);   // shade, light magenta
  EXPECT_EQ(headless::Attribute(6, 25) & 0x0F, 13);   // the word
  EXPECT_EQ(headless::Attribute(28, 25) & 0x0F, 11);  // the first star, light cyan
  EXPECT_EQ(headless::Attribute(30, 25) & 0x0F, 13);  // the first notice
  EXPECT_EQ(headless::Attribute(50, 25) & 0x0F, 11);  // the second star
}

TEST_F(Settings, ExitNoticeIsOneLineWithASpaceAtEachEnd) {
  TextView notice = ExitNotice();
  ASSERT_GE(notice.length, 2);
  EXPECT_LE(notice.length, 76);
  EXPECT_EQ(notice.chars[0], ' ');
  EXPECT_EQ(notice.chars[notice.length - 1], ' ');
  EXPECT_EQ(headless::Utf8(notice), " Sammeldisk-Installation beendet  -  (c) 2026 Sammeldisk ");
}

}  // namespace
