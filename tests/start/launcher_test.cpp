// Starting a menu entry: the header, the directory it runs in, the command tail, the way back
// and the continue prompt.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "start/launcher.h"
#include "start/start_program.h"
#include "start_test_support.h"

namespace {

using namespace start_test;
using headless::Attribute;
using headless::Text;

// Sets a fixed COMSPEC so that the child's program name is known, and puts the user's value back
// afterwards. A separate flag tells an unset variable from an empty one.
class Launcher : public start_test::Fixture {
 protected:
  void SetUp() override {
    start_test::Fixture::SetUp();
    const char* comspec = getenv("COMSPEC");
    // Copied before the `setenv` below, which may invalidate the pointer from `getenv`.
    if (comspec) saved_comspec_ = comspec;
    had_comspec_ = comspec != nullptr;
    setenv("COMSPEC", "C:\\COMMAND.COM", 1);
  }
  void TearDown() override {
    if (had_comspec_)
      setenv("COMSPEC", saved_comspec_.c_str(), 1);
    else
      unsetenv("COMSPEC");
  }
  // One entry in C:\SPIELE.DAT; started from C:\ with ENTER on it.
  void StartWith(headless::ScratchDrives& drives, const Entry& entry) {
    drives.WriteFile("C/SPIELE.DAT", MenuFile("Titel", {entry}));
    // The file only serves to create the folder that entries change into.
    drives.WriteFile("D/SPIELE/TETRIS/.keep", "");
    drives.Start("C");
    // Queued now and read once the program runs, so keys that a test adds after StartWith follow
    // this ENTER.
    headless::Key(13);
  }
  std::string saved_comspec_;
  bool had_comspec_ = false;
};

TEST_F(Launcher, RunsTheCommandInTheEntrysDirectoryUnderItsHeader) {
  headless::ScratchDrives drives("CD");
  StartWith(drives, {"Tetris ^4~2", "TETRIS", "D:\\SPIELE\\TETRIS\\"});
  std::string header;
  int header_attribute = 0, below_attribute = 0;
  headless::Position cursor{};
  // The screen is captured while the child is being run, because the prompt and the return to the
  // menu come later.
  headless::SetChildRunner([&](headless::ChildCall&) {
    header = headless::Text(1, 1, 80);
    header_attribute = Attribute(80, 1);
    below_attribute = Attribute(1, 2);
    cursor = headless::CursorPosition();
  });
  // ENTER is the only key queued, so the program stops at the prompt and row 25 can be examined.
  RunUntilItWaits(StartMain, {"SPIELE"});

  ASSERT_EQ(headless::Children().size(), 1u);
  const auto& child = headless::Children()[0];
  EXPECT_EQ(child.program, "C:\\COMMAND.COM");
  EXPECT_EQ(child.tail, " /C TETRIS");
  // Drives count from A = 0, so 3 is D.
  EXPECT_EQ(child.drive, 3);
  EXPECT_EQ(child.directory, "SPIELE\\TETRIS");
  // Compares the folders themselves rather than their spelling, which may differ through symbolic
  // links.
  EXPECT_TRUE(std::filesystem::equivalent(child.host_directory, drives.Drive('D') / "SPIELE" / "TETRIS"))
      << child.host_directory;
  // The text has 19 characters and blanks fill the row to column 80. The characters ^4~2 appear as
  // they stand in the title.
  EXPECT_EQ(header, "STARTE: Tetris ^4~2" + std::string(80 - 19, ' '));
  // White on blue up to the last column, while the row below has the normal grey on black.
  EXPECT_EQ(header_attribute, 0x1F);
  EXPECT_EQ(below_attribute, 0x07);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_EQ(cursor.row, 3);
  // Back in C:\, the prompt on a blue row 25 that leaves column 80 alone.
  EXPECT_EQ(CurrentDos(), "C:\\");
  EXPECT_EQ(headless::RowText(25), "Bitte eine Taste zum Fortsetzen drücken...");
  EXPECT_EQ(Attribute(1, 25), 0x1F);
  EXPECT_EQ(Attribute(79, 25), 0x1F);
  EXPECT_EQ(Attribute(80, 25), 0x07);
  // The machine went to the child and came back.
  std::vector<headless::EventKind> kinds;
  // Other events are left out, so the comparison covers just the order of these three kinds and
  // that each happened once.
  for (const auto& event : headless::Events())
    if (event.kind == headless::EventKind::kHandBack || event.kind == headless::EventKind::kChild ||
        event.kind == headless::EventKind::kTakeOver)
      kinds.push_back(event.kind);
  EXPECT_EQ(kinds, (std::vector<headless::EventKind>{headless::EventKind::kHandBack, headless::EventKind::kChild,
                                                     headless::EventKind::kTakeOver}));
}

// Where the child runs, for directories as the data file may hold them.
TEST_F(Launcher, DirectoryIsTrimmedBeforeTheChange) {
  // `directory_seen` is the child's current directory without drive and leading backslash, so a
  // root is an empty text.
  struct Case {
    std::string directory;
    uint8_t drive;
    std::string directory_seen;
  };
  const Case cases[] = {
      {"D:\\SPIELE\\TETRIS\\", 3, "SPIELE\\TETRIS"},
      {"D:\\SPIELE\\TETRIS", 3, "SPIELE\\TETRIS"},
      {"D:\\SPIELE\\TETRIS\\   ", 3, "SPIELE\\TETRIS"},
      {"D:\\SPIELE\\TETRIS\\\\\\", 3, "SPIELE\\TETRIS"},
      {"d:\\spiele\\tetris\\", 3, "SPIELE\\TETRIS"},
      {"D:\\", 3, ""},   // the drive with its own current directory
      {"D:", 3, ""},
      {"", 2, ""},       // no change: C:\ as the menu has it
      {"   ", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.directory + "\"");
    // Clears what the previous case left behind, so that the child looked at below is this case's
    // own.
    FreshMachine();
    headless::ScratchDrives drives("CD");
    StartWith(drives, {"Spiel", "SPIEL", c.directory});
    // The space answers the prompt after the child, and the q then leaves the menu with code 0.
    headless::Key(' ');
    headless::Keys("q");

    EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 0);
    ASSERT_EQ(headless::Children().size(), 1u);
    EXPECT_EQ(headless::Children()[0].drive, c.drive);
    EXPECT_EQ(headless::Children()[0].directory, c.directory_seen);
  }
}

