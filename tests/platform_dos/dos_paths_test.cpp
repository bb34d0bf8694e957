// DOS paths on the host: separators, "." and "..", names in any case, code page 437, and the
// wall around each drive.
#include "tests/platform_dos/scratch.h"

namespace dos_test {
namespace {

using platform::DosChangeDirectory;
using platform::DosCreate;
using platform::DosMakeDirectory;
using platform::DosSelectDrive;

class DosPaths : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    Map('C', "c");
    Map('D', "d");
    Write("c/Spiele/Readme.TXT", "readme");
    Write("secret.txt", "outside");
    Write("c/secret.txt", "inside");
    Start("c");
  }
};

TEST_F(DosPaths, SeparatorsDotsAndDriveForms) {
  const char* names[] = {
      "SPIELE\\README.TXT", "spiele/readme.txt", "C:SPIELE\\README.TXT", "C:\\Spiele\\.\\README.TXT",
      "\\SPIELE\\..\\SPIELE\\README.TXT", "C:\\\\SPIELE\\\\README.TXT", "c:/spiele/readme.txt",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string content;
    EXPECT_EQ(ReadWhole(name, content), 0);
    EXPECT_EQ(content, "readme");
  }
  DosSelectDrive(3);
  std::string content;
  EXPECT_EQ(ReadWhole("C:SPIELE\\README.TXT", content), 0);  // relative to C's own directory
}

TEST_F(DosPaths, NoPathLeavesTheDrive) {
  const char* climbs[] = {
      "..\\secret.txt", "C:\\..\\..\\..\\secret.txt", "C:/../secret.txt", "SPIELE\\..\\..\\secret.txt",
  };
  for (const char* name : climbs) {
    SCOPED_TRACE(name);
    std::string content;
    EXPECT_EQ(ReadWhole(name, content), 0);
    EXPECT_EQ(content, "inside");  // ".." at the root stays at the root
  }
  std::string content;
  std::string host_absolute = "\\" + Path("secret.txt").string().substr(1);
  EXPECT_EQ(ReadWhole(host_absolute, content), 3);  // an absolute host path is a path on C:
  EXPECT_EQ(ReadWhole("\\etc\\passwd", content), 3);
  EXPECT_EQ(DosChangeDirectory(Dos("C:\\..\\..")), 0);
  EXPECT_EQ(CurrentDirectory(), "");
}

TEST_F(DosPaths, SymbolicLinksOutOfTheDriveAreRefused) {
  fs::create_directories(Path("outside"));
  Write("outside/loot.txt", "loot");
  fs::create_directory_symlink(Path("outside"), Path("c/Tunnel"));
  fs::create_symlink(Path("secret.txt"), Path("c/link.txt"));
  fs::create_symlink(Path("outside/planted.txt"), Path("c/planted.txt"));  // leads nowhere yet
  fs::create_directory_symlink("../..", Path("c/Spiele/up"));
  fs::create_directory_symlink("Spiele", Path("c/inner"));  // stays inside: fine
  std::string content;
  EXPECT_EQ(ReadWhole("TUNNEL\\LOOT.TXT", content), 5);
  EXPECT_EQ(ReadWhole("LINK.TXT", content), 5);
  EXPECT_EQ(ReadWhole("SPIELE\\UP\\SECRET.TXT", content), 5);
  EXPECT_EQ(DosChangeDirectory(Dos("TUNNEL")), 5);
  EXPECT_EQ(WriteWhole("PLANTED.TXT", "x"), 5);
  EXPECT_FALSE(Exists("outside/planted.txt"));
  EXPECT_EQ(WriteWhole("TUNNEL\\NEW.TXT", "x"), 5);
  EXPECT_EQ(platform::DosDelete(Dos("TUNNEL\\LOOT.TXT")), 5);
  EXPECT_EQ(Read("outside/loot.txt"), "loot");
  EXPECT_EQ(ReadWhole("INNER\\README.TXT", content), 0);
  EXPECT_EQ(content, "readme");
}

TEST_F(DosPaths, NamesAreFoundInAnyCaseTheExactSpellingFirst) {
  Write("c/Spiele/a.txt", "lower");
  Write("c/Spiele/A.TXT", "upper");
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"SPIELE\\README.TXT", "readme"}, {"sPiElE\\rEaDmE.tXt", "readme"},
      {"SPIELE\\a.txt", "lower"},       {"SPIELE\\A.TXT", "upper"},
      {"SPIELE\\a.TXT", "upper"},  // no exact match: the first in sorted order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content;
    EXPECT_EQ(ReadWhole(c.name, content), 0);
    EXPECT_EQ(content, c.content);
  }
}

TEST_F(DosPaths, NewNamesTakeTheProgramsSpellingAndReplacingKeepsTheExistingFile) {
  EXPECT_EQ(WriteWhole("SPIELE\\readme.txt", "new"), 0);
  EXPECT_EQ(Names("c/Spiele"), std::vector<std::string>{"Readme.TXT"});
  EXPECT_EQ(Read("c/Spiele/Readme.TXT"), "new");

  EXPECT_EQ(WriteWhole("spiele\\NeuDatei.Txt", "x"), 0);
  EXPECT_EQ(DosMakeDirectory(Dos("SPIELE\\Schach")), 0);
  EXPECT_EQ(DosMakeDirectory(Dos("spiele\\SCHACH")), 5);  // exists in another case
  EXPECT_EQ(Names("c/Spiele"), (std::vector<std::string>{"NeuDatei.Txt", "Readme.TXT", "Schach"}));
}

TEST_F(DosPaths, NamesConvertBetweenCodePage437AndUtf8) {
  Write("c/Äpfel.txt", "obst");
  fs::create_directories(Path("c/Übung"));
  std::string content;
  EXPECT_EQ(ReadWhole("ÄPFEL.TXT", content), 0);  // the helper passes 437 bytes: Ä is 8Eh
  EXPECT_EQ(ReadWhole("äpfel.txt", content), 0);  // ä finds Ä
  EXPECT_EQ(content, "obst");
  Text255 name;
  name.Assign(Cp437("MÜLL.TXT"));
  platform::FileHandle handle;
  ASSERT_EQ(DosCreate(name, handle), 0);
  platform::DosClose(handle);
  EXPECT_TRUE(Exists("c/MÜLL.TXT"));
  EXPECT_EQ(DosChangeDirectory(Dos("übung")), 0);
  Text255 path;
  ASSERT_EQ(platform::DosCurrentDirectory(0, path), 0);
  EXPECT_TRUE(TextEquals(path, Cp437("Übung")));
}

TEST_F(DosPaths, DirectoriesAreChangedAndMadeWithDosCodes) {
  struct Case {
    const char* path;
    uint16_t change;
  } cases[] = {
      {"SPIELE", 0}, {"\\", 0}, {"NOCH\\NICHT", 3}, {"SPIELE\\README.TXT", 3}, {"", 3}, {"Q:\\", 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DosChangeDirectory(Dos(c.path)), c.change);
  }
  EXPECT_EQ(DosMakeDirectory(Dos("NEU\\TIEF")), 3);
  EXPECT_EQ(DosMakeDirectory(Dos("NEU")), 0);
  EXPECT_EQ(DosMakeDirectory(Dos("NEU\\TIEF")), 0);
  EXPECT_EQ(DosMakeDirectory(Dos("SPIELE\\README.TXT")), 5);
  EXPECT_EQ(DosMakeDirectory(Dos("C:\\")), 5);
  EXPECT_TRUE(fs::is_directory(Path("c/NEU/TIEF")));
}

}  // namespace
}  // namespace dos_test
