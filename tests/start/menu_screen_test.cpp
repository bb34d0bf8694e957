// The menu screen and its keys, seen through whole runs of the program.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "start/start_program.h"
#include "start_test_support.h"

namespace {

using namespace start_test;
using headless::Attribute;
using headless::Char;
using headless::Text;

class MenuScreen : public start_test::Fixture {
 protected:
  // C:\SPIELE.DAT with the given entries, started from C:\.
  void StartWith(const std::string& title, const std::vector<Entry>& entries) {
    drives_.WriteFile("C/SPIELE.DAT", MenuFile(title, entries));
    drives_.Start("C");
  }
  // The highlighted row: the one whose column 3 has the red background.
  int BarRow() {
    int found = 0;
    for (int row = 3; row <= 14; ++row)
      if (Background(3, row) == 4) {
        EXPECT_EQ(found, 0) << "two bars";
        found = row;
      }
    return found;
  }
  headless::ScratchDrives drives_{"CD"};
};

TEST_F(MenuScreen, DrawsFramesTitleHelpBannerAndList) {
  const std::string title(50, 'T');
  StartWith(title, NumberedEntries(3));
  RunUntilItWaits(StartMain, {"SPIELE"});

  // Frames: the outer double frame over rows 1 to 24, the two single boxes inside.
  EXPECT_EQ(Char(1, 1), 0xC9);
  EXPECT_EQ(Char(80, 24), 0xBC);
  EXPECT_EQ(Char(2, 2), 0xDA);
  EXPECT_EQ(Char(79, 17), 0xD9);
  EXPECT_EQ(Char(2, 18), 0xDA);
  EXPECT_EQ(Char(79, 22), 0xD9);
  EXPECT_CELLS(33, 1, " START-MENÜ ");
  EXPECT_EQ(Foreground(34, 1), 11);
  EXPECT_CELLS(4, 2, " Verfügbare Programme:");
  EXPECT_CELLS(4, 18, " Tastatur-Bedienung:");
  // A 50-character title: its space in column 27, its end in column 77.
  EXPECT_EQ(Text(27, 17, 51), " " + title);
  EXPECT_EQ(Char(78, 17), 0xC4);
  EXPECT_EQ(Foreground(28, 17), 11);
  EXPECT_CELLS(10, 19, "ENTER - Programm starten");
  EXPECT_CELLS(10, 20, "    U - Übersicht / Hilfe (Allgemein)   ");
  EXPECT_CELLS(10, 21, "    Q - Start-Menü beenden");
  EXPECT_EQ(Foreground(10, 19), 10);
  EXPECT_EQ(Foreground(18, 19), 7);
  EXPECT_EQ(Background(18, 19), 1);
  // The banner on row 25 stays short of column 80.
  EXPECT_EQ(headless::RowText(25).rfind(" ░▒▓ Installationsprogramm *", 0), 0u) << headless::RowText(25);
  EXPECT_EQ(Char(80, 25), ' ');
  // The list: entries in yellow on blue, the bar on row 3 over columns 3 to 78.
  EXPECT_CELLS(4, 3, "Programm 1");
  EXPECT_CELLS(4, 5, "Programm 3");
  EXPECT_EQ(Attribute(4, 4), 0x1E);
  EXPECT_EQ(BarRow(), 3);
  EXPECT_EQ(Background(78, 3), 4);
  EXPECT_EQ(Background(2, 3), 1);
  EXPECT_EQ(Background(79, 3), 1);
  EXPECT_TRUE(headless::CursorHidden());
}

TEST_F(MenuScreen, EmptyMenuShowsTheBarAloneAndEnterStartsAnEmptyCommand) {
  StartWith("Leer", {});
  headless::Extended(headless::kKeyDown);
  headless::Key(13);
  headless::Key(' ');
  RunUntilItWaits(StartMain, {"SPIELE"});

  EXPECT_EQ(BarRow(), 3);
  EXPECT_EQ(Text(3, 3, 76), std::string(76, ' '));
  EXPECT_EQ(ChildTails(), std::vector<std::string>{" /C "});
}

TEST_F(MenuScreen, BarStopsOnEntryTwentyAndStaysThereAfterALaunch) {
  StartWith("Viele", NumberedEntries(25));
  for (int i = 0; i < 30; ++i) headless::Extended(headless::kKeyDown);
  headless::Key(13);
  headless::Key(' ');
  RunUntilItWaits(StartMain, {"SPIELE"});

  EXPECT_EQ(ChildTails(), std::vector<std::string>{" /C CMD20"});
  // Drawn again after the launch: entries 9 to 20, the bar on entry 20.
  EXPECT_EQ(BarRow(), 14);
  EXPECT_CELLS(4, 3, "Programm 9 ");
  EXPECT_CELLS(4, 14, "Programm 20");
  EXPECT_EQ(headless::ScreenText().find("Programm 21"), std::string::npos);
  EXPECT_CELLS(33, 1, " START-MENÜ ");
}

TEST_F(MenuScreen, EmptyCaptionEndsTheList) {
  StartWith("L\x81" "cke", {{"Eins", "CMD1", ""}, {"Zwei", "CMD2", ""}, {"", "CMD3", ""}, {"Vier", "CMD4", ""}});
  for (int i = 0; i < 3; ++i) headless::Extended(headless::kKeyDown);
  headless::Key(13);
  headless::Key(' ');
  RunUntilItWaits(StartMain, {"SPIELE"});

  EXPECT_EQ(ChildTails(), std::vector<std::string>{" /C CMD2"});
  EXPECT_EQ(BarRow(), 4);
  EXPECT_EQ(headless::ScreenText().find("Vier"), std::string::npos) << headless::ScreenText();
  EXPECT_CELLS(72, 17, " Lücke");
}

// Each script moves the bar, then ENTER starts the highlighted entry and Q quits.
TEST_F(MenuScreen, KeysActInTheirOrderAndOthersAreIgnored) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
    std::string started;
  };
  const Case cases[] = {
      {"arrow down", {0, 0x50}, " /C CMD2"},
      {"digit 2", {'2'}, " /C CMD2"},
      {"digits 2 2 8", {'2', '2', '8'}, " /C CMD2"},
      {"arrow down twice, up", {0, 0x50, 0, 0x50, 0, 0x48}, " /C CMD2"},
      {"arrow up on the first", {0, 0x48, '8'}, " /C CMD1"},
      // Escape, a letter, F1, Page Down (second code "Q"), Shift-F2 (second code "U"),
      // Alt-M (second code "2") and the digit 9 do nothing.
      {"ignored", {27, 'x', 0, 0x3B, 0, 0x51, 0, 0x55, 0, 0x32, '9'}, " /C CMD1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshMachine();
    headless::ScratchDrives drives("C");
    drives.WriteFile("C/SPIELE.DAT", MenuFile("Tasten", NumberedEntries(5)));
    drives.Start("C");
    for (uint8_t key : c.keys) headless::Key(key);
    headless::Key(13);
    headless::Key(' ');
    headless::Keys(c.name[0] == 'a' ? "q" : "Q");

    EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 0);
    EXPECT_EQ(ChildTails(), std::vector<std::string>{c.started});
    EXPECT_EQ(headless::KeysLeft(), 0u);
  }
}