TEST_F(Launcher, TrimmingTakesSpacesFirstThenBackslashes) {
  struct Case {
    const char* directory;
    const char* trimmed;
  };
  const Case cases[] = {
      {"D:\\SPIELE\\TETRIS\\", "D:\\SPIELE\\TETRIS"}, {"D:\\", "D:\\"},
      {"D:\\A\\  ", "D:\\A"},                         {"D:\\A \\", "D:\\A "},
      {"D:\\A\\ \\ ", "D:\\A\\ "},                    {"\\\\", "\\"},
      {"", ""},
  };
  for (const Case& c : cases) {
    Text255 in;
    // The view carries its length in one byte, so a case may have at most 255 characters.
    in.Assign(TextView{reinterpret_cast<const uint8_t*>(c.directory), static_cast<uint8_t>(strlen(c.directory))});
    EXPECT_EQ(Str(TrimmedDirectory(in)), c.trimmed) << c.directory;
  }
}

// A root runs the program in the root; a bare drive in that drive's own current directory.
TEST_F(Launcher, DriveRootRunsInTheRootAndABareDriveWhereItStands) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\", ""}, {"D:\\\\", ""}, {"D:\\ ", ""}, {"D:", "SPIELE"},
  };
  for (const auto& [directory, directory_seen] : cases) {
    SCOPED_TRACE(directory);
    FreshMachine();
    headless::ScratchDrives drives("CD");
    StartWith(drives, {"Wurzel", "W", directory});
    headless::Key(' ');
    headless::Keys("q");
    // Drive D's own current directory, as the user left it before starting the menu.
    ASSERT_EQ(platform::DosChangeDirectory(Cp437("D:\\SPIELE")), 0);

    EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 0);
    ASSERT_EQ(headless::Children().size(), 1u);
    EXPECT_EQ(headless::Children()[0].drive, 3);
    EXPECT_EQ(headless::Children()[0].directory, directory_seen);
  }
}

