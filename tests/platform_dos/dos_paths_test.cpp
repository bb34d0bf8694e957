// DOS paths on the host: separators, "." and "..", names in any case, code page 437, and the
// wall around each drive.
#include <functional>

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

TEST_F(DosPaths, LinksThatStayInsideTheDriveLeadToTheirTargets) {
  fs::create_directory_symlink(Path("c/Spiele"), Path("c/absolut"));  // an absolute target inside
  fs::create_symlink("Spiele/Readme.TXT", Path("c/kurz.txt"));
  fs::create_directory_symlink("../Spiele", Path("c/Spiele/wieder"));
  struct Case {
    const char* name;
  } cases[] = {{"ABSOLUT\\README.TXT"}, {"KURZ.TXT"}, {"SPIELE\\WIEDER\\WIEDER\\README.TXT"}, {"C:\\absolut\\..\\kurz.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content;
    EXPECT_EQ(ReadWhole(c.name, content), 0);
    EXPECT_EQ(content, "readme");
  }
  EXPECT_EQ(WriteWhole("KURZ.TXT", "neu"), 0);
  EXPECT_EQ(Read("c/Spiele/Readme.TXT"), "neu");
  EXPECT_EQ(DosChangeDirectory(Dos("ABSOLUT")), 0);
  EXPECT_EQ(CurrentDirectory(), "absolut");
  EXPECT_EQ(WriteWhole("NEU.TXT", "x"), 0);
  EXPECT_TRUE(Exists("c/Spiele/NEU.TXT"));
  EXPECT_EQ(platform::DosDelete(Dos("C:\\KURZ.TXT")), 0);  // the link goes, not its target
  EXPECT_FALSE(Exists("c/kurz.txt"));
  EXPECT_TRUE(Exists("c/Spiele/Readme.TXT"));
}

// Another process swaps a directory on the way, or the file itself, for a link that leads out,
// after the layer has checked the path and before it uses it.
TEST_F(DosPaths, ALinkSwappedInAfterTheCheckNeverReachesOutside) {
  enum class Swap { kDirectory, kFile };
  struct Case {
    const char* name;
    Swap swap;
    std::function<void()> operation;
  } cases[] = {
      {"open", Swap::kFile, [] { std::string content; ReadWhole("C:\\WORK\\FILE.TXT", content); EXPECT_NE(content, "outside"); }},
      {"open below", Swap::kDirectory, [] { std::string content; ReadWhole("C:\\WORK\\FILE.TXT", content); EXPECT_NE(content, "outside"); }},
      {"replace", Swap::kFile, [] { WriteWhole("C:\\WORK\\FILE.TXT", "planted"); }},
      {"replace below", Swap::kDirectory, [] { WriteWhole("C:\\WORK\\FILE.TXT", "planted"); }},
      {"create", Swap::kDirectory, [] { WriteWhole("C:\\WORK\\NEW.TXT", "planted"); }},
      {"delete", Swap::kFile, [] { platform::DosDelete(Dos("C:\\WORK\\FILE.TXT")); }},
      {"delete below", Swap::kDirectory, [] { platform::DosDelete(Dos("C:\\WORK\\FILE.TXT")); }},
      {"make directory", Swap::kDirectory, [] { DosMakeDirectory(Dos("C:\\WORK\\NEU")); }},
      {"change directory", Swap::kDirectory, [] {
         DosChangeDirectory(Dos("C:\\WORK"));
         WriteWhole("NEW.TXT", "planted");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Path("c/Work"));
    fs::remove_all(Path("c/Work.alt"));
    fs::remove_all(Path("outside"));
    Write("c/Work/file.txt", "inside");
    Write("outside/file.txt", "outside");
    DosChangeDirectory(Dos("C:\\"));
    host::Faults().between_check_and_use = [this, swap = c.swap] {
      fs::path moved = swap == Swap::kDirectory ? Path("c/Work.alt") : Path("c/Work/file.alt");
      fs::path swapped = swap == Swap::kDirectory ? Path("c/Work") : Path("c/Work/file.txt");
      fs::path outside = swap == Swap::kDirectory ? Path("outside") : Path("outside/file.txt");
      fs::rename(swapped, moved);
      fs::create_symlink(outside, swapped);
    };
    c.operation();
    EXPECT_FALSE(host::Faults().between_check_and_use) << "the operation came to its use";
    EXPECT_EQ(Names("outside"), std::vector<std::string>{"file.txt"});
    EXPECT_EQ(Read("outside/file.txt"), "outside");
  }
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
