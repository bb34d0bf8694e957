// The install actions: directories, the copy with its errors, the archive's run, the command.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

#include "install/file_replacement.h"
#include "install_test_support.h"
#include "platform/host/file_faults.h"
#include "toolkit/toolkit.h"

namespace {

using install_test::CatalogueBytes;
using install_test::Slot;
using install_test::Str;
namespace fs = std::filesystem;

class InstallActions : public headless::Fixture {
 protected:
  void SetUp() override {
    headless::Fixture::SetUp();
    const char* comspec = getenv("COMSPEC");
    if (comspec) saved_comspec_ = comspec;
    unsetenv("COMSPEC");
  }
  void TearDown() override {
    if (!saved_comspec_.empty()) setenv("COMSPEC", saved_comspec_.c_str(), 1);
  }
  std::string saved_comspec_;
};

// What the archive saw while it ran.
struct ArchiveRun {
  bool copy_present = false;
  std::string copy_bytes;
  std::string header;
  uint8_t header_attribute = 0;
  headless::Position cursor{};
};

// Installs slot 1 of a catalogue with one program through ENTER, the drive letter (when
// asked), J and a key for the finish box, then Q.
void ScriptSingleInstall(const std::string& drive_answer) {
  headless::Key(13);
  headless::Key(13);
  headless::Keys(drive_answer);
  headless::Keys("j");
  headless::Key(' ');
  headless::Keys("q");
}

// Installing into the medium's own directory, however the catalogue spells it, must not
// empty or delete the archive there.
TEST_F(InstallActions, ArchiveWhoseTargetIsTheMediumItselfIsRunWhereItLiesAndKept) {
  struct Case {
    const char* name;
    std::string medium;  // the folder the installer starts in
    std::string target_dir;
    uint8_t drive;
    std::string directory;
  };
  const Case cases[] = {
      {"the medium's root", "medium", "a:\\", 0, ""},
      {"its root spelled with a dot", "medium", "A:\\.", 0, ""},
      {"a folder whose umlaut differs in case", "C/ÄRGER", "C:\\ärger", 2, "ÄRGER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::ScratchDrives drives("CD");
    std::string catalogue = CatalogueBytes("S", {Slot{Str(headless::Cp437Text(c.target_dir)), "Auf der Diskette", 1, "TOOL.EXE", "TOOL"}});
    drives.WriteFile(c.medium + "/install.dat", catalogue);
    drives.WriteFile(c.medium + "/TOOL.EXE", std::string(12345, 'z'));
    drives.Start(c.medium);
    static std::string seen_bytes;
    seen_bytes.clear();
    headless::SetChildRunner([](headless::ChildCall& call) {
      std::ifstream in(fs::path(call.host_directory) / "TOOL.EXE", std::ios::binary);
      seen_bytes.assign(std::istreambuf_iterator<char>(in), {});
    });
    ScriptSingleInstall("");
    EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);

    ASSERT_EQ(headless::Children().size(), 1u);
    EXPECT_EQ(headless::Children()[0].drive, c.drive);
    EXPECT_EQ(headless::Children()[0].directory, c.directory);
    EXPECT_EQ(seen_bytes, std::string(12345, 'z'));
    EXPECT_EQ(drives.ReadFile(c.medium + "/TOOL.EXE"), std::string(12345, 'z'));
    EXPECT_EQ(install_test::DirectoryNames(drives.Root() / c.medium), (std::vector<std::string>{"TOOL.EXE", "install.dat"}));
  }
}

// A root on the medium's own drive is entered as the root: the archive runs there and its
// copy goes, while the medium in C:\SETUP keeps its own.
TEST_F(InstallActions, ArchiveForARootRunsInTheRootOfTheMediumsDrive) {
  const std::pair<const char*, const char*> cases[] = {{"", "c"}, {"C:", ""}, {"c:\\", ""}};
  for (const auto& [target_dir, drive_answer] : cases) {
    SCOPED_TRACE(target_dir);
    headless::Reset();
    headless::ScratchDrives drives("CD");
    drives.WriteFile("C/SETUP/install.dat", CatalogueBytes("S", {Slot{target_dir, "Leer", 1, "LEER.EXE", "LEER"}}));
    drives.WriteFile("C/SETUP/LEER.EXE", "archive");
    drives.Start("C/SETUP");
    headless::SetChildRunner([](headless::ChildCall& call) {
      std::ofstream(fs::path(call.host_directory) / "LEER.TXT") << "unpacked";
    });
    ScriptSingleInstall(drive_answer);
    EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
    ASSERT_EQ(headless::Children().size(), 1u);
    EXPECT_EQ(headless::Children()[0].drive, 2);
    EXPECT_EQ(headless::Children()[0].directory, "");
    EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C')), (std::vector<std::string>{"LEER.TXT", "SETUP"}));
    EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C') / "SETUP"),
              (std::vector<std::string>{"LEER.EXE", "install.dat"}));
    EXPECT_EQ(ChosenDrive[1], 'C');
  }
}

