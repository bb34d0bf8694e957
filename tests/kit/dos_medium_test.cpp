// The sample's DOS diskette end to end in DOSBox: sammeldisk.img as drive A:, every program of
// the collection installed onto D: (the archives unpacked by their DOS unpacking program, the
// notepad by its install command), the start menu built on C:, then C:\START SAMMEL run, a
// program launched from it and the overview opened. The files are checked on the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/dos/dosbox_rig.h"
#include "tests/kit/child_process.h"
#include "tests/kit/sample_installation.h"

namespace {

namespace fs = std::filesystem;
using dosrig::Character;
using dosrig::Extended;
using dosrig::kMarker;
using kit_test::ReadFile;

constexpr uint16_t kEnter = Character(13), kEscape = Character(27), kDown = Extended(0x50);

TEST(DosDiskette, InstallsTheWholeSampleAndRunsItsStartMenu) {
  dosrig::Machine dos;
  std::string image = (dos.Drive('R') / "DISK.IMG").string();
  fs::copy_file(SAMPLE_IMAGE, image);
  // Each program: ENTER on it, drive D, J; the key after "Installation beendet".
  std::vector<uint16_t> keys{kEnter, kMarker};
  for (int program = 0; program < 3; ++program) {
    if (program) keys.push_back(kDown);
    keys.insert(keys.end(), {kEnter, Character('d'), Character('j'), kMarker, Character(' ')});
  }
  // The start menu, then Q.
  keys.insert(keys.end(), {Character('i'), Character('j'), kMarker, Character(' '), Character('q')});
  // In the menu: ENTER on the greeting, whose PAUSE takes a key, and the menu's own key after
  // it; then the overview, ESC and Q.
  keys.insert(keys.end(), {kMarker, kEnter, Character(' '), kMarker, Character(' '), Character('u'), kMarker, kEscape,
                           Character('q')});
  dos.Keys(keys);
  dos.Line("MOUNT -u A");
  dos.Line("IMGMOUNT A " + image + " -t floppy");
  dos.Line("A:");
  dos.Program("INSTALL.EXE");
  dos.Line("C:");
  dos.Line("CD \\");
  dos.Program("C:\\START SAMMEL");
  dosrig::Result result = dos.Run(std::chrono::seconds(60));
  ASSERT_TRUE(result.finished) << result.log;
  std::string screens;
  for (const dosrig::Screen& screen : result.screens) screens += screen.Text() + "\n----\n";
  EXPECT_EQ(result.exit_codes, (std::vector<int>{0, 0})) << screens;
  ASSERT_EQ(result.screens.size(), 8u) << screens;
  EXPECT_NE(result.screens[0].Text().find("Uhr: Datum und Uhrzeit"), std::string::npos) << screens;
  for (int program = 1; program <= 3; ++program)
    EXPECT_NE(result.screens[program].Text().find("Installation beendet"), std::string::npos) << screens;
  EXPECT_NE(result.screens[4].Text().find("C:\\START SAMMEL"), std::string::npos) << screens;
  EXPECT_NE(result.screens[5].Text().find("Uhr: Datum und Uhrzeit"), std::string::npos) << "the menu\n" << screens;
  EXPECT_NE(result.screens[6].Text().find("Hallo! Hier spricht das Gru"), std::string::npos) << "the greeting ran\n"
                                                                                             << screens;
  EXPECT_NE(result.screens[6].Text().find("D:\\SAMMEL\\GRUSS"), std::string::npos) << "in its directory\n" << screens;
  EXPECT_NE(result.screens[7].Text().find("Beispielsammlung"), std::string::npos) << "the overview\n" << screens;

  // What the DOS programs left on the drives, as the host finds it.
  for (const char* file : {"GRUSS/GRUSS.BAT", "GRUSS/ZEIGE.BAT", "GRUSS/LIESMICH.TXT", "UHR/UHR.BAT"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(dos.ReadFile('D', std::string("SAMMEL/") + file),
              ReadFile(dosrig::FindIgnoringCase(SAMPLE_STAGING, file)));
  }
  EXPECT_EQ(dos.ReadFile('D', "SAMMEL/NOTIZ/NOTIZ.BAT"), ReadFile(std::string(SAMPLE_DOS_MEDIUM) + "/NOTIZ/NOTIZ.BAT"));
  EXPECT_FALSE(dos.Exists('D', "SAMMEL/GRUSS/GRUSS.EXE")) << "the archive's copy is deleted";
  EXPECT_FALSE(dos.Exists('D', "SAMMEL/UHR/UHR.EXE"));
  EXPECT_EQ(dos.ReadFile('C', "START.EXE"), ReadFile(std::string(SAMPLE_DOS_MEDIUM) + "/SMENUE.EXE"));
  EXPECT_EQ(dos.ReadFile('C', "SAMMEL.TXT"), ReadFile(std::string(SAMPLE_DOS_MEDIUM) + "/INFO.TXT"));
  // The same files, and the same menu, as the host's programs leave for the same choices.
  EXPECT_EQ(kit_test::UpperCaseTree(dos.Drive('D') / "SAMMEL"), kit_test::kSampleInstalledFiles);
  EXPECT_EQ(dos.ReadFile('C', "SAMMEL.DAT"), kit_test::kSampleMenuData);
}

}  // namespace
