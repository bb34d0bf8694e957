// The program list screen and its keys.
#include <gtest/gtest.h>

#include "install_test_support.h"
#include "toolkit/settings.h"
#include "toolkit/toolkit.h"

namespace {

using install_test::CatalogueBytes;
using install_test::Slot;

class ProgramList : public headless::Fixture {};

std::vector<Slot> Programs(int n) {
  std::vector<Slot> slots;
  for (int i = 1; i <= n; ++i) slots.push_back(Slot{"C:\\P" + std::to_string(i), "Programm " + std::to_string(i), 0});
  return slots;
}

TEST_F(ProgramList, ScreenLayout) {
  headless::ScratchDrives drives("C");
  std::string title(50, 'T');
  drives.WriteFile("medium/install.dat", CatalogueBytes(title, Programs(3)));
  drives.Start();
  headless::Key(13);
  install_test::RunUntilKeysRunOut();
  EXPECT_EQ(headless::Text(28, 1, 22), " INSTALLATIONS - TEIL ");
  EXPECT_EQ(install_test::Foreground(30, 1), 11);
  EXPECT_EQ(headless::Text(4, 2, 22), " Verfügbare Programme:");
  EXPECT_EQ(headless::Text(4, 18, 20), " Tastatur-Bedienung:");
  EXPECT_EQ(headless::Text(27, 17, 51), " " + title);
  EXPECT_EQ(headless::Char(78, 17), 0xC4);
  EXPECT_EQ(install_test::Foreground(28, 17), 11);
  EXPECT_EQ(headless::Text(10, 19, 30), "ENTER - Programm installieren.");
  EXPECT_EQ(install_test::Foreground(10, 19), 10);
  EXPECT_EQ(install_test::Foreground(16, 19), 7);
  EXPECT_EQ(headless::Text(10, 22, 38), "    Q - Installations-Programm beenden");
  EXPECT_EQ(headless::Text(1, 25, 28), " ░▒▓ Installationsprogramm *");
  EXPECT_EQ(headless::Char(80, 25), ' ');
  EXPECT_EQ(headless::Text(4, 3, 10), "Programm 1");
  EXPECT_EQ(headless::Attribute(4, 4), 0x1E);
  EXPECT_EQ(install_test::BarRow(), 1);
  EXPECT_TRUE(headless::CursorHidden());
}

// Line ends, a backspace and a bell in catalogue texts show as spaces: every row stays whole.
TEST_F(ProgramList, ControlCharactersInCatalogueTextsShowAsSpaces) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("Titel\rneu", {Slot{"C:\\A", "Eins\r\nZwei\bDrei\a", 0},
                                                                     Slot{"C:\\B", "Vier\nF\x81nf", 0}}));
  drives.Start();
  install_test::RunUntilKeysRunOut();  // at the welcome box
  EXPECT_NE(headless::RowText(4).find(" Titel neu Installation "), std::string::npos) << headless::RowText(4);
  EXPECT_EQ(headless::Char(8, 4), 0xBA);

  headless::Reset();
  drives.Start();
  headless::Key(13);
  install_test::RunUntilKeysRunOut();
  EXPECT_EQ(headless::Text(1, 3, 80), "║│ Eins  Zwei Drei " + std::string(59, ' ') + "│║");
  EXPECT_EQ(headless::Text(4, 4, 10), "Vier Fünf ");
  EXPECT_EQ(headless::Text(67, 17, 11), "─ Titel neu");
  EXPECT_TRUE(headless::Events().empty());  // no bell rang
}

TEST_F(ProgramList, KeysMoveTheBarOrAreIgnored) {
  struct Case {
    const char* name;
    int programs;
    std::vector<uint8_t> keys;
    int bar_row;
    int top_index;
  };
  const Case cases[] = {
      {"down arrow", 3, {0, 0x50}, 2, 1},
      {"keypad 2 and 8", 3, {'2', '2', '8'}, 2, 1},
      {"up arrow at the top", 3, {0, 0x48}, 1, 1},
      {"end of the list", 3, {'2', '2', '2', '2'}, 3, 1},
      {"escape and others do nothing", 3, {27, 'x', 0, 0x3B}, 1, 1},
      // Scan codes are compared only as the second character, and as they come: Page Down
      // (Q), Page Up (I), Alt-F1 (h) and Alt-F9 (p) are neither letters nor arrows.
      {"scan codes are no letters", 3, {'2', 0, 0x51, 0, 0x49, 0, 0x68}, 2, 1},
      {"a scan code is not upper-cased", 3, {0, 0x70, 0, 0x70}, 1, 1},
      {"the letter H is no arrow", 3, {'2', 'h', 'H'}, 2, 1},
      {"scrolls past row 12", 14, {'2', '2', '2', '2', '2', '2', '2', '2', '2', '2', '2', '2', '2'}, 12, 3},
      {"empty list", 0, {'2', 0, 0x50}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::ScratchDrives drives("C");
    drives.WriteFile("medium/install.dat", CatalogueBytes("S", Programs(c.programs)));
    drives.Start();
    headless::Key(13);
    for (uint8_t k : c.keys) headless::Key(k);
    install_test::RunUntilKeysRunOut();
    EXPECT_EQ(install_test::BarRow(), c.bar_row);
    EXPECT_EQ(TopIndex, c.top_index);
    EXPECT_TRUE(headless::Children().empty());
  }
}

TEST_F(ProgramList, LowerCaseQuitsAndEnterOnAnEmptyListInstallsNothing) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", Programs(0)));
  drives.Start();
  headless::Key(13);
  headless::Key(13);  // slot 1 is empty: its drive question, then its confirmation
  headless::Keys("cj");
  headless::Keys("q");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  EXPECT_EQ(headless::KeysLeft(), 0u);
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(ChosenDrive[i], 0) << i;
}

}  // namespace