TEST_F(Launcher, FailedDirectoryChangeEndsWithItsCodeUnderTheHeader) {
  struct Case {
    std::string directory;
    int code;
  };
  // DOS codes: 3 is path not found, 15 invalid drive, 152 drive not ready.
  const Case cases[] = {
      {"D:\\FEHLT\\", 3},
      {"SPIELE\\TETRIS", 3},  // no drive: "SP" relative to C:\ is taken
      {"X:\\SPIELE", 15},
      {"E:\\SPIELE", 152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    FreshMachine();
    headless::ScratchDrives drives("CD");
    // E has a mapping to a folder that does not exist, so it counts as a drive that is not ready;
    // X has no mapping and is no drive at all.
    drives.MapDrive('E', (drives.Root() / "missing").string());
    StartWith(drives, {"Kaputt", "K", c.directory});

    // The code becomes the program's exit code. No key is queued after ENTER, so this path must
    // end without a prompt.
    EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), c.code);
    EXPECT_TRUE(headless::Children().empty());
    EXPECT_EQ(headless::RowText(1), "STARTE: Kaputt");
    EXPECT_NE(headless::ScreenText().find(std::to_string(c.code)), std::string::npos) << headless::ScreenText();
  }
}

TEST_F(Launcher, CommandTailIsCutTo126Characters) {
  headless::ScratchDrives drives("CD");
  const std::string command = "PROG " + std::string(200, 'a');
  StartWith(drives, {"Lang", command, "C:\\"});
  headless::Key(' ');
  headless::Keys("q");

  EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 0);
  ASSERT_EQ(headless::Children().size(), 1u);
  // A DOS command tail holds 126 characters besides its length byte and closing carriage return. "
  // /C " takes 4 and "PROG " 5, which leaves 117 of the 200 letters.
  EXPECT_EQ(headless::Children()[0].tail, (" /C " + command).substr(0, 126));
}

TEST_F(Launcher, ChildThatChangesDirectoryIsUndoneForTheLaunchDirectoryOnly) {
  headless::ScratchDrives drives("CDE");
  drives.WriteFile("C/ANDERS/.keep", "");
  drives.WriteFile("E/WEG/.keep", "");
  StartWith(drives, {"Wanderer", "WANDER", "D:\\SPIELE\\TETRIS"});
  // The child moves all three drives and leaves E selected, so each drive shows separately what is
  // undone.
  headless::SetChildRunner([](headless::ChildCall&) {
    ASSERT_EQ(platform::DosChangeDirectory(Cp437("C:\\ANDERS")), 0);
    ASSERT_EQ(platform::DosChangeDirectory(Cp437("D:\\")), 0);
    ASSERT_EQ(platform::DosChangeDirectory(Cp437("E:\\WEG")), 0);
    platform::DosSelectDrive(4);
  });
  headless::Key(' ');
  headless::Keys("q");

  EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 0);
  // C is back in its root, where the menu was started. D stays in the root that the child chose,
  // not in SPIELE\TETRIS, and E stays in WEG.
  EXPECT_EQ(DirectoryOf('C'), "");
  EXPECT_EQ(DirectoryOf('D'), "");
  EXPECT_EQ(DirectoryOf('E'), "WEG");
}

// A key press at the prompt is taken whole: the second code of an extended key never reaches
// the menu (Page Down's would quit, Shift-F2's would open the overview).
TEST_F(Launcher, ExtendedKeyAtThePromptOnlyContinues) {
  // As characters these scan codes are Q and U, which is why a leftover second code would act as a
  // menu command.
  for (uint8_t scan : {uint8_t{0x51}, uint8_t{0x55}}) {
    SCOPED_TRACE(scan);
    FreshMachine();
    headless::ScratchDrives drives("CD");
    StartWith(drives, {"Spiel", "SPIEL", "C:\\"});
    headless::Extended(scan);
    headless::Keys("q");

    EXPECT_EQ(headless::RunProgram(StartMain, {"SPIELE"}), 0);
    // Had the menu taken 0x51 as Q, it would have ended early and left the q unread.
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(headless::Children().size(), 1u);
  }
}

TEST_F(Launcher, ChildThatCannotStartIsNotReported) {
  headless::ScratchDrives drives("CD");
  StartWith(drives, {"Nichts", "NICHTS", "C:\\"});
  // 2 is DOS's file not found, given as the result of starting the child.
  headless::SetChildRunner([](headless::ChildCall& call) { call.result = 2; });
  RunUntilItWaits(StartMain, {"SPIELE"});

  EXPECT_EQ(headless::RowText(1), "STARTE: Nichts");
  // Row 3 is where the cursor stood for the child; it stays blank, and the prompt follows as after
  // a normal run.
  EXPECT_EQ(headless::RowText(3), "");
  EXPECT_EQ(headless::RowText(25), "Bitte eine Taste zum Fortsetzen drücken...");
}

}  // namespace