TEST_F(InstallActions, ArchiveIsCopiedRunInItsDirectoryAndDeleted) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat",
                   CatalogueBytes("S", {Slot{"SPIELE\\SCHACH", "Schach ^4~2", 1, "DISK1\\SCHACH.EXE", "SCHACH"}}));
  drives.WriteFile("medium/SCHACH.EXE", std::string(25000, 'a'));
  drives.Start();
  static ArchiveRun run;
  run = ArchiveRun{};
  headless::SetChildRunner([](headless::ChildCall& call) {
    fs::path copy = fs::path(call.host_directory) / "SCHACH.EXE";
    run.copy_present = fs::exists(copy);
    std::ifstream in(copy, std::ios::binary);
    run.copy_bytes.assign(std::istreambuf_iterator<char>(in), {});
    run.header = headless::Text(1, 1, 80);
    run.header_attribute = headless::Attribute(80, 1);
    run.cursor = headless::CursorPosition();
    std::ofstream(fs::path(call.host_directory) / "SCHACH.DAT") << "unpacked";
  });
  ScriptSingleInstall("d");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);

  ASSERT_EQ(headless::Children().size(), 1u);
  const headless::ChildCall& child = headless::Children()[0];
  EXPECT_EQ(child.program, "SCHACH.EXE");
  EXPECT_EQ(child.tail, "");
  EXPECT_EQ(child.drive, 3);
  EXPECT_EQ(child.directory, "SPIELE\\SCHACH");
  EXPECT_TRUE(run.copy_present);
  EXPECT_EQ(run.copy_bytes, std::string(25000, 'a'));
  // The header shows the description as stored, codes and all.
  EXPECT_EQ(run.header, " Entpacke: Schach ^4~2" + std::string(58, ' '));
  EXPECT_EQ(run.header_attribute, 0x1F);
  EXPECT_EQ(run.cursor.column, 1);
  EXPECT_EQ(run.cursor.row, 2);
  // The machine was handed to the child and taken back around it.
  std::vector<headless::EventKind> around;
  for (const auto& event : headless::Events())
    if (event.kind == headless::EventKind::kHandBack || event.kind == headless::EventKind::kChild ||
        event.kind == headless::EventKind::kTakeOver)
      around.push_back(event.kind);
  EXPECT_EQ(around, (std::vector<headless::EventKind>{headless::EventKind::kHandBack, headless::EventKind::kChild,
                                                       headless::EventKind::kTakeOver}));

  EXPECT_FALSE(drives.Exists("D/SPIELE/SCHACH/SCHACH.EXE"));
  EXPECT_EQ(drives.ReadFile("D/SPIELE/SCHACH/SCHACH.DAT"), "unpacked");
  EXPECT_EQ(ChosenDrive[1], 'D');
  Text255 where;
  CurrentDriveAndDirectory(where);
  EXPECT_EQ(Str(where), "A:\\");
  Text255 d_directory;
  platform::DosCurrentDirectory(4, d_directory);
  EXPECT_EQ(Str(d_directory), "SPIELE\\SCHACH");
}

