// Start-up, drive probing, the welcome and introduction screens, and the exit screen.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "install_test_support.h"
#include "tests/support/nobody.h"
#include "toolkit/settings.h"
#include "toolkit/toolkit.h"

namespace {

using install_test::CatalogueBytes;
using install_test::Slot;
using install_test::Str;

class StartUp : public headless::Fixture {
 protected:
  void Medium(headless::ScratchDrives& drives) {
    drives.WriteFile("medium/install.dat", CatalogueBytes("Sammlung", {Slot{"SPIELE", "Schach", 1}}));
  }
};

// Runs the installer as a user who may read the medium but not write it, as on a folder that
// someone else owns: the medium and its files lose their write bits, and a test run as root
// drops to "nobody" in a child process, since root may write anything. Drive C stays open to
// all. Returns the installer's exit code.
int RunWithAMediumThatCannotBeWritten(headless::ScratchDrives& drives) {
  namespace fs = std::filesystem;
  fs::permissions(drives.Root(), fs::perms(0755));
  fs::permissions(drives.Drive('C'), fs::perms(0777));
  for (const auto& entry : fs::directory_iterator(drives.Medium())) fs::permissions(entry.path(), fs::perms(0444));
  fs::permissions(drives.Medium(), fs::perms(0555));
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && !test_support::BecomeNobody()) _exit(250);
    _exit(headless::RunProgram(InstallMain, {}) & 0xFF);
  }
  int status = 0;
  waitpid(child, &status, 0);
  fs::permissions(drives.Medium(), fs::perms(0755));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The installer only reads the medium, so a medium that may not be written works as a
// write-protected one does: the catalogue, the archive and the start menu's files are read.
TEST_F(StartUp, MediumThatMayBeReadButNotWrittenWorks) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("Sammlung", {Slot{"C:\\SAMMEL", "Schach", 1, "SCHACH.EXE", "S"}}));
  drives.WriteFile("medium/SCHACH.EXE", "archive");
  drives.WriteFile("medium/smenue.exe", "menu");
  drives.WriteFile("medium/info.txt", "text");
  drives.Start();
  headless::SetChildRunner([](headless::ChildCall& call) {
    std::ofstream(std::filesystem::path(call.host_directory) / "SCHACH.TXT") << "unpacked";
  });
  headless::Key(13);
  headless::Key(13);
  headless::Keys("j ij q");
  EXPECT_EQ(RunWithAMediumThatCannotBeWritten(drives), 0);
  EXPECT_EQ(drives.ReadFile("C/SAMMEL/SCHACH.TXT"), "unpacked");
  EXPECT_EQ(drives.ReadFile("C/start.exe"), "menu");
  EXPECT_EQ(drives.ReadFile("C/SAMMEL.txt"), "text");
  EXPECT_EQ(drives.ReadFile("C/SAMMEL.dat"), "Sammlung\r\nSchach\r\nS\r\nC:\\SAMMEL\\\r\n");
}

TEST_F(StartUp, NoDriveAtAllEndsWith254) {
  // No install.dat either: the probe comes before the catalogue.
  headless::ScratchDrives drives("");
  drives.MapDrive('C', "");  // set but empty: no such drive
  drives.Start();
  headless::Key('x');
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 254);
  EXPECT_EQ(headless::Text(13, 14, 53), "Programm wegen fehlender Festplatte (C:) abgebrochen.");
  // The dialog restored the shape saved before the probe, not a hidden cursor.
  EXPECT_FALSE(headless::CursorHidden());
  EXPECT_EQ(headless::CursorShape().start, 6);
  EXPECT_EQ(headless::CursorShape().end, 7);
}

