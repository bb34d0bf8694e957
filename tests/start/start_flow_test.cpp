// The start-menu program from its start to its end: arguments, the data file's name, the
// drives and directories it leaves behind, and its exit codes.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/host/file_faults.h"
#include "start/start_program.h"
#include "start_test_support.h"

namespace {

using namespace start_test;

class StartFlow : public start_test::Fixture {};

TEST_F(StartFlow, WithoutArgumentShowsUsageAndRestoresStartDirectory) {
  headless::ScratchDrives drives("CD");
  // The .keep files only make the directories exist on the scratch drives.
  drives.WriteFile("D/TOOLS/.keep", "");
  drives.WriteFile("C/SUB/.keep", "");
  drives.Start("D/TOOLS");
  // Taken before the run, since the program must put back the cursor shape it found.
  const auto shape = headless::CursorShape();

  EXPECT_EQ(headless::RunProgram(StartMain, {}), 1);

  EXPECT_EQ(headless::RowText(1), "");
  EXPECT_EQ(headless::RowText(2), "Syntax: START.EXE datafile");
  EXPECT_EQ(headless::CursorPosition().row, 3);
  EXPECT_EQ(CurrentDos(), "D:\\TOOLS");
  // The start directory on D comes back, while C is left in its root directory.
  EXPECT_EQ(DirectoryOf('C'), "");
  EXPECT_EQ(headless::CursorShape().start, shape.start);
  EXPECT_EQ(headless::CursorShape().end, shape.end);
}

TEST_F(StartFlow, MissingDataFileIsNamedWithItsCompletedName) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("D/TOOLS/.keep", "");
  drives.Start("D/TOOLS");

  EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 1);

  EXPECT_EQ(headless::RowText(1), "");
  EXPECT_EQ(headless::RowText(2), "Couldn't find DataFile: SPIELE.DAT");
  EXPECT_EQ(headless::Attribute(1, 2), 0x07);
  // The last cell of the screen is checked as well: the message stands on a screen in the normal
  // colour 0x07, with nothing of the blue menu.
  EXPECT_EQ(headless::Attribute(80, 25), 0x07);
  EXPECT_EQ(CurrentDos(), "D:\\TOOLS");
  EXPECT_FALSE(headless::CursorHidden());
}

TEST_F(StartFlow, WithoutDriveCEndsWithCode15WhateverTheArguments) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"SPIELE"}}) {
    FreshMachine();
    headless::ScratchDrives drives("D");
    drives.MapDrive('C', "");
    // The data file exists on D, so the run cannot fail for want of it. Code 15 instead of the
    // usage text's code 1 shows that the change to drive C comes before the arguments are looked
    // at.
    drives.WriteFile("D/SPIELE.DAT", MenuFile("Titel", {}));
    drives.Start("D");

    EXPECT_EQ(headless::RunProgram(StartMain, args), 15);
    EXPECT_NE(headless::ScreenText().find("15"), std::string::npos) << headless::ScreenText();
    EXPECT_EQ(headless::ScreenText().find("Syntax"), std::string::npos);
    EXPECT_EQ(CurrentDos(), "D:\\");
  }
}

TEST_F(StartFlow, QuitLeavesABlueScreenTheStartCursorAndTheStartDirectory) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("D/TOOLS/.keep", "");
  drives.WriteFile("C/SPIELE.DAT", MenuFile("Spiele", NumberedEntries(3)));
  drives.Start("D/TOOLS");
  const auto shape = headless::CursorShape();
  headless::Keys("q");

  // The second argument is ignored: the menu named by the first one still opens and q ends it with
  // code 0.
  EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE", "EXTRA"}), 0);

  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell; EXPECT could report up to 2000 of them.
      ASSERT_EQ(headless::Attribute(column, row), 0x1E) << column << "," << row;
      ASSERT_EQ(headless::Char(column, row), ' ') << column << "," << row;
    }
  EXPECT_EQ(headless::CursorPosition().column, 1);
  EXPECT_EQ(headless::CursorPosition().row, 1);
  EXPECT_FALSE(headless::CursorHidden());
  EXPECT_EQ(headless::CursorShape().start, shape.start);
  EXPECT_EQ(headless::CursorShape().end, shape.end);
  EXPECT_EQ(CurrentDos(), "D:\\TOOLS");
  EXPECT_EQ(DirectoryOf('C'), "");
}