// What the layer can see of an archive's end decides whether the program counts as installed;
// the box that reports a failure says when memory was short.
TEST_F(InstallActions, ArchiveThatEndsBadlyIsNotRecorded) {
  struct Case {
    const char* name;
    uint16_t start_result;
    uint16_t return_code;
    uint8_t recorded;
    const char* notice;  // a part of the failure box's text
  };
  const Case cases[] = {
      {"ended well", 0, 0, 'D', nullptr},
      {"exit code 1", 0, 1, 0, "Fehler aufgetreten. Das Programm wurde"},
      {"ended by a signal", 0, 0x10F, 0, "Fehler aufgetreten. Das Programm wurde"},
      {"could not start", 11, 0, 0, "Fehler aufgetreten. Das Programm wurde"},
      {"not enough memory", 8, 0, 0, "Arbeitsspeicher frei. Das Programm wurde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::ScratchDrives drives("CD");
    drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"SPIELE", "Schach", 1, "SCHACH.EXE"}}));
    drives.WriteFile("medium/SCHACH.EXE", "archive");
    drives.Start();
    static Case current;
    current = c;
    headless::SetChildRunner([](headless::ChildCall& call) {
      call.result = current.start_result;
      call.return_code = current.return_code;
    });
    headless::Key(13);
    headless::Key(13);
    headless::Keys("dj");
    if (c.notice != nullptr) {  // the box that reports the failure
      headless::Marker();
      headless::Key(' ');
    }
    headless::Key(' ');
    headless::Keys("q");
    EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
    EXPECT_EQ(headless::KeysLeft(), 0u);
    if (c.notice != nullptr) {
      ASSERT_EQ(headless::MarkerScreens().size(), 1u);
      std::string characters;
      const std::vector<uint8_t>& cells = headless::MarkerScreens()[0].cells;
      for (size_t i = 0; i < cells.size(); i += 2) characters += static_cast<char>(cells[i]);
      EXPECT_NE(characters.find(" Installation fehlgeschlagen "), std::string::npos);
      EXPECT_NE(characters.find(c.notice), std::string::npos) << c.notice;
    }
    EXPECT_EQ(ChosenDrive[1], c.recorded);
    EXPECT_FALSE(drives.Exists("D/SPIELE/SCHACH.EXE"));
  }
}

TEST_F(InstallActions, ExistingTargetDirectoriesAreUsedQuietly) {
  headless::ScratchDrives drives("C");
  fs::create_directories(drives.Drive('C') / "SPIELE" / "SCHACH");
  drives.WriteFile("C/SPIELE/SCHACH/ALT.TXT", "alt");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"c:\\spiele\\schach\\", "Schach", 1, "SCHACH.EXE"}}));
  drives.WriteFile("medium/SCHACH.EXE", "x");
  drives.Start();
  ScriptSingleInstall("");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  ASSERT_EQ(headless::Children().size(), 1u);
  EXPECT_EQ(headless::Children()[0].directory, "SPIELE\\SCHACH");
  EXPECT_EQ(drives.ReadFile("C/SPIELE/SCHACH/ALT.TXT"), "alt");
  EXPECT_EQ(ChosenDrive[1], 'C');
  EXPECT_EQ(ChosenDrive[0], 0);
}

TEST_F(InstallActions, MissingArchiveEndsWithRunTimeError2) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"C:\\SPIELE", "Schach", 1, "FEHLT.EXE"}}));
  drives.Start();
  headless::Key(13);
  headless::Key(13);
  headless::Keys("j");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 2);
  EXPECT_EQ(headless::ScreenText().find("I/O Fehler"), std::string::npos);
  EXPECT_NE(headless::ScreenText().find("2"), std::string::npos);
  // The directory was made, the child was tried and nothing was left behind.
  EXPECT_TRUE(drives.Exists("C/SPIELE"));
  EXPECT_EQ(headless::Children().size(), 1u);
  // The list was back before the deletion failed: no unpacking header, the report below it.
  EXPECT_NE(headless::RowText(1).find("INSTALLATIONS - TEIL"), std::string::npos) << headless::ScreenText();
  EXPECT_EQ(headless::Text(1, 3, 17), "Laufzeitfehler 2.");
}

