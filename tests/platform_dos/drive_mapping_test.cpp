// The drive mapping: variables, the default drive C, the start directory, per-drive current
// directories and what a child inherits.
#include "tests/platform_dos/scratch.h"

namespace dos_test {
namespace {

using platform::DosChangeDirectory;
using platform::DosCurrentDrive;
using platform::DosSelectDrive;

class DriveMapping : public Scratch {};

TEST_F(DriveMapping, VariablesDecideWhetherADriveExistsAndIsReady) {
  Map('C', "c");
  MapRaw('D', "");                                   // set but empty: no such drive
  MapRaw('E', Path("missing").string());             // not there: not ready
  Write("plainfile", "x");
  MapRaw('F', Path("plainfile").string());           // not a directory: not ready
  Map('G', "g");
  Start();
  struct Case {
    const char* root;
    uint16_t change;
    bool selectable;
  } cases[] = {
      {"C:\\", 0, true}, {"D:\\", 15, false}, {"E:\\", 152, true},
      {"F:\\", 152, true}, {"G:\\", 0, true}, {"H:\\", 15, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(DosChangeDirectory(Dos(c.root)), c.change);
    uint8_t drive = static_cast<uint8_t>(c.root[0] - 'A');
    DosSelectDrive(0);  // the medium
    DosSelectDrive(drive);
    EXPECT_EQ(DosCurrentDrive() == drive, c.selectable);
  }
  EXPECT_EQ(WriteWhole("E:\\X.TXT", "x"), 152);
  EXPECT_EQ(WriteWhole("D:\\X.TXT", "x"), 15);
}

TEST_F(DriveMapping, DefaultDriveCIsMadeInTheDataDirectoryWhenFirstNeeded) {
  Start();
  EXPECT_FALSE(Exists("xdg/sammeldisk/C"));
  EXPECT_EQ(WriteWhole("C:\\START.DAT", "menu"), 0);
  EXPECT_EQ(Read("xdg/sammeldisk/C/START.DAT"), "menu");

  unsetenv("XDG_DATA_HOME");
  setenv("HOME", Path("home").c_str(), 1);
  Start();
  EXPECT_EQ(DosChangeDirectory(Dos("C:\\")), 0);
  EXPECT_TRUE(fs::is_directory(Path("home/.local/share/sammeldisk/C")));
}

TEST_F(DriveMapping, StartDirectoryInsideADriveMakesItCurrentWithThePathBelow) {
  Map('C', "c");
  Map('D', "d");
  Map('E', "d/nested");  // the deeper mapping wins
  Start("d/Spiele/Tetris");
  EXPECT_EQ(DosCurrentDrive(), 3);
  EXPECT_EQ(CurrentDirectory(), "Spiele\\Tetris");
  EXPECT_EQ(host::CurrentHostDirectory(), Path("d/Spiele/Tetris").string());
  Start("d/nested/x");
  EXPECT_EQ(DosCurrentDrive(), 4);
  EXPECT_EQ(CurrentDirectory(), "x");
  Start("c");
  EXPECT_EQ(DosCurrentDrive(), 2);
  EXPECT_EQ(CurrentDirectory(), "");
}

TEST_F(DriveMapping, StartDirectoryOutsideAllDrivesIsMountedAsTheMedium) {
  Map('C', "c");
  Write("medium/install.dat", "catalogue");
  Start("medium");
  EXPECT_EQ(DosCurrentDrive(), 0);
  EXPECT_EQ(CurrentDirectory(), "");
  std::string content;
  EXPECT_EQ(ReadWhole("A:\\INSTALL.DAT", content), 0);
  EXPECT_EQ(content, "catalogue");

  Map('A', "floppy");
  Start("medium");
  EXPECT_EQ(DosCurrentDrive(), 1);
  EXPECT_EQ(ReadWhole("B:INSTALL.DAT", content), 0);
  EXPECT_EQ(ReadWhole("A:INSTALL.DAT", content), 2);

  MapRaw('A', "");  // no drive A at all: the medium still keeps clear of the letter
  Start("medium");
  EXPECT_EQ(DosCurrentDrive(), 1);
}

// A start directory inside a drive whose path DOS cannot spell (a name outside code page 437,
// a backslash in a name, one that DOS would cut or refuse or take for a device, more than DOS's
// 63 characters) is mounted as the medium, so that a program can always change back to where
// it started.
TEST_F(DriveMapping, StartDirectoryThatDosCannotSpellIsMountedAsTheMedium) {
  Map('C', "c");
  std::string deep = "c";
  for (int level = 0; level < 6; ++level) deep += "/aaaaaaaa";
  deep += "/bbbbbbb/cc";  // 64 below the root
  struct Case {
    std::string directory;
    uint8_t drive;
    std::string current;
  } cases[] = {
      {"c/日本", 0, ""},
      {"c/Euro€", 0, ""},
      {"c/back\\slash", 0, ""},
      {deep, 0, ""},
      {deep.substr(0, deep.size() - 1), 2, "aaaaaaaa\\aaaaaaaa\\aaaaaaaa\\aaaaaaaa\\aaaaaaaa\\aaaaaaaa\\bbbbbbb\\c"},
      {"c/Übung", 2, "Übung"},
      {"c/sammlungen", 0, ""},
      {"c/a+b", 0, ""},
      {"c/aux", 0, ""},
      {"c/ende.", 0, ""},
      {"c/spiele.alt", 2, "spiele.alt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    Start(c.directory);
    EXPECT_EQ(DosCurrentDrive(), c.drive);
    EXPECT_EQ(CurrentDirectory(), c.current);
    Text255 start;
    start.Append(static_cast<uint8_t>('A' + DosCurrentDrive()));
    start.Append(':');
    start.Append('\\');
    start.Append(Dos(c.current));
    EXPECT_EQ(DosChangeDirectory(Dos("C:\\")), 0);
    EXPECT_EQ(DosChangeDirectory(start), 0) << "back to where it started";
    EXPECT_EQ(host::CurrentHostDirectory(), Path(c.directory).string());
  }
}

TEST_F(DriveMapping, EveryDriveKeepsItsOwnCurrentDirectory) {
  Map('C', "c");
  Map('D', "d");
  fs::create_directories(Path("c/DOS"));
  fs::create_directories(Path("d/Spiele/Schach"));
  Start("c");
  EXPECT_EQ(DosChangeDirectory(Dos("DOS")), 0);
  EXPECT_EQ(DosChangeDirectory(Dos("D:\\SPIELE\\SCHACH")), 0);  // changes D only
  EXPECT_EQ(DosCurrentDrive(), 2);
  EXPECT_EQ(CurrentDirectory(), "DOS");
  EXPECT_EQ(CurrentDirectory(4), "Spiele\\Schach");  // the host spelling
  DosSelectDrive(3);
  EXPECT_EQ(CurrentDirectory(), "Spiele\\Schach");
  EXPECT_EQ(DosChangeDirectory(Dos("..")), 0);
  EXPECT_EQ(CurrentDirectory(), "Spiele");
  EXPECT_EQ(DosChangeDirectory(Dos("C:")), 0);  // the drive alone changes nothing
  EXPECT_EQ(CurrentDirectory(3), "DOS");
  Text255 unused;
  EXPECT_EQ(platform::DosCurrentDirectory(8, unused), 15);  // H: does not exist
  EXPECT_EQ(host::CurrentHostDirectory(), Path("d/Spiele").string());

  Start("c");  // a new start forgets it all
  EXPECT_EQ(CurrentDirectory(4), "");
}

TEST_F(DriveMapping, ExportPassesEveryMappingInUseToChildren) {
  Map('D', "d");
  MapRaw('E', "");
  MapRaw('F', "relative");  // taken against the start directory
  Start("medium");
  setenv("DOSDRIVE_G", "/set/after/start", 1);
  host::ExportDrives();
  auto value = [](const char* name) {
    const char* v = getenv(name);
    return v ? std::string(v) : std::string("<unset>");
  };
  EXPECT_EQ(value("DOSDRIVE_A"), Path("medium").string());
  EXPECT_EQ(value("DOSDRIVE_C"), Path("xdg/sammeldisk/C").string());
  EXPECT_EQ(value("DOSDRIVE_D"), Path("d").string());
  EXPECT_EQ(value("DOSDRIVE_E"), "");
  EXPECT_EQ(value("DOSDRIVE_F"), Path("medium").string() + "/relative");
  EXPECT_EQ(value("DOSDRIVE_G"), "<unset>");
}

}  // namespace
}  // namespace dos_test
