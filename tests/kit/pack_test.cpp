// pack and its archives: unpacking into empty and full directories, the Overwrite question,
// executable bits, and archives whose names would leave the directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "tests/kit/child_process.h"
#include "tools/pack/archive_format.h"

namespace {

namespace fs = std::filesystem;
using kit_test::ReadFile;
using kit_test::RunProcess;
using kit_test::ScratchDirectory;
using kit_test::WriteFile;

mode_t Mode(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_mode;
}

class PackTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  std::string folder = scratch / "folder";
  std::string archive = scratch / "SPIEL.EXE";
  std::string target = scratch / "target";

  void SetUp() override {
    fs::create_directories(folder + "/DATEN/LEER");
    fs::create_directories(target);
    WriteFile(folder + "/SPIEL.BAT", "#!/bin/sh\necho spiel\n");
    chmod((folder + "/SPIEL.BAT").c_str(), 0755);
    WriteFile(folder + "/DATEN/Grüße.txt", "neu\n");
    WriteFile(folder + "/DATEN/leer.txt", "");
  }

  kit_test::ProcessResult Pack() { return RunProcess({PACK_PROGRAM, folder, archive}); }
  kit_test::ProcessResult Unpack(const std::string& answers = "") { return RunProcess({archive}, target, answers); }
};

TEST_F(PackTest, UnpacksIntoAnEmptyDirectoryWithTheExecutableBits) {
  auto packed = Pack();
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  EXPECT_TRUE(Mode(archive) & S_IXUSR) << "the archive itself runs";
  auto unpacked = Unpack();
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.output;
  EXPECT_EQ(unpacked.output.find("Overwrite"), std::string::npos) << "nothing to ask about";
  EXPECT_EQ(ReadFile(target + "/SPIEL.BAT"), "#!/bin/sh\necho spiel\n");
  EXPECT_TRUE(Mode(target + "/SPIEL.BAT") & S_IXUSR);
  EXPECT_EQ(ReadFile(target + "/DATEN/Grüße.txt"), "neu\n");
  EXPECT_FALSE(Mode(target + "/DATEN/Grüße.txt") & S_IXUSR);
  EXPECT_TRUE(fs::is_regular_file(target + "/DATEN/leer.txt"));
  EXPECT_TRUE(fs::is_directory(target + "/DATEN/LEER")) << "empty directories come along";
  auto run = RunProcess({target + "/SPIEL.BAT"});
  EXPECT_EQ(run.output, "spiel\n");
}

TEST_F(PackTest, AsksBeforeReplacingAndFollowsTheAnswers) {
  ASSERT_EQ(Pack().exit_code, 0);
  fs::create_directories(target + "/daten");
  WriteFile(target + "/spiel.bat", "alt");
  WriteFile(target + "/daten/grüße.txt", "alt");
  // Answers in order of the archive: DATEN/Grüße.txt first, then SPIEL.BAT; stray characters
  // before an answer are passed over.
  auto unpacked = Unpack("x\nY\nn\n");
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.output;
  EXPECT_NE(unpacked.output.find("DATEN/Grüße.txt: Overwrite[Y/N] Y"), std::string::npos) << unpacked.output;
  EXPECT_NE(unpacked.output.find("SPIEL.BAT: Overwrite[Y/N] N"), std::string::npos) << unpacked.output;
  EXPECT_EQ(ReadFile(target + "/daten/grüße.txt"), "neu\n") << "Y replaces the file found in another case";
  EXPECT_FALSE(fs::exists(target + "/DATEN")) << "no second directory that differs in case";
  EXPECT_EQ(ReadFile(target + "/spiel.bat"), "alt") << "N keeps the file";
  EXPECT_FALSE(fs::exists(target + "/SPIEL.BAT"));
  EXPECT_EQ(ReadFile(target + "/daten/leer.txt"), "") << "new files are unpacked without asking";
}

TEST_F(PackTest, TheEndOfTheAnswersKeepsTheFiles) {
  ASSERT_EQ(Pack().exit_code, 0);
  WriteFile(target + "/SPIEL.BAT", "alt");
  auto unpacked = Unpack();
  EXPECT_EQ(unpacked.exit_code, 0) << unpacked.output;
  EXPECT_EQ(ReadFile(target + "/SPIEL.BAT"), "alt");
}