// A run that ends on the way shows the progress box of the step it had reached.
TEST_F(InstallActions, FailureOnTheWayLeavesTheProgressBoxOfItsStep) {
  struct Case {
    const char* name;
    std::string target_dir;
    int code;
    std::string box_text;
  };
  const Case cases[] = {
      // Drive E does not exist: the first level cannot even be tried.
      {"target drive missing", "E:\\SPIELE", 15, "erstelle Unterverzeichnisse"},
      // A file where a level should be, and no archive to copy: the change into it fails.
      {"level blocked by a file", "C:\\DATEI\\SPIELE", 3, "kopiere Datei(en)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::ScratchDrives drives("C");
    drives.WriteFile("C/DATEI", "a file");
    drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{c.target_dir, "Schach", 1, "FEHLT.EXE"}}));
    drives.Start();
    headless::Key(13);
    headless::Key(13);
    headless::Keys("j");
    EXPECT_EQ(headless::RunProgram(InstallMain, {}), c.code);
    EXPECT_TRUE(headless::Children().empty());
    EXPECT_EQ(headless::Char(20, 10), 0xC9);
    EXPECT_EQ(headless::Char(59, 14), 0xBC);
    EXPECT_EQ(headless::Text(30, 10, 20), " Installation läuft ");
    EXPECT_EQ(headless::Attribute(30, 10), 0x7F);
    int column = (80 - static_cast<int>(c.box_text.size())) / 2;
    EXPECT_EQ(headless::Text(column, 12, static_cast<int>(c.box_text.size())), c.box_text);
    EXPECT_EQ(headless::Attribute(column, 12), 0x70);
    EXPECT_EQ(headless::Text(1, 13, 16 + static_cast<int>(std::to_string(c.code).size())),
              "Laufzeitfehler " + std::to_string(c.code) + ".");
  }
}

// A copy that fails leaves the file it would have replaced as it was, and no part of itself.
TEST_F(InstallActions, CopyFailuresEndThroughTheDialog) {
  struct Case {
    const char* name;
    host::FileFaults faults;
    int code;
  };
  // install.dat is read in one read; the archive's reads come after it.
  const Case cases[] = {
      {"full disk", {15000, -1, 0}, 101},
      {"read error in the second block", {-1, 2, 154}, 154},
      {"read error at once", {-1, 1, 162}, 162},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::ScratchDrives drives("C");
    drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"C:\\SPIELE", "Schach", 1, "SCHACH.EXE"}}));
    drives.WriteFile("medium/SCHACH.EXE", std::string(30000, 'b'));
    drives.WriteFile("C/SPIELE/SCHACH.EXE", "an archive from before");
    drives.Start();
    host::Faults() = c.faults;
    headless::Key(13);
    headless::Key(13);
    headless::Keys("j");
    headless::Key(' ');  // the dialog's key
    EXPECT_EQ(headless::RunProgram(InstallMain, {}), c.code);
    host::ResetFaults();
    EXPECT_EQ(headless::KeysLeft(), 0u);
    EXPECT_EQ(headless::Text(24, 8, 31), " Geräte I/O Fehler aufgetreten ");
    std::string message = headless::Utf8(IoErrorMessage(static_cast<int16_t>(c.code)));
    EXPECT_NE(headless::RowText(14).find(message), std::string::npos) << headless::RowText(14);
    EXPECT_TRUE(headless::Children().empty());
    EXPECT_EQ(drives.ReadFile("C/SPIELE/SCHACH.EXE"), "an archive from before");
    EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C') / "SPIELE"), std::vector<std::string>{"SCHACH.EXE"});
  }
}