TEST_F(MenuScreen, LowerCaseUOpensTheOverviewAndTheMenuComesBack) {
  StartWith("Titel", NumberedEntries(3));
  drives_.WriteFile("C/SPIELE.txt", OverviewFile(3));
  headless::Keys("2u");
  headless::Key(27);
  RunUntilItWaits(StartMain, {"SPIELE"});

  EXPECT_CELLS(33, 1, " START-MENÜ ");
  EXPECT_EQ(BarRow(), 4);
  EXPECT_EQ(headless::LiveBlocks(), 0u);
}

// Bytes of the data file that the console would act on stay inside their line, and colour
// codes of the title do not leak into the key help.
TEST_F(MenuScreen, TitleAndCaptionsCannotBreakTheScreen) {
  StartWith("Bunt~4\n\x08\x07X", {{std::string(100, 'L') + "\n\nZ", "CMD1", ""}, {"Zwei\x07\x08", "CMD2", ""}});
  RunUntilItWaits(StartMain, {"SPIELE"});

  EXPECT_CELLS(4, 18, " Tastatur-Bedienung:");
  EXPECT_EQ(Background(18, 19), 1);
  EXPECT_EQ(Background(18, 20), 1);
  EXPECT_EQ(Char(78, 17), 0xC4);
  EXPECT_EQ(Char(79, 17), 0xD9);
  // The long caption is cut where the box ends; the frame on its right stays.
  EXPECT_EQ(Text(4, 3, 75), std::string(75, 'L'));
  EXPECT_EQ(Char(79, 3), 0xB3);
  EXPECT_CELLS(4, 4, "Zwei   ");
  for (const auto& event : headless::Events()) EXPECT_NE(event.kind, headless::EventKind::kBell);
}

}  // namespace
