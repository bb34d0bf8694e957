// The DOS unpacking program in DOSBox: an archive packed for DOS unpacks where it is run,
// asks before it replaces a file, refuses a damaged archive without leaving a file behind,
// and on a full disk removes what it had begun.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/dos/dosbox_rig.h"
#include "tests/kit/child_process.h"
#include "tests/kit/mtools.h"
#include "tests/kit/sample_text.h"
#include "tests/kit/zip_fixture.h"
#include "tests/support/directory_names.h"
#include "tools/pack/zip_write.h"

namespace {

namespace fs = std::filesystem;
using dosrig::Character;
using kit_test::Mtools;
using kit_test::ReadFile;
using kit_test::RunProcess;
using kit_test::ScratchDirectory;
using kit_test::WriteFile;
using test_support::TreeNames;

class DosUnpackTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  std::string folder = scratch / "folder";
  std::string archive = scratch / "SPIEL.EXE";
  const std::string level = kit_test::NumberedLines(90000);

  void SetUp() override {
    fs::create_directories(folder + "/DATEN/LEER");
    WriteFile(folder + "/SPIEL.BAT", "@ECHO OFF\r\nECHO Spiel\r\n");
    WriteFile(folder + "/DATEN/LEVEL1.DAT", level);
    auto packed = RunProcess({PACK_PROGRAM, "--target", "dos", folder, archive});
    ASSERT_EQ(packed.exit_code, 0) << packed.output;
  }
};

TEST_F(DosUnpackTest, PackedForDosItIsAZipArchiveBehindADosProgram) {
  std::string bytes = ReadFile(archive);
  EXPECT_EQ(bytes.substr(0, 2), "MZ");
  EXPECT_EQ(RunProcess({"/usr/bin/unzip", "-t", archive}).exit_code, 0);
  auto tested = RunProcess({PACK_PROGRAM, "--test", archive});
  EXPECT_NE(tested.output.find("all intact (unpacks on DOS)"), std::string::npos) << tested.output;
}