TEST_F(PackTest, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  ASSERT_EQ(Pack().exit_code, 0);
  WriteFile(scratch / "outside.txt", "draußen");
  fs::create_symlink(scratch / "outside.txt", target + "/SPIEL.BAT");
  fs::create_directories(scratch / "elsewhere");
  fs::create_directory_symlink(scratch / "elsewhere", target + "/DATEN");
  auto unpacked = Unpack("Y");
  EXPECT_NE(unpacked.exit_code, 0) << "a linked directory is not entered";
  EXPECT_EQ(ReadFile(scratch / "outside.txt"), "draußen");
  EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));
  EXPECT_FALSE(fs::is_symlink(target + "/SPIEL.BAT"));
  EXPECT_EQ(ReadFile(target + "/SPIEL.BAT"), "#!/bin/sh\necho spiel\n");
}

TEST_F(PackTest, RefusesToPackLinksAndNamesThatCouldNotBeUnpackedSafely) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
    const char* message;
  };
  const Case cases[] = {
      {"passwd", [](const std::string& path) { fs::create_symlink("/etc/passwd", path); }, "only files and directories"},
      {"..\\..\\evil.bat", [](const std::string& path) { WriteFile(path, "x"); }, "could not be unpacked safely"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder + "/DATEN/" + c.name;
    c.make(path);
    auto packed = Pack();
    EXPECT_EQ(packed.exit_code, 1);
    EXPECT_NE(packed.output.find(c.message), std::string::npos) << packed.output;
    EXPECT_FALSE(fs::exists(archive));
    fs::remove(path);
  }
}

TEST_F(PackTest, ArgumentsAndAnArchiveWithoutFilesAreRefused) {
  ASSERT_EQ(Pack().exit_code, 0);
  EXPECT_EQ(RunProcess({archive, "/tmp"}, target).exit_code, 2);
  std::string bytes = ReadFile(archive);
  WriteFile(archive, bytes.substr(0, bytes.size() - 1));  // the trailer broken
  auto damaged = Unpack();
  EXPECT_EQ(damaged.exit_code, 1);
  EXPECT_NE(damaged.output.find("holds no packed files"), std::string::npos) << damaged.output;
  EXPECT_TRUE(fs::is_empty(target));
}

TEST(ArchiveNames, OnlyNamesThatStayInsideAreSafe) {
  struct Case {
    const char* name;
    bool safe;
  };
  const Case cases[] = {
      {"SPIEL.EXE", true},  {"DATEN/LEVEL1.DAT", true}, {"a/b/c", true},     {"..data", true},
      {"", false},          {"/etc/passwd", false},     {"../x", false},     {"a/../../x", false},
      {"a/..", false},      {"./x", false},             {"a//b", false},     {"a/", false},
      {"..\\x", false},     {"a\nb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(archive::IsSafeEntryName(c.name), c.safe) << c.name;
}

// An archive made by another tool: the stub of a real archive with a hand-made payload.
TEST_F(PackTest, RefusesACraftedArchiveWithNamesOutsideTheDirectoryBeforeWritingAnything) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  ASSERT_EQ(Pack().exit_code, 0);
  std::string stub = ReadFile(archive);
  stub.resize(stub.size() - archive::kTrailerBytes);
  for (const char* evil : {"../evil.txt", "/tmp/sammeldisk-kit-evil.txt", "ok/../../evil.txt", "..\\evil.txt"}) {
    SCOPED_TRACE(evil);
    std::string crafted = stub;
    archive::Entry good{false, 0644, 2, "good.txt", 0};
    crafted += archive::EncodeEntryHeader(good) + "ok";
    archive::Entry bad{false, 0644, 4, evil, 0};
    crafted += archive::EncodeEntryHeader(bad) + "evil";
    crafted += archive::EncodeTrailer(stub.size(), 2);
    WriteFile(archive, crafted);
    chmod(archive.c_str(), 0755);
    auto unpacked = Unpack();
    EXPECT_EQ(unpacked.exit_code, 1);
    EXPECT_NE(unpacked.output.find("refusing the unsafe name"), std::string::npos) << unpacked.output;
    EXPECT_TRUE(fs::is_empty(target)) << "not even the safe entry is written";
    EXPECT_FALSE(fs::exists(scratch / "evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/sammeldisk-kit-evil.txt"));
  }
}

}  // namespace
