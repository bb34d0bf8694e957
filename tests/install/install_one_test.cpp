// Installing one program: the target path, the drive question and the confirmation.
#include <gtest/gtest.h>

#include <fstream>

#include "install_test_support.h"

namespace {

using install_test::CatalogueBytes;
using install_test::Slot;
using install_test::Str;

// The two functions are tested as a chain: CompleteTargetPath gets the result of
// NormaliseTargetPath, not the raw directory.
TEST(NormaliseTargetPath, FormsOfATargetDirectory) {
  struct Case {
    std::string target_dir;
    std::string normalised;
    std::string completed_with_c;
  };
  // Normalising raises a to z to capitals, puts a backslash after a drive's colon and leaves
  // exactly one at the end, so an empty text becomes a single backslash. Doubled backslashes at
  // the front survive this step and go only when the drive is put before them.
  const Case cases[] = {
      {"d:\\spiele\\", "D:\\SPIELE\\", "D:\\SPIELE\\"},
      {"D:SPIELE", "D:\\SPIELE\\", "D:\\SPIELE\\"},
      {"E:", "E:\\", "E:\\"},
      {"spiele\\tetris\\\\", "SPIELE\\TETRIS\\", "C:\\SPIELE\\TETRIS\\"},
      {"d:\\spiele\\\x84", "D:\\SPIELE\\\x84\\", "D:\\SPIELE\\\x84\\"},  // the umlaut stays
      // No doubled backslash after the drive: empty and rooted paths lie in the chosen root.
      {"", "\\", "C:\\"},
      {"\\SPIELE", "\\SPIELE\\", "C:\\SPIELE\\"},
      {"\\\\SPIELE\\", "\\\\SPIELE\\", "C:\\SPIELE\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target_dir);
    Text<25> dir;
    install_test::Put(dir, c.target_dir);
    Text255 normalised = NormaliseTargetPath(dir);
    EXPECT_EQ(Str(normalised), c.normalised);
    EXPECT_EQ(Str(CompleteTargetPath(normalised, 'C')), c.completed_with_c);
  }
}

class InstallOne : public headless::Fixture {
 protected:
  // Records the archive runs; the archive "unpacks" a file where it runs.
  void RecordChildren() {
    headless::SetChildRunner([](headless::ChildCall& call) {
      // The stream is a temporary, so the file is written and closed before the runner returns to
      // the installer.
      std::ofstream(std::filesystem::path(call.host_directory) / "UNPACKED.TXT") << "x";
    });
  }
};

TEST_F(InstallOne, DriveQuestionListsTheDrivesAndAcceptsOnlyThose) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"spiele\\tetris", "Tetris", 1, "TETRIS.EXE"}}));
  drives.WriteFile("medium/TETRIS.EXE", "archive");
  drives.Start();
  headless::Key(13);  // welcome
  // The target names no drive, so ENTER on the list leads to the drive question before the
  // confirmation.
  headless::Key(13);  // install the first program
  // Stop at the drive question to look at it.
  install_test::RunUntilKeysRunOut();
  EXPECT_EQ(headless::Text(33, 6, 14), " Installation ");
  EXPECT_EQ(headless::Attribute(33, 6), 0x7F);
  // 0xC9 and 0xBC are the upper left and lower right double-line corners of code page 437;
  // together they fix the box at columns 12 to 67, rows 6 to 17.
  EXPECT_EQ(headless::Char(12, 6), 0xC9);
  EXPECT_EQ(headless::Char(67, 17), 0xBC);
  EXPECT_NE(headless::RowText(8).find("Bitte wählen Sie das Ziellaufwerk."), std::string::npos);
  EXPECT_NE(headless::RowText(9).find("Folgende Laufwerke stehen zur Verfügung:"), std::string::npos);
  // Each drive takes three cells, so two drives fill columns 37 to 42, the middle of the box.
  EXPECT_EQ(headless::Text(37, 11, 6), "C: D: ");
  EXPECT_EQ(headless::Attribute(37, 11), 0x7F);
  EXPECT_NE(headless::RowText(13).find("Bitte geben Sie jetzt den Laufwerksbuchstaben ein:"), std::string::npos);
  EXPECT_EQ(headless::Attribute(20, 13), 0x70);
}

