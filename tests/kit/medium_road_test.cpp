// The newcomer's road on the sample medium, in a real pseudo-terminal: install two programs,
// set up the start menu, start it, launch a program, read and print the overview.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "tests/kit/child_process.h"
#include "tests/kit/pty_session.h"
#include "tests/kit/sample_installation.h"

namespace {

namespace fs = std::filesystem;
using kit_test::PtySession;
using kit_test::ReadFile;
using kit_test::ScratchDirectory;
using kit_test::WriteFile;

const std::string kInstall = std::string(BIN_DIRECTORY) + "/sammeldisk-install";
const std::string kStart = std::string(BIN_DIRECTORY) + "/sammeldisk-start";
const std::string kMedium = MEDIUM_DIRECTORY;

bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

class MediumRoad : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  std::string medium = scratch / "medium";
  std::string drive_c = scratch / "C";
  std::string drive_d = scratch / "D";
  std::string printer = scratch / "printer.txt";

  void SetUp() override {
    if (!Executable(kInstall) || !Executable(kStart) || !fs::exists(kMedium + "/install.dat") ||
        !fs::exists(kMedium + "/smenue.exe"))
      GTEST_SKIP() << "bin/sammeldisk-install, bin/sammeldisk-start or the sample medium is not built yet";
    fs::copy(kMedium, medium, fs::copy_options::recursive);
    fs::create_directories(drive_c);
    fs::create_directories(drive_d);
  }

  PtySession Run(const std::string& program, const std::vector<std::string>& args, const std::string& directory) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return PtySession(argv, directory,
                      {{"DOSDRIVE_C", drive_c}, {"DOSDRIVE_D", drive_d}, {"DOSDRIVE_E", ""}, {"DOSDRIVE_F", ""},
                       {"DOSPRINTER", printer}, {"XDG_DATA_HOME", scratch / "xdg"}, {"DOSSPEAKER", "off"},
                       {"TERM", "xterm"}},
                      {"COMSPEC", "DOSDRIVE_A", "DOSDRIVE_B", "COLORTERM"});
  }

  static bool WaitUntilGone(PtySession& session, const std::string& text) {
    return session.WaitUntil([&] { return session.Screen().find(text) == std::string::npos; },
                             std::chrono::seconds(10));
  }

  static int Count(const std::string& screen, const std::string& text) {
    int count = 0;
    for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1)) ++count;
    return count;
  }

  // ENTER on the list entry under the bar, drive D, J; every question of the archive answered
  // with Y, as the introduction tells the user. Returns the number of questions.
  static int InstallHighlighted(PtySession& session) {
    session.Type("\r");
    EXPECT_TRUE(session.WaitFor("Bitte wählen Sie das Ziellaufwerk.")) << session.Screen();
    session.Type("d");
    EXPECT_TRUE(session.WaitFor("Installation fortsetzen (J/N)")) << session.Screen();
    session.Type("j");
    int answered = 0;
    for (int tries = 0; tries < 200 && !session.WaitFor("Installation beendet", std::chrono::milliseconds(50));
         ++tries) {
      for (int asked = Count(session.Screen(), "Overwrite[Y/N]"); answered < asked; ++answered) session.Type("Y");
    }
    EXPECT_TRUE(session.WaitFor("Bitte eine Taste drücken")) << session.Screen();
    session.Type(" ");
    EXPECT_TRUE(WaitUntilGone(session, "Installation beendet")) << session.Screen();
    return answered;
  }

  // Installs the greeting (an archive) and the notepad (an install command) onto D: and builds
  // the start menu; leaves with Q.
  void InstallSampleCollection() {
    PtySession session = Run(kInstall, {}, medium);
    ASSERT_TRUE(session.WaitFor("Bitte drücken Sie H oder ENTER.")) << session.Screen();
    EXPECT_TRUE(session.WaitFor("Sammeldisk-Beispielsammlung Installation"));
    session.Type("\r");
    ASSERT_TRUE(session.WaitFor("Gruß: ein freundliches Begrüßungsprogramm")) << session.Screen();
    EXPECT_TRUE(session.WaitFor("Uhr: Datum und Uhrzeit"));
    EXPECT_EQ(session.Screen().find("Liesmich"), std::string::npos) << "menu-only slots are not offered";
    EXPECT_EQ(InstallHighlighted(session), 0) << "nothing to replace on an empty drive";
    // Again, over the installed files: the archive asks for each of them.
    WriteFile(drive_d + "/SAMMEL/GRUSS/LIESMICH.TXT", "alt");
    EXPECT_EQ(InstallHighlighted(session), 3);
    EXPECT_NE(ReadFile(drive_d + "/SAMMEL/GRUSS/LIESMICH.TXT"), "alt") << "Y replaced it";
    session.Type("\x1b[B");
    EXPECT_EQ(InstallHighlighted(session), 0);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(BuildTheStartMenuAndQuit(session));
  }

  // I and J build the start menu; the key after its command line, then Q.
  static void BuildTheStartMenuAndQuit(PtySession& session) {
    session.Type("i");
    ASSERT_TRUE(session.WaitFor("Start-Menü installieren (J/N)")) << session.Screen();
    session.Type("j");
    ASSERT_TRUE(session.WaitFor("C:\\START SAMMEL")) << session.Screen();
    session.Type(" ");
    ASSERT_TRUE(WaitUntilGone(session, "C:\\START SAMMEL")) << session.Screen();
    session.Type("q");
    EXPECT_EQ(session.WaitForExit(), 0) << session.Screen();
  }
};

