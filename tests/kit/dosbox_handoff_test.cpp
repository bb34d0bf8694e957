// DOS programs run from the host programs, in a real DOSBox without a window (SDL's dummy
// driver): a test program that marks where it runs and ends with a chosen code, started from
// the host's start menu and through the platform itself; and the build's DOS medium
// installed by the host installer, its archives unpacked by the host and its batch install
// command run in DOSBox, leaving what the DOS installer leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/dos/dosbox_rig.h"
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

class DosBoxHandOff : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  std::string drive_c = scratch / "C";
  std::string drive_d = scratch / "D";

  void SetUp() override {
    if (access(kInstall.c_str(), X_OK) != 0 || access(kStart.c_str(), X_OK) != 0)
      GTEST_SKIP() << "bin/sammeldisk-install or bin/sammeldisk-start is not built yet";
    fs::create_directories(drive_c);
    fs::create_directories(drive_d + "/SPIEL");
    fs::copy_file(std::string(DOS_RIG_PROGRAMS) + "/MARKS.COM", drive_d + "/SPIEL/MARKS.COM");
  }

  PtySession Run(const std::vector<std::string>& argv, const std::string& directory) {
    return PtySession(argv, directory,
                      {{"DOSDRIVE_C", drive_c}, {"DOSDRIVE_D", drive_d}, {"DOSDRIVE_E", ""}, {"DOSDRIVE_F", ""},
                       {"XDG_DATA_HOME", scratch / "xdg"}, {"HOME", scratch / "home"}, {"DOSSPEAKER", "off"},
                       {"TERM", "xterm"}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"},
                       {"DOSBOX", DOSBOX_PROGRAM}},
                      {"COMSPEC", "DOSDRIVE_A", "DOSDRIVE_B", "COLORTERM", "DISPLAY", "WAYLAND_DISPLAY"});
  }

  // ENTER on the program under the bar, drive D, J.
  static void InstallHighlighted(PtySession& session) {
    session.Type("\r");
    ASSERT_TRUE(session.WaitFor("Bitte wählen Sie das Ziellaufwerk.")) << session.Screen();
    session.Type("d");
    ASSERT_TRUE(session.WaitFor("Installation fortsetzen (J/N)")) << session.Screen();
    session.Type("j");
  }

  static bool WaitUntilGone(PtySession& session, const std::string& text) {
    return session.WaitUntil([&] { return session.Screen().find(text) == std::string::npos; },
                             std::chrono::seconds(30));
  }
};

TEST_F(DosBoxHandOff, AMenuEntryRunsInDosBoxInItsDirectory) {
  WriteFile(drive_c + "/TEST.DAT",
            "Test\r\nMarke setzen\r\nMARKS 42 hallo\r\nD:\\SPIEL\\\r\nFehlt\r\nMARKS\r\nD:\\NIRGENDS\\\r\n");
  PtySession menu = Run({kStart, "TEST"}, drive_c);
  ASSERT_TRUE(menu.WaitFor("Marke setzen")) << menu.Screen();
  menu.Type("\r");
  ASSERT_TRUE(menu.WaitFor("Bitte eine Taste zum Fortsetzen", std::chrono::seconds(30))) << menu.Screen();
  EXPECT_NE(menu.Screen().find("STARTE: Marke setzen"), std::string::npos) << "the launcher's header" << menu.Screen();
  EXPECT_EQ(ReadFile(drive_d + "/SPIEL/MARK.TXT"), " 42 hallo") << "the tail, and the file, where DOS would run it";
  menu.Type(" ");
  ASSERT_TRUE(WaitUntilGone(menu, "Bitte eine Taste zum Fortsetzen")) << menu.Screen();
  EXPECT_TRUE(menu.WaitFor("Marke setzen")) << "back in the menu" << menu.Screen();
  menu.Type("q");
  EXPECT_EQ(menu.WaitForExit(), 0) << menu.Screen();
}