TEST(PartialFileName, AnEightThreeNameBesideTheFinalOneForEachTry) {
  struct Case {
    std::string final_name;
    uint8_t attempt;
    std::string partial;
  };
  const Case cases[] = {
      {"C:\\start.exe", 0, "C:\\start.$$$"},
      {"C:\\start.exe", 1, "C:\\start.$$0"},
      {"C:\\start.exe", 9, "C:\\start.$$8"},
      {"D:\\SPIELE\\SCHACH\\SCHACH.EXE", 0, "D:\\SPIELE\\SCHACH\\SCHACH.$$$"},
      {"C:\\SAMMLUNGEN.dat", 0, "C:\\SAMMLUNG.$$$"},
      {"C:\\LIESMICH", 0, "C:\\LIESMICH.$$$"},
      {"A:X.TAR.GZ", 0, "A:X.$$$"},
      // Never the final name itself.
      {"C:\\ALT.$$$", 0, "C:\\ALT.$$0"},
      {"C:\\ALT.$$$", 9, "C:\\ALT.$$9"},
      {"C:\\ALT.$$0", 0, "C:\\ALT.$$$"},
      {"C:\\ALT.$$0", 1, "C:\\ALT.$$1"},
      {"C:\\SAMMLUNGEN.$$$", 0, "C:\\SAMMLUNG.$$0"},
  };
  for (const Case& c : cases) {
    Text255 text;
    install_test::Put(text, c.final_name);
    EXPECT_EQ(Str(PartialFileName(text, c.attempt)), c.partial) << c.final_name << " " << int(c.attempt);
  }
}

void CopyTheSource() { CopyFile(Cp437("QUELLE.BIN"), Cp437("C:\\ZIEL.BIN")); }

TEST_F(InstallActions, CopyReadsWholeBlocksAndNoEmptyOneAtTheEnd) {
  struct Case {
    size_t size;
    int64_t reads_allowed;  // a read beyond these fails with 100
    int code;
  };
  const Case cases[] = {
      {0, 1, 0}, {1, 1, 0}, {10000, 1, 0}, {20000, 2, 0}, {20001, 2, 100}, {20001, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    headless::Reset();
    headless::ScratchDrives drives("C");
    std::string bytes;
    for (size_t k = 0; k < c.size; ++k) bytes.push_back(static_cast<char>(k * 7));
    drives.WriteFile("medium/QUELLE.BIN", bytes);
    drives.WriteFile("C/ZIEL.BIN", "an older, longer target file that is replaced");
    drives.Start();
    host::Faults().reads_before_error = c.reads_allowed;
    host::Faults().read_error = 100;
    if (c.code) headless::Key(' ');
    EXPECT_EQ(headless::RunProgram(CopyTheSource, {}), c.code);
    host::ResetFaults();
    if (!c.code) {
      EXPECT_EQ(drives.ReadFile("C/ZIEL.BIN"), bytes);
    }
  }
}

// A file copied onto itself, by another spelling or another link, stays whole.
TEST_F(InstallActions, CopyOntoItselfLeavesTheFile) {
  const char* targets[] = {"C:\\.\\quelle.bin", "C:\\LINK.BIN"};
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    headless::Reset();
    headless::ScratchDrives drives("C");
    drives.WriteFile("C/QUELLE.BIN", std::string(25000, 'q'));
    fs::create_hard_link(drives.Drive('C') / "QUELLE.BIN", drives.Drive('C') / "LINK.BIN");
    drives.Start("C");
    static Text255 target_name;
    target_name = headless::Cp437Text(target);
    EXPECT_EQ(headless::RunProgram([] { CopyFile(Cp437("QUELLE.BIN"), target_name); }, {}), 0);
    EXPECT_EQ(drives.ReadFile("C/QUELLE.BIN"), std::string(25000, 'q'));
    EXPECT_EQ(drives.ReadFile("C/LINK.BIN"), std::string(25000, 'q'));
    EXPECT_EQ(install_test::DirectoryNames(drives.Drive('C')), (std::vector<std::string>{"LINK.BIN", "QUELLE.BIN"}));
  }
}

TEST_F(InstallActions, CopyOfAMissingSourceDoesNothing) {
  headless::ScratchDrives drives("C");
  drives.Start();
  EXPECT_EQ(headless::RunProgram(CopyTheSource, {}), 0);
  EXPECT_FALSE(drives.Exists("C/ZIEL.BIN"));
  EXPECT_EQ(headless::ScreenText().find_first_not_of(" \n"), std::string::npos);
}