// The archive lies on a read-only drive (DOSBox's CD-ROM drive refuses every write), as on a
// write-protected diskette.
TEST_F(DosUnpackTest, UnpacksFromAReadOnlyDriveAndAsksBeforeReplacing) {
  dosrig::Machine dos;
  fs::create_directories(scratch / "readonly");
  fs::copy_file(archive, scratch / "readonly/SPIEL.EXE");
  dos.WriteFile('D', "SPIEL/SPIEL.BAT", "alt");
  dos.WriteFile('D', "SPIEL/DATEN/LEVEL1.DAT", "alt");
  dos.WriteFile('D', "NEU/.keep", "");
  // First into an empty directory, then over the old files: Y for the level, N for the batch file.
  dos.Keys({Character('x'), Character('Y'), Character('n')});
  dos.Line("MOUNT E " + (scratch / "readonly") + " -t cdrom");
  dos.Line("D:");
  dos.Line("CD \\NEU");
  dos.Program("E:\\SPIEL.EXE");
  dos.Line("CD \\SPIEL");
  dos.Program("E:\\SPIEL.EXE");
  // Unpacking onto the read-only drive itself fails with a message, and writes nothing.
  dos.Line("E:");
  dos.Program("E:\\SPIEL.EXE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(dos.ReadFile('D', "NEU/SPIEL.BAT"), "@ECHO OFF\r\nECHO Spiel\r\n");
  EXPECT_TRUE(dos.ReadFile('D', "NEU/DATEN/LEVEL1.DAT") == level);
  EXPECT_TRUE(fs::is_directory(dosrig::FindIgnoringCase(dos.Drive('D'), "NEU/DATEN/LEER")));
  EXPECT_TRUE(dos.ReadFile('D', "SPIEL/DATEN/LEVEL1.DAT") == level) << "Y replaces";
  EXPECT_EQ(dos.ReadFile('D', "SPIEL/SPIEL.BAT"), "alt") << "N keeps";
  EXPECT_EQ(TreeNames(dos.Drive('D') / "SPIEL"), (std::vector<std::string>{"DATEN", "DATEN/LEER", "DATEN/LEVEL1.DAT", "SPIEL.BAT"}))
      << "no temporary file stays";
  EXPECT_EQ(TreeNames(scratch / "readonly"), std::vector<std::string>{"SPIEL.EXE"}) << "nothing written on the read-only drive";
}

// The DOS build of the inflater where its tables and its window have special cases: codes
// longer than one look-up, a stored block right after a coded one, a run of one byte, matches
// across the window's end.
TEST_F(DosUnpackTest, UnpacksLongCodesStoredBlocksRunsAndTheWindowsWrap) {
  struct File {
    const char* name;
    std::string bytes;
  };
  const File files[] = {
      {"LANG.TXT", kit_test::UnevenLetters()},
      {"GEMISCHT.DAT", kit_test::NumberedLines(40000) + kit_test::Noise(60000)},
      {"LAUF.DAT", std::string(70000, 'x')},
      {"TEXT.TXT", kit_test::NumberedLines(200000)},
  };
  fs::create_directories(scratch / "special");
  for (const File& file : files) WriteFile(scratch / "special/" + file.name, file.bytes);
  auto packed = RunProcess({PACK_PROGRAM, "--target", "dos", scratch / "special", scratch / "SPECIAL.EXE"});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  dosrig::Machine dos;
  dos.WriteFile('A', "SPECIAL.EXE", ReadFile(scratch / "SPECIAL.EXE"));
  dos.WriteFile('D', "ZIEL/.keep", "");
  dos.Line("D:");
  dos.Line("CD \\ZIEL");
  dos.Program("A:\\SPECIAL.EXE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{0});
  for (const File& file : files) EXPECT_TRUE(dos.ReadFile('D', std::string("ZIEL/") + file.name) == file.bytes) << file.name;
}

TEST_F(DosUnpackTest, ADamagedArchiveOrAFullDiskLeavesNoPartialFile) {
  std::string damaged = ReadFile(archive);
  size_t descriptor = damaged.find("PK\x07\x08");  // after the first member's data: DATEN/LEVEL1.DAT
  ASSERT_NE(descriptor, std::string::npos);
  for (size_t i = 100; i < 140; ++i) damaged[descriptor - i] = static_cast<char>(damaged[descriptor - i] ^ 0x5A);
  dosrig::Machine dos;
  dos.WriteFile('A', "SPIEL.EXE", damaged);
  dos.WriteFile('A', "GANZ.EXE", ReadFile(archive));
  dos.WriteFile('D', "KAPUTT/.keep", "");
  // A 360 KB diskette with 300 KB taken cannot hold the 90 KB level.
  std::string small = scratch / "SMALL.IMG";
  kit_test::NearlyFullDiskette(small, scratch / "FULL.DAT");
  dos.Line("IMGMOUNT E " + small + " -t floppy");
  dos.Line("D:");
  dos.Line("CD \\KAPUTT");
  dos.Program("A:\\SPIEL.EXE");
  dos.Line("E:");
  dos.Program("A:\\GANZ.EXE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, (std::vector<int>{1, 1}));
  EXPECT_EQ(TreeNames(dos.Drive('D') / "KAPUTT"), (std::vector<std::string>{".keep", "DATEN", "DATEN/LEER"}))
      << "the damaged level is not unpacked";
  std::string listing = Mtools({"mdir", "-i", small, "-/", "-b", "::"});
  EXPECT_EQ(listing, "::/FULL.DAT\n::/DATEN/\n::/DATEN/LEER/\n") << "the partial level is removed";
}

// Archives that pack would never write, behind the real DOS unpacking program: each is refused
// before anything is written, the good member in front of the bad one included.
TEST_F(DosUnpackTest, RefusesUnsafeNamesBeforeWritingAnything) {
  const std::string stub = ReadFile(DOS_UNPACK_STUB);
  WriteFile(scratch / "member.txt", "x");
  const char* names[] = {"../EVIL.TXT", "DATEN/../../EVIL.TXT", "C:EVIL.TXT", "NUL.TXT", "LANGERNAME.TXT", "A\\B.TXT",
                         "/EVIL.TXT"};
  dosrig::Machine dos;
  dos.WriteFile('D', "ZIEL/.keep", "");
  dos.Line("D:");
  dos.Line("CD \\ZIEL");
  int number = 0;
  for (const char* name : names) {
    std::vector<zip_write::Source> sources(2);
    sources[0].name = "GUT.TXT";
    sources[1].name = name;
    for (auto& source : sources) source.path = scratch / "member.txt", source.mode = 0644;
    std::string zip, error;
    ASSERT_TRUE(zip_write::BuildZip(sources, stub.size(), zip, error)) << error;
    std::string program = "BOESE" + std::to_string(++number) + ".EXE";
    dos.WriteFile('A', program, stub + zip);
    dos.Program("A:\\" + program);
  }
  // The screen, read while PAUSE waits, shows why each was refused.
  dos.Keys({dosrig::kMarker, Character(' ')});
  dos.Line("PAUSE");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>(std::size(names), 1));
  ASSERT_EQ(result.screens.size(), 1u);
  std::string screen = result.screens[0].Text();
  size_t refusals = 0;
  for (size_t at = screen.find("refusing the member"); at != std::string::npos; at = screen.find("refusing the member", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, std::size(names)) << screen;
  EXPECT_EQ(TreeNames(dos.Drive('D')), (std::vector<std::string>{"ZIEL", "ZIEL/.keep"}));
}

// The archives whose headers disagree, which the checks refuse: the DOS program refuses each
// too, before it writes anything.
TEST_F(DosUnpackTest, RefusesEveryArchiveTheChecksRefuse) {
  fs::remove_all(folder);
  fs::create_directories(folder + "/DATEN");
  WriteFile(folder + "/DATEN/EINS.TXT", "eins\r\n");
  WriteFile(folder + "/OK2.TXT", kit_test::NumberedLines(3000));
  ASSERT_EQ(RunProcess({PACK_PROGRAM, "--target", "dos", folder, archive}).exit_code, 0);
  const std::string good = ReadFile(archive);
  dosrig::Machine dos;
  dos.WriteFile('D', "ZIEL/.keep", "");
  dos.Line("D:");
  dos.Line("CD \\ZIEL");
  int number = 0;
  for (const kit_test::ArchiveDamage& damage : kit_test::kArchiveDamages) {
    std::string bytes = good;
    damage.apply(bytes);
    std::string program = "KAPUTT" + std::to_string(++number) + ".EXE";
    dos.WriteFile('A', program, bytes);
    dos.Program("A:\\" + program);
  }
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>(kit_test::kArchiveDamages.size(), 1));
  EXPECT_EQ(TreeNames(dos.Drive('D')), (std::vector<std::string>{"ZIEL", "ZIEL/.keep"}));
}

}  // namespace