// The printer channel is opened before anything else and switched to raw mode, so that the
// overview's bytes reach the printer untranslated.
TEST_F(StartFlow, PrinterChannelIsOpenInRawModeFromTheStart) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("C/SPIELE.DAT", MenuFile("Spiele", NumberedEntries(1)));
  drives.Start("C");
  headless::Keys("q");

  EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 0);
  uint16_t info = 0;
  // The channel is asked after the program has ended, so it must still be open then.
  ASSERT_EQ(platform::DosDeviceInfo(PrinterChannel, info), 0);
  // Bit 0x80 marks a device and bit 0x20 raw mode; both must be set, so the mask and the expected
  // value are the same.
  EXPECT_EQ(info & 0xA0, 0xA0);  // a device, in raw mode
  EXPECT_EQ(info >> 8, 0);
}

// Which file an argument opens: each file's one entry has its own command, and ENTER shows
// which file was read.
TEST_F(StartFlow, ArgumentNamesTheDataFile) {
  struct Case {
    std::string argument;
    std::string opened;  // relative to the scratch root
  };
  // ".DAT" is added only if the argument holds no dot. The dots of a parent directory count too,
  // so "..\SPIELE" opens the file without an extension.
  const Case cases[] = {
      {"SPIELE", "C/SPIELE.DAT"},
      {"spiele", "C/SPIELE.DAT"},
      {"SPIELE.MNU", "C/SPIELE.MNU"},
      {"D:\\MENUS\\SPIELE", "D/MENUS/SPIELE.DAT"},
      {"..\\SPIELE", "C/SPIELE"},  // holds a dot: no ".DAT"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    FreshMachine();
    headless::ScratchDrives drives("CD");
    // Every candidate name first gets a decoy whose command tells which file it is; the expected
    // file is then overwritten with RIGHT. The two writes must keep this order. SPIELE.DAT.DAT
    // would reveal an extension added twice.
    for (const char* decoy : {"C/SPIELE.DAT", "C/SPIELE.MNU", "D/MENUS/SPIELE.DAT", "C/SPIELE", "C/SPIELE.DAT.DAT"})
      drives.WriteFile(decoy, MenuFile("T", {{"Eintrag", std::string("WRONG ") + decoy, ""}}));
    drives.WriteFile(c.opened, MenuFile("T", {{"Eintrag", "RIGHT", ""}}));
    drives.Start();
    // Enter starts the entry, the space is the key used up after the launch, and q ends the menu
    // so that RunProgram returns.
    headless::Key(13);
    headless::Key(' ');
    headless::Keys("q");

    EXPECT_EQ(headless::RunProgram(StartMain, {c.argument}), 0);
    EXPECT_EQ(ChildTails(), std::vector<std::string>{" /C RIGHT"});
  }
}

// The start directory vanished while the menu ran (a program from the menu removed it).
TEST_F(StartFlow, StartDirectoryThatCannotBeRestoredEndsWithItsCode) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("D/TOOLS/.keep", "");
  drives.WriteFile("C/SPIELE.DAT", MenuFile("Spiele", {{"Aufraeumen", "WEG", "C:\\"}}));
  drives.Start("D/TOOLS");
  const auto tools = drives.Drive('D') / "TOOLS";
  // The runner stands in for the started program and deletes D:\TOOLS while the menu waits for it.
  // The path is captured by value, so the lambda does not depend on the local variable.
  headless::SetChildRunner([tools](headless::ChildCall&) { std::filesystem::remove_all(tools); });
  headless::Key(13);
  headless::Key(' ');
  headless::Keys("q");

  // The user quit normally, yet the code is 3, DOS's "path not found", because going back to the
  // start directory failed at the end.
  EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 3);
  EXPECT_NE(headless::ScreenText().find("3"), std::string::npos);
}

TEST_F(StartFlow, ReadErrorInTheDataFileEndsWithItsCode) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("C/SPIELE.DAT", MenuFile("Spiele", NumberedEntries(3)));
  drives.Start();
  // The fault is set after the data file is written and just before the run, so the first read of
  // the run is the one that fails.
  host::Faults().reads_before_error = 0;
  host::Faults().read_error = 30;

  EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 30);
  // The code must also appear on the screen, not only as the exit code.
  EXPECT_NE(headless::ScreenText().find("30"), std::string::npos) << headless::ScreenText();
}

}  // namespace