TEST(ArchiveName, OnlyTheLastComponentIsTaken) {
  const std::pair<std::string, std::string> cases[] = {
      {"SCHACH.EXE", "SCHACH.EXE"},  {"DISK1\\SCHACH.EXE", "SCHACH.EXE"}, {"A:\\X\\Y.EXE", "Y.EXE"},
      {"A:SCHACH.EXE", "SCHACH.EXE"}, {"..\\..\\BOESE.EXE", "BOESE.EXE"},  {"X/../BOESE.EXE", "BOESE.EXE"},
      {"DISK1\\", ""},
  };
  for (const auto& [archive_file, name] : cases) {
    Text<25> text;
    install_test::Put(text, archive_file);
    EXPECT_EQ(Str(ArchiveName(text)), name) << archive_file;
  }
}

TEST_F(InstallActions, TargetAndArchiveNamesCannotLeaveTheirDrive) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("medium/install.dat",
                   CatalogueBytes("S", {Slot{"..\\..\\..\\RAUS", "Raus", 1, "..\\..\\BOESE.EXE"}}));
  drives.WriteFile("medium/BOESE.EXE", "archive");
  drives.Start();
  headless::SetChildRunner([](headless::ChildCall& call) {
    std::ofstream(fs::path(call.host_directory) / "AUSGEPACKT.TXT") << "x";
  });
  ScriptSingleInstall("d");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  ASSERT_EQ(headless::Children().size(), 1u);
  EXPECT_EQ(headless::Children()[0].program, "BOESE.EXE");
  // ".." at a root stays at the root: everything lands inside drive D's directory.
  EXPECT_TRUE(drives.Exists("D/RAUS/AUSGEPACKT.TXT"));
  EXPECT_FALSE(drives.Exists("RAUS"));
  EXPECT_FALSE(fs::exists(drives.Root().parent_path() / "RAUS"));
  EXPECT_FALSE(drives.Exists("D/RAUS/BOESE.EXE"));
}

TEST_F(InstallActions, CommandRunsThroughTheInterpreterFromTheMedium) {
  struct Case {
    const char* name;
    Slot slot;
    std::string drive_answer;
    std::string tail;
    uint8_t chosen;
  };
  const Case cases[] = {
      {"first ?: completed", {"SPIELE\\SCHACH", "Schach", 2, "", "", "?:\\SETUP\\INST.BAT"}, "d",
       " /C D:\\SETUP\\INST.BAT", 'D'},
      {"only the first", {"X", "Schach", 2, "", "", "COPY ?:X ?:Y"}, "e", " /C COPY E:X ?:Y", 'E'},
      {"no ?:", {"X", "Schach", 2, "", "", "SETUP"}, "c", " /C SETUP", 'C'},
      {"target names a drive", {"d:\\x", "Schach", 2, "", "", "A ?:\\Y"}, "", " /C A D:\\Y", 'D'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::ScratchDrives drives("CDE");
    drives.WriteFile("medium/install.dat", CatalogueBytes("S", {c.slot}));
    drives.Start();
    ScriptSingleInstall(c.drive_answer);
    EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
    ASSERT_EQ(headless::Children().size(), 1u);
    const headless::ChildCall& child = headless::Children()[0];
    EXPECT_EQ(child.program, "COMMAND.COM");
    EXPECT_EQ(child.tail, c.tail);
    EXPECT_EQ(child.drive, 0);
    EXPECT_EQ(child.directory, "");
    EXPECT_EQ(ChosenDrive[1], c.chosen);
  }
}

TEST_F(InstallActions, CommandFindsTheListUnderItsOutput) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/install.dat", CatalogueBytes("S", {Slot{"C:\\X", "Schach", 2, "", "", "SETUP"}}));
  drives.Start();
  static int bar_row_at_child;
  headless::SetChildRunner([](headless::ChildCall&) { bar_row_at_child = install_test::BarRow(); });
  ScriptSingleInstall("");
  EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
  EXPECT_EQ(bar_row_at_child, 1);
}

}  // namespace