TEST_F(DosBoxHandOff, WithoutADisplayTheMenuSaysWhyAndGoesOn) {
  WriteFile(drive_c + "/TEST.DAT", "Test\r\nMarke setzen\r\nMARKS 1\r\nD:\\SPIEL\\\r\n");
  PtySession menu(std::vector<std::string>{kStart, "TEST"}, drive_c,
                  {{"DOSDRIVE_C", drive_c}, {"DOSDRIVE_D", drive_d}, {"XDG_DATA_HOME", scratch / "xdg"},
                   {"DOSSPEAKER", "off"}, {"TERM", "xterm"}, {"DOSBOX", DOSBOX_PROGRAM}},
                  {"COMSPEC", "COLORTERM", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  ASSERT_TRUE(menu.WaitFor("Marke setzen")) << menu.Screen();
  menu.Type("\r");
  ASSERT_TRUE(menu.WaitFor("Bitte eine Taste zum Fortsetzen")) << menu.Screen();
  EXPECT_NE(menu.Screen().find("DOS-Programme brauchen DOSBox und eine Anzeige."), std::string::npos) << menu.Screen();
  EXPECT_FALSE(fs::exists(drive_d + "/SPIEL/MARK.TXT"));
  menu.Type(" q");
  EXPECT_EQ(menu.WaitForExit(), 0) << menu.Screen();
}

// A DOS program of 5 bytes (mov ax, 4C05h; int 21h) behind an MZ header: no archive behind it.
std::string EndsWithCodeFive() {
  std::string program(32, '\0');
  program[0] = 'M';
  program[1] = 'Z';
  program[2] = 32 + 5;  // bytes in the last page
  program[4] = 1;       // pages
  program[8] = 2;       // header paragraphs
  program[10] = 0x10;   // at least 256 bytes more, for the stack
  program[12] = '\xFF';
  program[13] = '\xFF';
  program[16] = 0;  // SP 100h above SS 0
  program[17] = 1;
  return program + "\xB8\x05\x4C\xCD\x21";
}

// An archive that DOSBox runs and that fails is a failed installation, kept out of the menu;
// an install command runs in DOSBox from the medium with "?:" made the chosen drive.
TEST_F(DosBoxHandOff, TheInstallerSeesTheExitCodeOfAnArchiveRunInDosBox) {
  std::string medium = scratch / "medium";
  fs::create_directories(medium);
  WriteFile(medium + "/katalog.ini",
            "[Catalogue]\nTitle = \"Probe\"\n"
            "[Slot 1]\nTargetDir = \"SPIEL\\KAPUTT\"\nDescription = \"Kaputt: endet mit Code 5\"\nKind = 1\n"
            "ArchiveFile = \"KAPUTT.EXE\"\nStartCommand = \"KAPUTT\"\nMenuOnly = 0\n"
            "[Slot 2]\nTargetDir = \"SPIEL\"\nDescription = \"Marke: setzt eine Marke\"\nKind = 2\n"
            "StartCommand = \"MARKS\"\nInstallCommand = \"MARKS 0 ?:\\SPIEL\"\nMenuOnly = 0\n");
  ASSERT_EQ(kit_test::RunProcess({std::string(BIN_DIRECTORY) + "/sammeldisk-catalog", "build", medium + "/katalog.ini",
                                  medium + "/install.dat"},
                                 medium)
                .exit_code,
            0);
  WriteFile(medium + "/KAPUTT.EXE", EndsWithCodeFive());
  fs::copy_file(std::string(DOS_RIG_PROGRAMS) + "/MARKS.COM", medium + "/MARKS.COM");
  fs::copy_file(kStart, medium + "/smenue.exe");

  PtySession session = Run({kInstall}, medium);
  ASSERT_TRUE(session.WaitFor("Bitte drücken Sie H oder ENTER.")) << session.Screen();
  session.Type("\r");
  ASSERT_TRUE(session.WaitFor("Marke: setzt eine Marke")) << session.Screen();
  InstallHighlighted(session);
  ASSERT_TRUE(session.WaitFor("Installation fehlgeschlagen", std::chrono::seconds(30))) << session.Screen();
  EXPECT_FALSE(fs::exists(drive_d + "/SPIEL/KAPUTT/KAPUTT.EXE")) << "the archive's copy is deleted";
  session.Type(" ");
  ASSERT_TRUE(WaitUntilGone(session, "Installation fehlgeschlagen")) << session.Screen();
  ASSERT_TRUE(session.WaitFor("Installation beendet")) << "as after any archive" << session.Screen();
  session.Type(" ");
  ASSERT_TRUE(WaitUntilGone(session, "Installation beendet")) << session.Screen();
  session.Type("\x1b[B");
  InstallHighlighted(session);
  ASSERT_TRUE(session.WaitFor("Installation beendet", std::chrono::seconds(30))) << session.Screen();
  EXPECT_EQ(ReadFile(medium + "/MARK.TXT"), " 0 D:\\SPIEL") << "run from the medium, A: in DOSBox";
  session.Type(" ");
  ASSERT_TRUE(WaitUntilGone(session, "Installation beendet")) << session.Screen();
  session.Type("i");
  ASSERT_TRUE(session.WaitFor("Start-Menü installieren (J/N)")) << session.Screen();
  session.Type("j");
  ASSERT_TRUE(session.WaitFor("C:\\START SPIEL")) << session.Screen();
  session.Type(" ");
  ASSERT_TRUE(WaitUntilGone(session, "C:\\START SPIEL")) << session.Screen();
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Screen();
  EXPECT_EQ(ReadFile(dosrig::FindIgnoringCase(drive_c, "SPIEL.DAT")),
            "Probe\r\nMarke: setzt eine Marke\r\nMARKS\r\nD:\\SPIEL\\\r\n")
      << "only what was installed";
}

// The DOS medium on the host: every program installed onto D:, the start menu built.
TEST_F(DosBoxHandOff, TheDosMediumInstallsOnTheHostAsInDos) {
  std::string medium = scratch / "medium";
  fs::copy(SAMPLE_DOS_MEDIUM, medium, fs::copy_options::recursive);
  PtySession session = Run({kInstall}, medium);
  ASSERT_TRUE(session.WaitFor("Bitte drücken Sie H oder ENTER.")) << session.Screen();
  session.Type("\r");
  ASSERT_TRUE(session.WaitFor("Uhr: Datum und Uhrzeit")) << session.Screen();
  for (int program = 0; program < 3; ++program) {
    SCOPED_TRACE(program);
    if (program) session.Type("\x1b[B");
    session.Type("\r");
    ASSERT_TRUE(session.WaitFor("Bitte wählen Sie das Ziellaufwerk.")) << session.Screen();
    session.Type("d");
    ASSERT_TRUE(session.WaitFor("Installation fortsetzen (J/N)")) << session.Screen();
    session.Type("j");
    ASSERT_TRUE(session.WaitFor("Installation beendet", std::chrono::seconds(30))) << session.Screen();
    EXPECT_EQ(session.Screen().find("fehlgeschlagen"), std::string::npos) << session.Screen();
    session.Type(" ");
    ASSERT_TRUE(WaitUntilGone(session, "Installation beendet")) << session.Screen();
  }
  session.Type("i");
  ASSERT_TRUE(session.WaitFor("Start-Menü installieren (J/N)")) << session.Screen();
  session.Type("j");
  ASSERT_TRUE(session.WaitFor("C:\\START SAMMEL")) << session.Screen();
  session.Type(" ");
  ASSERT_TRUE(WaitUntilGone(session, "C:\\START SAMMEL")) << session.Screen();
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Screen();

  // The same tree, and the same bytes, as the DOS installer leaves in DOSBox.
  EXPECT_EQ(kit_test::UpperCaseTree(fs::path(drive_d) / "SAMMEL"), kit_test::kSampleInstalledFiles);
  struct Source {
    const char* installed;
    std::string source;
  } sources[] = {
      {"GRUSS/GRUSS.BAT", dosrig::FindIgnoringCase(SAMPLE_STAGING, "gruss/GRUSS.BAT")},
      {"GRUSS/ZEIGE.BAT", dosrig::FindIgnoringCase(SAMPLE_STAGING, "gruss/ZEIGE.BAT")},
      {"GRUSS/LIESMICH.TXT", dosrig::FindIgnoringCase(SAMPLE_STAGING, "gruss/LIESMICH.TXT")},
      {"UHR/UHR.BAT", dosrig::FindIgnoringCase(SAMPLE_STAGING, "uhr/UHR.BAT")},
      {"NOTIZ/NOTIZ.BAT", std::string(SAMPLE_DOS_MEDIUM) + "/NOTIZ/NOTIZ.BAT"},  // copied by the batch in DOSBox
  };
  for (const auto& file : sources) {
    SCOPED_TRACE(file.installed);
    EXPECT_EQ(ReadFile(dosrig::FindIgnoringCase(fs::path(drive_d) / "SAMMEL", file.installed)), ReadFile(file.source));
  }
  EXPECT_EQ(ReadFile(dosrig::FindIgnoringCase(drive_c, "SAMMEL.DAT")), kit_test::kSampleMenuData);
}

}  // namespace