// Two runs over the same medium: the first stops without an answer so that the box can be read,
// the second answers N.
TEST_F(InstallOne, ConfirmationShowsTheTargetAndNInstallsNothing) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"spiele\\tetris", "Tetris", 1, "TETRIS.EXE"}}));
  drives.WriteFile("medium/TETRIS.EXE", "archive");
  drives.Start();
  headless::Key(13);
  headless::Key(13);
  headless::Keys("xd");  // x is not offered, d is
  install_test::RunUntilKeysRunOut();
  // The confirmation box over columns 20 to 59, rows 7 to 17.
  EXPECT_EQ(headless::Char(20, 7), 0xC9);
  EXPECT_EQ(headless::Text(32, 7, 14), " Installation ");
  EXPECT_EQ(headless::Attribute(32, 7), 0x7F);
  EXPECT_NE(headless::RowText(9).find("Das Programm wird im Verzeichnis"), std::string::npos);
  EXPECT_EQ(headless::Text(30, 11, 19), " D:\\SPIELE\\TETRIS\\ ");
  EXPECT_EQ(headless::Attribute(30, 11), 0x1F);
  EXPECT_NE(headless::RowText(13).find("installiert."), std::string::npos);
  EXPECT_NE(headless::RowText(15).find("Installation fortsetzen (J/N) ?"), std::string::npos);
  EXPECT_EQ(headless::Attribute(30, 15), 0x70);
  // The answer to the drive question is stored in element 0 before the confirmation is answered.
  EXPECT_EQ(ChosenDrive[0], 'D');

  // Now the same with N: the list comes back unchanged, nothing installed.
  headless::Reset();
  drives.Start();
  headless::Key(13);
  headless::Key(13);
  headless::Keys("d");
  headless::Keys("x");  // ignored at the confirmation
  headless::Keys("n");
  install_test::RunUntilKeysRunOut();
  std::string list_after = headless::ScreenText();
  // Element 0 is left out because it holds the drive answer, which N need not take back; elements
  // 1 to 30 belong to the catalogue slots.
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(ChosenDrive[i], 0) << i;
  // The target directory may not be created before J is given.
  EXPECT_FALSE(drives.Exists("D/SPIELE"));
  EXPECT_TRUE(headless::Children().empty());
  EXPECT_EQ(install_test::BarRow(), 1);
  EXPECT_EQ(headless::CurrentAttribute(), 0x1E);
  EXPECT_NE(list_after.find("Tetris"), std::string::npos);
  EXPECT_EQ(list_after.find("fortsetzen"), std::string::npos);
}

TEST_F(InstallOne, EachKindWithItsDriveQuestionAndJ) {
  struct Case {
    const char* name;
    Slot slot;
    std::string keys;         // after ENTER on the list
    // Stays 0 when the target names its own drive, as no question is asked then. The fourth case
    // expects 0 although the third ended with D, so nothing may carry over between runs.
    uint8_t chosen0;          // ChosenDrive element 0 afterwards
    // Set only when something was run: kind 3 leaves D in element 0 but 0 here. For e:SPIELE it is
    // the capital E of the normalised path.
    uint8_t chosen1;          // element 1
    size_t children;
    bool finish_box_key;      // a key for the finish box
  };
  const Case cases[] = {
      {"archive, drive named", {"D:\\SPIELE\\TETRIS", "Tetris", 1, "TETRIS.EXE"}, "j", 0, 'D', 1, true},
      {"archive, drive asked", {"SPIELE\\TETRIS", "Tetris", 1, "TETRIS.EXE"}, "cJ", 'C', 'C', 1, true},
      {"command, drive asked", {"SPIELE\\SCHACH", "Schach", 2, "", "", "?:\\SETUP.BAT"}, "dj", 'D', 'D', 1, true},
      {"command, drive named", {"e:SPIELE", "Schach", 2, "", "", "INST ?:"}, "j", 0, 'E', 1, true},
      {"kind 0", {"D:\\X", "Nichts", 0}, "j", 0, 0, 0, false},
      {"kind 3", {"X", "Auch nichts", 3}, "dj", 'D', 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    // E is needed for the case with e:SPIELE. The drives are made anew in each pass, so no case
    // sees directories left by another.
    headless::ScratchDrives drives("CDE");
    drives.WriteFile("medium/install.dat", CatalogueBytes("S", {c.slot}));
    drives.WriteFile("medium/TETRIS.EXE", "archive");
    drives.Start();
    RecordChildren();
    headless::Key(13);
    headless::Key(13);
    headless::Keys(c.keys);
    // On the PC an extended key arrives as a zero followed by a scan code. If the box took only
    // the first half, the second would reach the list as a key of its own.
    if (c.finish_box_key) headless::Extended(headless::kKeyDown);  // taken whole by the box
    install_test::RunUntilKeysRunOut();
    // Kinds 0 and 3 must use up their J as well: they are confirmed like the others, but then
    // return to the list without a child or a finish box.
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(ChosenDrive[0], c.chosen0);
    EXPECT_EQ(ChosenDrive[1], c.chosen1);
    EXPECT_EQ(headless::Children().size(), c.children);
    // The list is back, bar on the program, no box left over.
    EXPECT_EQ(install_test::BarRow(), 1);
    EXPECT_EQ(headless::ScreenText().find("Installation beendet"), std::string::npos);
    EXPECT_EQ(headless::CurrentAttribute(), 0x1E);
  }
}

TEST_F(InstallOne, CommandWithoutChosenDriveTakesTheDriveItsTargetNames) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat",
                   CatalogueBytes("S", {Slot{"d:\\spiele", "Schach", 2, "", "", "COPY ?:X ?:Y"}}));
  drives.Start();
  headless::Key(13);
  headless::Key(13);
  // J is the first answer because d:\spiele already names the drive; element 0 of ChosenDrive
  // therefore has no letter to offer for the command.
  headless::Keys("j");
  headless::Key(' ');
  install_test::RunUntilKeysRunOut();
  ASSERT_EQ(headless::Children().size(), 1u);
  // Only the first ?: is replaced, here by the D of d:\spiele; the second reaches the command as
  // it stands.
  EXPECT_EQ(headless::Children()[0].tail, " /C COPY D:X ?:Y");
}

}  // namespace