TEST_F(MediumRoad, InstallsTheSampleAndStartsItsMenu) {
  ASSERT_NO_FATAL_FAILURE(InstallSampleCollection());

  EXPECT_TRUE(Executable(drive_d + "/SAMMEL/GRUSS/GRUSS.BAT")) << "unpacked from the archive, still executable";
  EXPECT_TRUE(fs::exists(drive_d + "/SAMMEL/GRUSS/LIESMICH.TXT"));
  EXPECT_FALSE(fs::exists(drive_d + "/SAMMEL/GRUSS/GRUSS.EXE")) << "the archive's copy is deleted";
  EXPECT_TRUE(Executable(drive_d + "/SAMMEL/NOTIZ/NOTIZ.BAT")) << "copied by the install command";
  EXPECT_FALSE(fs::exists(drive_d + "/SAMMEL/UHR")) << "not installed";
  EXPECT_TRUE(Executable(drive_c + "/start.exe"));
  EXPECT_EQ(ReadFile(drive_c + "/SAMMEL.txt"), ReadFile(medium + "/info.txt"));
  EXPECT_EQ(ReadFile(drive_c + "/SAMMEL.dat"),
            "Sammeldisk-Beispielsammlung\r\n"
            "Gru\xE1: ein freundliches Begr\x81\xE1ungsprogramm\r\nGRUSS\r\nD:\\SAMMEL\\GRUSS\\\r\n"
            "Gru\xE1: die Liesmich-Datei lesen\r\nZEIGE\r\nD:\\SAMMEL\\GRUSS\\\r\n"
            "Notizblock: kurze Notizen festhalten\r\nNOTIZ\r\nD:\\SAMMEL\\NOTIZ\\\r\n"
            "Notizblock: alle Notizen lesen\r\nNOTIZ LISTE\r\nD:\\SAMMEL\\NOTIZ\\\r\n");

  PtySession menu = Run(kStart, {"SAMMEL"}, drive_c);
  ASSERT_TRUE(menu.WaitFor("Sammeldisk-Beispielsammlung")) << menu.Screen();
  EXPECT_TRUE(menu.WaitFor("Notizblock: alle Notizen lesen")) << menu.Screen();
  menu.Type("q");
  EXPECT_EQ(menu.WaitForExit(), 0) << menu.Screen();
}

// Every program, as the DOS diskette's test installs them in DOSBox: the same files and the
// same menu.
TEST_F(MediumRoad, InstallsEveryProgramAsTheDosProgramsDo) {
  PtySession session = Run(kInstall, {}, medium);
  ASSERT_TRUE(session.WaitFor("Bitte drücken Sie H oder ENTER.")) << session.Screen();
  session.Type("\r");
  ASSERT_TRUE(session.WaitFor("Uhr: Datum und Uhrzeit")) << session.Screen();
  for (int program = 0; program < 3; ++program) {
    if (program) session.Type("\x1b[B");
    EXPECT_EQ(InstallHighlighted(session), 0);
  }
  ASSERT_FALSE(HasFailure());
  ASSERT_NO_FATAL_FAILURE(BuildTheStartMenuAndQuit(session));
  EXPECT_EQ(kit_test::UpperCaseTree(drive_d + "/SAMMEL"), kit_test::kSampleInstalledFiles);
  EXPECT_EQ(ReadFile(drive_c + "/SAMMEL.dat"), kit_test::kSampleMenuData);
  EXPECT_EQ(ReadFile(drive_c + "/SAMMEL.txt"), ReadFile(medium + "/info.txt"));
}

TEST_F(MediumRoad, TheMenuLaunchesAProgramAndShowsAndPrintsTheOverview) {
  ASSERT_NO_FATAL_FAILURE(InstallSampleCollection());

  PtySession menu = Run(drive_c + "/start.exe", {"SAMMEL"}, drive_c);
  ASSERT_TRUE(menu.WaitFor("Gruß: ein freundliches Begrüßungsprogramm")) << menu.Screen();
  menu.Type("\r");
  ASSERT_TRUE(menu.WaitFor("Hallo! Hier spricht das Grußprogramm")) << menu.Screen();
  EXPECT_TRUE(menu.WaitFor("Ich laufe im Verzeichnis D:\\SAMMEL\\GRUSS"))
      << "started in its own directory, named as DOS names it\n" << menu.Screen();
  menu.Type("\r");  // the greeting's own question
  ASSERT_TRUE(menu.WaitFor("Bitte eine Taste zum Fortsetzen drücken")) << menu.Screen();
  menu.Type(" ");
  ASSERT_TRUE(WaitUntilGone(menu, "Hallo! Hier spricht")) << "back in the menu\n" << menu.Screen();

  menu.Type("u");
  ASSERT_TRUE(menu.WaitFor("Sammeldisk-Beispielsammlung: Übersicht")) << menu.Screen();
  EXPECT_TRUE(menu.WaitFor("Datei: SAMMEL.TXT")) << menu.Screen();
  menu.Type("\x1bOQ");  // F2
  std::string expected = "\r\n" + ReadFile(medium + "/info.txt");
  menu.WaitUntil([&] { return ReadFile(printer) == expected; }, std::chrono::seconds(5));
  EXPECT_EQ(ReadFile(printer), expected) << "an empty line, then the overview as it is stored";
  menu.Type("\x1b");
  ASSERT_TRUE(WaitUntilGone(menu, "Datei: SAMMEL.TXT")) << menu.Screen();
  menu.Type("q");
  EXPECT_EQ(menu.WaitForExit(), 0) << menu.Screen();
}

}  // namespace