TEST_F(StartUp, DrivesThatCannotBeEnteredAreLeftOutSilently) {
  struct Case {
    const char* name;
    std::string mapped;      // drives with a directory
    std::string not_ready;   // drives mapped to a missing directory
    std::string expected;
  };
  const Case cases[] = {
      {"only C", "C", "", "C"},
      {"C and D, E not ready", "CD", "E", "CD"},
      {"only D", "D", "", "D"},
      {"all four and G", "CDEFG", "", "CDEF"},
      {"F ready behind a missing C", "F", "CD", "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::ScratchDrives drives(c.mapped);
    Medium(drives);
    for (char letter : c.not_ready) drives.MapDrive(letter, (drives.Root() / "missing").string());
    if (c.mapped.find('C') == std::string::npos && c.not_ready.find('C') == std::string::npos)
      drives.MapDrive('C', "");
    drives.Start();
    install_test::ListKeys("");
    EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
    EXPECT_EQ(Str(AvailableDrives), c.expected);
    // No message and no pause on the way: only the welcome key and Q were read.
    EXPECT_EQ(headless::KeysLeft(), 0u);
  }
}

TEST_F(StartUp, TheStartDirectoryIsBackAndProbedDrivesStandInTheirRoot) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/INSTALL/install.dat", CatalogueBytes("S", {Slot{"X", "Eins", 1}}));
  std::filesystem::create_directories(drives.Drive('C') / "DOS");
  drives.MapDrive('A', drives.Medium().string());
  drives.Start("medium/INSTALL");
  install_test::ListKeys("");
  // Make C:\DOS current on drive C before the program runs.
  ASSERT_EQ(platform::DosChangeDirectory(Cp437("C:\\DOS")), 0);
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  Text255 where;
  CurrentDriveAndDirectory(where);
  EXPECT_EQ(Str(where), "A:\\INSTALL");
  Text255 c_directory;
  platform::DosCurrentDirectory(3, c_directory);
  EXPECT_EQ(Str(c_directory), "");
}

TEST_F(StartUp, GreetingThenWelcomeBoxWithTitle) {
  headless::ScratchDrives drives("C");
  Medium(drives);
  drives.Start();
  install_test::RunUntilKeysRunOut();
  EXPECT_EQ(headless::RowText(4), std::string(7, ' ') + "║" + std::string(19, ' ') + " Sammlung Installation " +
                                       std::string(19, ' ') + "║");
  EXPECT_EQ(install_test::Foreground(33, 4), 11);
  EXPECT_EQ(headless::Text(10, 6, 60), "  Sehr geehrter Leser,                                      ");
  EXPECT_EQ(install_test::Foreground(12, 6), 14);
  // H and ENTER in light green on row 20.
  EXPECT_EQ(headless::Text(10, 20, 35), "  Bitte drücken Sie H oder ENTER.  ");
  EXPECT_EQ(install_test::Foreground(30, 20), 10);
  EXPECT_EQ(install_test::Foreground(31, 20), 7);
  EXPECT_EQ(install_test::Background(10, 20), 1);
  EXPECT_TRUE(headless::CursorHidden());
}

TEST_F(StartUp, GreetingLineStandsWhileDrivesAreProbed) {
  headless::ScratchDrives drives("");
  Medium(drives);
  drives.MapDrive('C', "");
  drives.Start();
  headless::Key('x');
  headless::RunProgram(InstallMain, {});
  EXPECT_EQ(headless::Text(1, 2, 29), "Einen kleinen Moment bitte...");
  EXPECT_EQ(headless::Attribute(1, 2), 0x07);
}

TEST_F(StartUp, WelcomeKeysChooseTheIntroductionOrTheList) {
  // The screen that waits once the keys have run out, told by a text of its own.
  const std::string welcome = "Bitte drücken Sie H oder ENTER.";
  const std::string introduction = "EINFÜHRUNG IN DIE PROGRAMM-BEDIENUNG";
  const std::string list = "INSTALLATIONS - TEIL";
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
    std::string waiting_screen;
  };
  const Case cases[] = {
      {"enter", {13}, list},
      {"other keys ignored", {'x', 27, 'j', 0, 0x50}, welcome},
      {"lower-case h", {'h'}, introduction},
      {"upper-case H", {'H'}, introduction},
      {"up arrow brings its H", {0, 0x48}, introduction},
      {"introduction waits for enter only", {'H', 'q', 'h', 27, 0, 0x1C}, introduction},
      {"enter leaves the introduction", {'h', 'x', 13}, list},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::ScratchDrives drives("C");
    Medium(drives);
    drives.Start();
    for (uint8_t k : c.keys) headless::Key(k);
    install_test::RunUntilKeysRunOut();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_NE(headless::ScreenText().find(c.waiting_screen), std::string::npos) << headless::ScreenText();
    if (c.waiting_screen != list) {
      EXPECT_EQ(headless::ScreenText().find(list), std::string::npos);
    }
  }
}

// An entry that shows the introduction alone, to read it.
void IntroductionOnly() {
  SetForeground(7);
  SetBackground(1);
  ShowIntroduction();
}

TEST_F(StartUp, IntroductionPageLayout) {
  headless::Key(13);
  EXPECT_EQ(headless::RunProgram(IntroductionOnly, {}), 0);
  EXPECT_EQ(headless::Text(6, 1, 66), " EINFÜHRUNG IN DIE PROGRAMM-BEDIENUNG DES INSTALLATIONS-PROGRAMMS ");
  EXPECT_EQ(headless::Text(3, 3, 20), "Sehr geehrter Leser,");
  EXPECT_EQ(install_test::Foreground(3, 4), 14);  // row 4 still yellow
  EXPECT_EQ(install_test::Foreground(3, 6), 7);
  EXPECT_EQ(install_test::Foreground(70, 6), 11);  // "Installations-"
  EXPECT_EQ(install_test::Foreground(3, 7), 11);   // "Teil"
  EXPECT_EQ(headless::Text(3, 12, 77),
            "den roten Balken einfach auf die Programmbeschreibung und drücken dann ENTER.");
  EXPECT_EQ(headless::Char(80, 12), 0xBA);
  EXPECT_EQ(headless::Text(3, 22, 13), "die Tate Q.  ");
  EXPECT_EQ(install_test::Foreground(12, 22), 10);
  EXPECT_EQ(headless::Text(3, 24, 24), " Bitte ENTER drücken... ");
  EXPECT_EQ(install_test::Foreground(3, 24), 7);
  EXPECT_EQ(install_test::Foreground(4, 24), 11);
  EXPECT_EQ(install_test::Foreground(10, 24), 10);
  EXPECT_EQ(headless::RowText(25), "");
  EXPECT_FALSE(headless::CursorHidden());
}

TEST_F(StartUp, ExitScreenAfterQ) {
  headless::ScratchDrives drives("C");
  Medium(drives);
  drives.Start();
  install_test::ListKeys("");
  ChosenDrive[5] = 'D';  // left over from an earlier run in this process
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(ChosenDrive[i], 0) << i;
  std::string notice = install_test::Str(ExitNotice());
  EXPECT_EQ(headless::Char(1, 1), 0xC9);
  EXPECT_EQ(headless::Char(80, 3), 0xBC);
  EXPECT_EQ(headless::Attribute(1, 1), 0x1E);
  EXPECT_EQ(headless::Attribute(40, 2), 0x1E);
  int column = (80 - static_cast<int>(notice.size())) / 2;
  EXPECT_EQ(headless::Text(column, 2, static_cast<int>(notice.size())),
            headless::Utf8(ExitNotice()));
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(headless::RowText(row), "") << row;
  EXPECT_EQ(headless::Attribute(1, 25), 0x07);
  EXPECT_EQ(headless::CursorPosition().column, 80);
  EXPECT_EQ(headless::CursorPosition().row, 3);
  EXPECT_FALSE(headless::CursorHidden());
  EXPECT_EQ(headless::CursorShape().start, 6);
  EXPECT_EQ(headless::CurrentAttribute(), 0x07);
}

TEST(UpperCaseTextTest, OnlyLettersAToZChange) {
  EXPECT_EQ(Str(UpperCaseText(Cp437("d:\\spiele\\ä"))), std::string("D:\\SPIELE\\\x84"));
  Text255 every_byte;
  for (int b = 0; b < 255; ++b) every_byte.Append(static_cast<uint8_t>(b));
  Text255 upper = UpperCaseText(every_byte);
  ASSERT_EQ(upper.length, 255);
  for (int b = 0; b < 255; ++b) EXPECT_EQ(upper.chars[b], b >= 'a' && b <= 'z' ? b - 32 : b) << b;
}

}  // namespace
