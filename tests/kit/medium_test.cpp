// medium check and medium image: a medium that has everything passes, each mistake that would
// fail at the user is found and named, and a medium that passes becomes a FAT12 diskette image.
#include <gtest/gtest.h>

#include <archive_entry.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/kit/child_process.h"
#include "tests/kit/loop_device.h"
#include "tests/kit/mtools.h"
#include "tests/kit/zip_fixture.h"
#include "tests/support/directory_names.h"

namespace {

namespace fs = std::filesystem;
using kit_test::Mtools;
using kit_test::ReadFile;
using kit_test::RunProcess;
using kit_test::ScratchDirectory;
using kit_test::WriteFile;

std::string Archive(const std::string& program, const std::string& name, const std::string& contents) {
  return kit_test::MakeArchive(program, {{name, AE_IFREG, contents}});
}

// Programs are told apart by their first bytes: these stand in for a DOS and a host program.
const std::string kDosProgram = std::string("MZ") + std::string(62, '\0');
const std::string kHostProgram = std::string("\x7f" "ELF") + std::string(60, '\0');
const std::string kGreeting = "@ECHO OFF\r\nECHO Guten Tag!\r\n";

class MediumTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  std::string medium = scratch / "medium";

  // A DOS medium with everything the installer needs: an archive, an install command, the
  // start-menu program and the overview text; slot 3 is a menu entry only and needs nothing.
  void SetUp() override {
    fs::create_directories(medium + "/NOTIZ");
    WriteFile(scratch / "katalog.ini",
              "[Catalogue]\nTitle = \"Beispiel\"\n"
              "[Slot 1]\nTargetDir = \"SAMMEL\\GRUSS\"\nDescription = \"Gruß\"\nKind = 1\nArchiveFile = \"A:\\GRUSS.EXE\"\n"
              "StartCommand = \"GRUSS\"\n"
              "[Slot 2]\nTargetDir = \"SAMMEL\\NOTIZ\"\nDescription = \"Notiz\"\nKind = 2\n"
              "InstallCommand = \"NOTIZSET ?:\\SAMMEL\\NOTIZ\"\nStartCommand = \"NOTIZ\"\n"
              "[Slot 3]\nTargetDir = \"SAMMEL\\GRUSS\"\nDescription = \"Gruss lesen\"\nKind = 1\n"
              "ArchiveFile = \"FEHLT.EXE\"\nMenuOnly = 1\n");
    auto built = RunProcess({CATALOG_PROGRAM, "build", scratch / "katalog.ini", medium + "/INSTALL.DAT"});
    ASSERT_EQ(built.exit_code, 0) << built.output;
    WriteFile(medium + "/GRUSS.EXE", Archive(kDosProgram, "GRUSS.BAT", kGreeting));
    WriteFile(medium + "/NOTIZSET.BAT", "@ECHO OFF\r\nMD %1\r\nCOPY NOTIZ\\NOTIZ.BAT %1\r\n");
    WriteFile(medium + "/NOTIZ/NOTIZ.BAT", "@ECHO OFF\r\n");
    WriteFile(medium + "/SMENUE.EXE", kDosProgram);
    WriteFile(medium + "/INSTALL.EXE", kDosProgram);
    WriteFile(medium + "/INFO.TXT", "Die Sammlung\r\n\x8E" "rger gibt es keinen.\r\n");
  }

  kit_test::ProcessResult Medium(std::vector<std::string> args) {
    args.insert(args.begin(), MEDIUM_PROGRAM);
    return RunProcess(args, scratch.path());
  }
};

TEST_F(MediumTest, ACompleteMediumPassesAndItsTargetComesFromTheStartMenuProgram) {
  auto checked = Medium({"check", medium});
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_EQ(checked.output, medium + ": a medium for DOS, nothing missing\n");

  // The same medium with host programs is a host medium, and fine as one, without a DOS
  // installer; named a DOS medium, each of its programs is of the wrong kind, and the
  // installer is missing.
  fs::remove(medium + "/INSTALL.EXE");
  WriteFile(medium + "/SMENUE.EXE", kHostProgram);
  WriteFile(medium + "/GRUSS.EXE", Archive(kHostProgram, "GRUSS.BAT", kGreeting));
  WriteFile(medium + "/NOTIZSET.BAT", "#!/bin/sh\n");
  WriteFile(medium + "/NOTIZ/NOTIZ.BAT", "#!/bin/sh\n");
  checked = Medium({"check", medium});
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_EQ(checked.output, medium + ": a medium for the host, nothing missing\n");
  checked = Medium({"check", "--target", "dos", medium});
  EXPECT_EQ(checked.exit_code, 1);
  for (const char* file : {"GRUSS.EXE", "NOTIZSET.BAT", "NOTIZ/NOTIZ.BAT", "SMENUE.EXE"})
    EXPECT_NE(checked.output.find(std::string(file) + ": is not a program for DOS"), std::string::npos) << checked.output;
  EXPECT_NE(checked.output.find("INSTALL.EXE: is missing"), std::string::npos) << checked.output;
  EXPECT_NE(checked.output.find("5 findings"), std::string::npos) << checked.output;

  // A DOS program on a host medium is one of the wrong kind, whatever its name.
  WriteFile(medium + "/NOTIZ/HILFE", kDosProgram);
  checked = Medium({"check", medium});
  EXPECT_EQ(checked.exit_code, 1);
  EXPECT_NE(checked.output.find("NOTIZ/HILFE: is not a program for the host"), std::string::npos) << checked.output;
  EXPECT_NE(checked.output.find("1 finding;"), std::string::npos) << checked.output;
}

TEST_F(MediumTest, EachMistakeThatWouldFailAtTheUserIsOneFinding) {
  struct Case {
    const char* mistake;
    void (*make)(const std::string& medium);
    const char* finding;
  };
  const Case cases[] = {
      {"no catalogue", [](const std::string& m) { fs::remove(m + "/INSTALL.DAT"); }, "install.dat: is missing"},
      {"a catalogue of the wrong size",
       [](const std::string& m) { fs::resize_file(m + "/INSTALL.DAT", 5120); }, "INSTALL.DAT: has 5120 bytes, not the 5121"},
      {"an offered archive missing", [](const std::string& m) { fs::remove(m + "/GRUSS.EXE"); },
       "INSTALL.DAT: the program \"Gruß\" comes as the archive \"GRUSS.EXE\", which is not on the medium"},
      {"an install command's program missing", [](const std::string& m) { fs::remove(m + "/NOTIZSET.BAT"); },
       "INSTALL.DAT: the program \"Notiz\" is set up by \"NOTIZSET\", which is no program or batch file on the medium"},
      {"no start-menu program", [](const std::string& m) { fs::remove(m + "/SMENUE.EXE"); }, "smenue.exe: is missing"},
      {"the catalogue a directory (before, check aborted)",
       [](const std::string& m) { fs::remove(m + "/INSTALL.DAT"), fs::create_directory(m + "/INSTALL.DAT"); },
       "INSTALL.DAT: is a directory, not a file: the installer reads the collection's catalogue from it"},
      {"the overview a directory (before, check aborted)",
       [](const std::string& m) { fs::remove(m + "/INFO.TXT"), fs::create_directory(m + "/INFO.TXT"); },
       "INFO.TXT: is a directory, not a file"},
      {"the start-menu program a directory",
       [](const std::string& m) { fs::remove(m + "/SMENUE.EXE"), fs::create_directory(m + "/SMENUE.EXE"); },
       "SMENUE.EXE: is a directory, not a file"},
      {"no installer", [](const std::string& m) { fs::remove(m + "/INSTALL.EXE"); },
       "INSTALL.EXE: is missing: a DOS medium brings its installer"},
      {"an installer for the host", [](const std::string& m) { WriteFile(m + "/INSTALL.EXE", kHostProgram); },
       "INSTALL.EXE: is not a program for DOS"},
      {"a host program without an extension", [](const std::string& m) { WriteFile(m + "/NOTIZ/NOTIZ", kHostProgram); },
       "NOTIZ/NOTIZ: is not a program for DOS"},
      {"an install command without an extension, which DOS does not run",
       [](const std::string& m) { fs::rename(m + "/NOTIZSET.BAT", m + "/NOTIZSET"); },
       "INSTALL.DAT: the program \"Notiz\" is set up by \"NOTIZSET\", which is no program or batch file on the medium"},
      {"no overview text", [](const std::string& m) { fs::remove(m + "/INFO.TXT"); }, "info.txt: is missing"},
      {"a name longer than 8.3", [](const std::string& m) { WriteFile(m + "/LIESMICH.TEXT", "x"); },
       "LIESMICH.TEXT: DOS cannot hold this name: it is not a DOS name of 8.3 characters"},
      {"a name DOS cannot hold", [](const std::string& m) { WriteFile(m + "/NOTIZ/MIT LEER.TXT", "x"); },
       "NOTIZ/MIT LEER.TXT: DOS cannot hold this name"},
      {"a name in lower case", [](const std::string& m) { WriteFile(m + "/NOTIZ/notiz.txt", "x"); },
       "NOTIZ/notiz.txt: the name is not in upper case"},
      {"the overview in UTF-8", [](const std::string& m) { WriteFile(m + "/INFO.TXT", "Ärger\r\n"); },
       "INFO.TXT: is UTF-8, not code page 437 (sammeldisk-dostext turns UTF-8 text into DOS text)"},
      {"the overview with LF line ends", [](const std::string& m) { WriteFile(m + "/INFO.TXT", "eins\ntwo\r\ndrei\n"); },
       "INFO.TXT: has 2 line ends that are not CR LF (sammeldisk-dostext"},
      {"an overview line of 81 characters",
       [](const std::string& m) { WriteFile(m + "/INFO.TXT", std::string(80, 'a') + "\r\n" + std::string(81, 'b') + "\r\n"); },
       "INFO.TXT: line 2 is longer than 80 characters (the longest has 81)"},
      {"an overview of 771 lines",
       [](const std::string& m) {
         std::string text;
         for (int i = 0; i < 771; ++i) text += "Zeile\r\n";
         WriteFile(m + "/INFO.TXT", text);
       },
       "INFO.TXT: has 771 lines, more than the 770"},
      {"a damaged archive",
       [](const std::string& m) {
         std::string bytes = ReadFile(m + "/GRUSS.EXE");
         bytes[bytes.find("PK\x07\x08") - 4] ^= 0xFF;  // the deflated data ends at the data descriptor
         WriteFile(m + "/GRUSS.EXE", bytes);
       },
       "GRUSS.EXE: does not pass the archive test: GRUSS.BAT: the archive is damaged"},
      {"an archive whose names DOS cannot hold",
       [](const std::string& m) { WriteFile(m + "/GRUSS.EXE", Archive(kDosProgram, "gruss/langer name.bat", kGreeting)); },
       "GRUSS.EXE: does not pass the archive test: refusing the member \"gruss/langer name.bat\""},
      {"an archive for the host", [](const std::string& m) { WriteFile(m + "/GRUSS.EXE", Archive(kHostProgram, "GRUSS.BAT", kGreeting)); },
       "GRUSS.EXE: is not a program for DOS, the medium's target"},
      {"a start-menu program for the host", [](const std::string& m) { WriteFile(m + "/SMENUE.EXE", kHostProgram); },
       "SMENUE.EXE: is not a program for DOS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mistake);
    ScratchDirectory copy;
    std::string broken = copy / "medium";
    fs::copy(medium, broken, fs::copy_options::recursive);
    c.make(broken);
    auto checked = Medium({"check", "--target", "dos", broken});
    EXPECT_EQ(checked.exit_code, 1) << checked.output;
    EXPECT_NE(checked.output.find(c.finding), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find(": 1 finding; the installer would fail at the user"), std::string::npos) << checked.output;
  }
}

// The check reads a DOS archive as the DOS unpacking program does: an archive that program
// refuses fails the check.
TEST_F(MediumTest, AnArchiveItsUnpackingProgramRefusesFailsTheCheck) {
  if (!HAVE_DOS_UNPACKER) GTEST_SKIP() << "pack was built without the DOS unpacking program";
  std::string folder = scratch / "gruss";
  fs::create_directories(folder + "/DATEN");
  WriteFile(folder + "/OK2.TXT", kGreeting);
  WriteFile(folder + "/DATEN/EINS.TXT", kGreeting);
  auto packed = RunProcess({PACK_PROGRAM, "--target", "dos", folder, medium + "/GRUSS.EXE"});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  ASSERT_EQ(Medium({"check", medium}).exit_code, 0);
  const std::string good = ReadFile(medium + "/GRUSS.EXE");
  for (const kit_test::ArchiveDamage& damage : kit_test::kArchiveDamages) {
    SCOPED_TRACE(damage.what);
    std::string bytes = good;
    damage.apply(bytes);
    WriteFile(medium + "/GRUSS.EXE", bytes);
    auto checked = Medium({"check", medium});
    EXPECT_EQ(checked.exit_code, 1) << checked.output;
    EXPECT_NE(checked.output.find("GRUSS.EXE: does not pass the archive test: "), std::string::npos) << checked.output;
  }
}

// libarchive sets no message for encryption flags in a local header that the directory lacks.
TEST_F(MediumTest, AHostArchiveLibarchiveGivesNoReasonForIsAFinding) {
  WriteFile(medium + "/SMENUE.EXE", kHostProgram);
  WriteFile(medium + "/NOTIZSET.BAT", "#!/bin/sh\n");
  WriteFile(medium + "/NOTIZ/NOTIZ.BAT", "#!/bin/sh\n");
  std::string bytes = Archive(kHostProgram, "GRUSS.BAT", kGreeting);
  kit_test::PutLittle(bytes, kit_test::ZipLayout::Local(bytes, kit_test::ZipLayout(bytes).entries[0]) + 6, 0x2049, 2);
  WriteFile(medium + "/GRUSS.EXE", bytes);
  auto checked = Medium({"check", medium});
  EXPECT_EQ(checked.exit_code, 1) << checked.output;
  EXPECT_NE(checked.output.find("GRUSS.EXE: does not pass the archive test: the archive is damaged: libarchive gives no reason"),
            std::string::npos)
      << checked.output;
}

TEST_F(MediumTest, AnImageIsADisketteOfTheMediumLabelledWithTheTitle) {
  std::string image = scratch / "DISK.IMG";
  auto made = Medium({"image", medium, image});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  EXPECT_NE(made.output.find("labelled BEISPIEL"), std::string::npos) << made.output;
  EXPECT_EQ(fs::file_size(image), 1474560u);
  EXPECT_NE(Mtools({"mlabel", "-i", image, "-s", "::"}).find("BEISPIEL"), std::string::npos);
  for (const char* file : {"INSTALL.DAT", "GRUSS.EXE", "NOTIZSET.BAT", "NOTIZ/NOTIZ.BAT", "SMENUE.EXE", "INFO.TXT"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Mtools({"mtype", "-i", image, std::string("::") + file}), ReadFile(medium + "/" + file));
  }

  struct Size {
    const char* size;
    uintmax_t bytes;
  };
  for (const Size& s : {Size{"720", 737280}, Size{"1200", 1228800}, Size{"2880", 2949120}}) {
    made = Medium({"image", "--size", s.size, medium, image});
    EXPECT_EQ(made.exit_code, 0) << made.output;
    EXPECT_EQ(fs::file_size(image), s.bytes) << s.size;
  }
  EXPECT_EQ(Medium({"image", "--size", "360", medium, image}).exit_code, 2);
}

// Without --label the title becomes the label: upper case, umlauts spelled out, what a label
// cannot hold dropped, cut to 11 characters; a label given is taken in upper case or refused.
TEST_F(MediumTest, TheLabelIsGivenOrComesFromTheTitle) {
  struct Case {
    const char* title;
    std::vector<std::string> options;
    int exit_code;
    const char* answer;
  };
  const Case cases[] = {
      {"Sammeldisk-Beispielsammlung", {}, 0, "labelled SAMMELDISK-"},
      {"Grüße aus Köln", {}, 0, "labelled GRUESSE AUS"},
      {"Spiele: 1990/91", {}, 0, "labelled SPIELE 1990"},
      {"  Viele   Leerzeichen", {}, 0, "labelled VIELE LEERZ"},
      {"...", {}, 0, "without a volume label"},
      {"Beispiel", {"--label", "disk 1"}, 0, "labelled DISK 1"},
      {"Beispiel", {"--label="}, 0, "without a volume label"},
      {"Beispiel", {"--label", "ZWOELF ZEICH"}, 2, "the label 'ZWOELF ZEICH' cannot be a diskette's: it is longer than"},
      {"Beispiel", {"--label", "A.B"}, 2, "the label 'A.B' cannot be a diskette's: a label holds letters"},
      {"Beispiel", {"--label", "Köln"}, 2, "a label holds letters"},
      {"Beispiel", {"--label", " X"}, 2, "it starts with a space"},
  };
  std::string image = scratch / "DISK.IMG";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + (c.options.empty() ? "" : " " + c.options.back()));
    WriteFile(scratch / "titel.ini", std::string("[Catalogue]\nTitle = \"") + c.title + "\"\n" +
                                         ReadFile(scratch / "katalog.ini").substr(ReadFile(scratch / "katalog.ini").find("[Slot 1]")));
    ASSERT_EQ(RunProcess({CATALOG_PROGRAM, "build", scratch / "titel.ini", medium + "/INSTALL.DAT"}).exit_code, 0);
    std::vector<std::string> args{"image", medium, image};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto made = Medium(args);
    EXPECT_EQ(made.exit_code, c.exit_code) << made.output;
    EXPECT_NE(made.output.find(c.answer), std::string::npos) << made.output;
    if (c.exit_code == 0) {
      std::string label = Mtools({"mlabel", "-i", image, "-s", "::"});
      label.erase(label.find_last_not_of(" \n") + 1);
      label += "\n";
      if (std::string(c.answer).rfind("labelled ", 0) == 0)
        EXPECT_NE(label.find(std::string(" is ") + (c.answer + 9) + "\n"), std::string::npos) << label;
      else
        EXPECT_NE(label.find("has no label"), std::string::npos) << label;
    }
    fs::remove(image);
  }
}

TEST_F(MediumTest, AMediumThatDoesNotFitOrFailsTheCheckGivesNoImage) {
  std::string image = scratch / "DISK.IMG";
  // 720 KB hold 713 clusters of 1024 bytes; the medium's other files and its folder take 13.
  WriteFile(medium + "/GROSS.DAT", std::string(701 * 1024, 'x'));
  auto made = Medium({"image", "--size", "720", medium, image});
  EXPECT_EQ(made.exit_code, 1) << made.output;
  EXPECT_NE(made.output.find("does not fit on a 720 KB diskette: it needs 731 136 bytes, the diskette holds "
                             "730 112, 1 024 bytes missing"),
            std::string::npos)
      << made.output;
  fs::resize_file(medium + "/GROSS.DAT", 700 * 1024);
  made = Medium({"image", "--size", "720", medium, image});
  EXPECT_EQ(made.exit_code, 0) << "exactly full fits\n" << made.output;
  EXPECT_EQ(Mtools({"mtype", "-i", image, "::GROSS.DAT"}).size(), 700u * 1024);

  fs::remove(image);
  fs::remove(medium + "/SMENUE.EXE");
  made = Medium({"image", medium, image});
  EXPECT_EQ(made.exit_code, 1);
  EXPECT_NE(made.output.find("smenue.exe: is missing"), std::string::npos) << made.output;
  EXPECT_EQ(test_support::DirectoryNames(scratch.path()), (std::vector<std::string>{"katalog.ini", "medium"}))
      << "no image, no temporary file";
}

// What is neither a file nor a block device keeps what it is, and a file inside the medium's
// own folder, however it is named, is not made.
TEST_F(MediumTest, AnImageGoesOnlyIntoAFileOrABlockDeviceOutsideTheMedium) {
  fs::create_directory(scratch / "folder-target");
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/full", scratch / "link-to-full");
  fs::create_directory_symlink(medium + "/NOTIZ", scratch / "link-into-medium");
  struct Case {
    std::string target;
    std::string message;
  };
  std::vector<Case> cases = {
      {scratch / "folder-target", "it is a directory"},
      {scratch / "fifo", "it is a FIFO"},
      {scratch / "link-to-full", "it is a character device"},
      {medium + "/DISK.IMG", "it is inside the medium folder"},
      {scratch / "folder-target/../medium/NOTIZ/DISK.IMG", "it is inside the medium folder"},
      {scratch / "link-into-medium/DISK.IMG", "it is inside the medium folder"},
  };
  // The node of /dev/full, made here so that no test ever puts the machine's own at stake.
  if (geteuid() == 0 && mknod((scratch / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
    cases.push_back({scratch / "full", "it is a character device"});
  const std::vector<std::string> before = test_support::TreeNames(scratch.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto made = Medium({"image", medium, c.target});
    EXPECT_EQ(made.exit_code, 1) << made.output;
    EXPECT_NE(made.output.find("refusing " + c.target + ": " + c.message), std::string::npos) << made.output;
    EXPECT_EQ(test_support::TreeNames(scratch.path()), before) << "nothing written, nothing replaced";
  }
}

// The device keeps its node and gets the image from its start; one too small or in use gets
// nothing.
TEST_F(MediumTest, AnImageOnABlockDeviceIsWrittenIntoIt) {
  WriteFile(scratch / "small-disk", std::string(737280, '\xAA'));
  kit_test::LoopDevice small(scratch / "small-disk");
  if (small.path().empty()) GTEST_SKIP() << small.why();
  auto refused = Medium({"image", medium, small.path()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.output.find("it holds 737280 bytes, fewer than the 1474560 to go on it; nothing written"),
            std::string::npos)
      << refused.output;
  EXPECT_TRUE(ReadFile(scratch / "small-disk") == std::string(737280, '\xAA')) << "a device too small is not touched";
  {
    // Held as a mounted file system holds its device.
    int in_use = open(small.path().c_str(), O_RDONLY | O_EXCL);
    ASSERT_GE(in_use, 0);
    refused = Medium({"image", "--size", "720", medium, small.path()});
    close(in_use);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.output.find("cannot open " + small.path() + ": " + std::strerror(EBUSY)), std::string::npos)
        << refused.output;
    EXPECT_TRUE(ReadFile(scratch / "small-disk") == std::string(737280, '\xAA')) << "a device in use is not touched";
  }

  WriteFile(scratch / "disk", std::string(1474560, '\0') + std::string(512, '\xAA'));
  kit_test::LoopDevice device(scratch / "disk");
  ASSERT_FALSE(device.path().empty()) << device.why();
  // The image for a device is made in the temporary directory, which must not be in the medium.
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string saved_tmpdir = tmpdir ? tmpdir : "";
  setenv("TMPDIR", (medium + "/NOTIZ").c_str(), 1);
  refused = Medium({"image", medium, device.path()});
  if (tmpdir)
    setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.output.find("is inside the medium folder"), std::string::npos) << refused.output;
  EXPECT_EQ(test_support::DirectoryNames(medium + "/NOTIZ"), (std::vector<std::string>{"NOTIZ.BAT"}));

  auto made = Medium({"image", medium, device.path()});
  EXPECT_EQ(made.exit_code, 0) << made.output;
  EXPECT_EQ(fs::status(device.path()).type(), fs::file_type::block);
  std::string disk = ReadFile(scratch / "disk");
  ASSERT_EQ(disk.size(), 1474560u + 512);
  EXPECT_TRUE(disk.substr(1474560) == std::string(512, '\xAA')) << "what lies beyond the image is kept";
  WriteFile(scratch / "FROM-DISK.IMG", disk.substr(0, 1474560));
  EXPECT_NE(Mtools({"mlabel", "-i", scratch / "FROM-DISK.IMG", "-s", "::"}).find("BEISPIEL"), std::string::npos);
  EXPECT_EQ(Mtools({"mtype", "-i", scratch / "FROM-DISK.IMG", "::NOTIZ/NOTIZ.BAT"}), ReadFile(medium + "/NOTIZ/NOTIZ.BAT"));
}

// A signal while mtools writes the image ends mtools too, and leaves no temporary image.
TEST_F(MediumTest, AnImageStoppedByASignalLeavesNothingBehind) {
  // mcopy that says it has begun, then waits to be ended.
  fs::create_directory(scratch / "slow");
  WriteFile(scratch / "slow/mcopy", "#!/bin/sh\necho $$ > \"$MCOPY_BEGUN\".new\nmv \"$MCOPY_BEGUN\".new \"$MCOPY_BEGUN\"\nexec sleep 60\n");
  fs::permissions(scratch / "slow/mcopy", fs::perms::owner_all);
  std::string path = scratch / "slow:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  fs::create_directory(scratch / "out");
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    std::string begun = scratch / "begun";
    fs::remove(begun);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1), dup2(null, 2);
      setenv("PATH", path.c_str(), 1);
      setenv("MCOPY_BEGUN", begun.c_str(), 1);
      std::string image = scratch / "out/DISK.IMG";
      execl(MEDIUM_PROGRAM, MEDIUM_PROGRAM, "image", medium.c_str(), image.c_str(), nullptr);
      _exit(127);
    }
    for (int tries = 0; tries < 2000 && !fs::exists(begun); ++tries) usleep(10000);
    ASSERT_TRUE(fs::exists(begun)) << "mcopy did not begin";
    pid_t mcopy = std::stoi(ReadFile(begun));
    EXPECT_EQ(test_support::DirectoryNames(scratch / "out").size(), 1u) << "the image is being made beside the target";
    kill(pid, signal_number);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    EXPECT_TRUE(fs::is_empty(scratch / "out")) << "no temporary image";
    EXPECT_NE(kill(mcopy, 0), 0) << "mcopy ended with medium";
  }
}

// A name is out of reach when "A:\" and its path with backslashes have more than 64 characters:
// one finding per folder holding such names, none for what lies below them.
TEST_F(MediumTest, APathDosCannotReachIsOneFindingPerFolder) {
  std::string longest = "NOTIZ";  // "A:\NOTIZ" and 7 levels of "\ABCDEFG": 64 characters
  for (int level = 0; level < 7; ++level) longest += "/ABCDEFG";
  fs::create_directories(medium + "/" + longest);
  auto checked = Medium({"check", medium});
  EXPECT_EQ(checked.exit_code, 0) << "64 characters are reached\n" << checked.output;

  struct Case {
    const char* layout;
    std::vector<std::string> files;
    const char* finding;
  };
  std::string deep = "NOTIZ";
  for (int level = 0; level < 32; ++level) deep += "/A";
  const Case cases[] = {
      {"a folder 32 levels deep", {deep + "/X.TXT"},
       "NOTIZ/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A/A: DOS cannot reach it: "
       "A:\\NOTIZ\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A has 66 characters, "
       "more than the 64 of a DOS path"},
      {"files one character too far", {longest + "/A", longest + "/B.TXT", longest + "/C.TXT"},
       "/ABCDEFG/A: DOS cannot reach it: A:\\NOTIZ\\ABCDEFG\\ABCDEFG\\ABCDEFG\\ABCDEFG\\ABCDEFG\\ABCDEFG\\ABCDEFG\\A has "
       "66 characters, more than the 64 of a DOS path (and 2 more names in its folder)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    ScratchDirectory copy;
    std::string broken = copy / "medium";
    fs::copy(medium, broken, fs::copy_options::recursive);
    for (const std::string& file : c.files) {
      fs::create_directories(fs::path(broken + "/" + file).parent_path());
      WriteFile(broken + "/" + file, "x");
    }
    auto found = Medium({"check", broken});
    EXPECT_EQ(found.exit_code, 1) << found.output;
    EXPECT_NE(found.output.find(c.finding), std::string::npos) << found.output;
    EXPECT_NE(found.output.find(": 1 finding; the installer would fail at the user"), std::string::npos) << found.output;
    EXPECT_EQ(Medium({"image", broken, copy / "DISK.IMG"}).exit_code, 1);
    EXPECT_FALSE(fs::exists(copy / "DISK.IMG")) << "no image of it";
  }
}

// The sample collection as the build assembles it: complete, and small enough for a diskette.
class NewMedium : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  std::string folder = scratch / "neu";

  kit_test::ProcessResult Medium(std::vector<std::string> args) {
    args.insert(args.begin(), MEDIUM_PROGRAM);
    return RunProcess(args, scratch.path());
  }
  // Builds the catalogue as it was made and checks the medium: the example slot's archive is
  // the one thing missing.
  void ExpectOnlyTheExampleMissing(const std::string& catalogue, const std::string& record) {
    auto built = RunProcess({CATALOG_PROGRAM, "build", folder + "/" + catalogue, folder + "/" + record});
    ASSERT_EQ(built.exit_code, 0) << built.output;
    auto checked = Medium({"check", folder});
    EXPECT_EQ(checked.exit_code, 1);
    EXPECT_EQ(checked.output, record + ": the program \"Programm: was es tut\" comes as the archive \"PROGRAMM.EXE\", "
                              "which is not on the medium\n" + folder + ": 1 finding; the installer would fail at the user "
                              "(a medium for " + (record == "INSTALL.DAT" ? "DOS" : "the host") + ")\n");
  }
};

TEST_F(NewMedium, ADosMediumTakesTheBuiltDosProgramsAndATemplateOfEachText) {
  if (!fs::exists(DOS_PROGRAMS "/INSTALL.EXE")) GTEST_SKIP() << "the DOS programs are not built";
  auto made = Medium({"new", folder, "--title", "Spiele für Köln"});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  EXPECT_EQ(made.output.substr(0, made.output.find('\n')),
            folder + ": a new medium for DOS: INSTALL.EXE SMENUE.EXE CATALOG.INI INFO.TXT");
  EXPECT_EQ(ReadFile(folder + "/INSTALL.EXE"), ReadFile(DOS_PROGRAMS "/INSTALL.EXE"));
  EXPECT_EQ(ReadFile(folder + "/SMENUE.EXE"), ReadFile(DOS_PROGRAMS "/START.EXE"));
  EXPECT_NE(ReadFile(folder + "/CATALOG.INI").find("Title = \"Spiele für Köln\"\n"), std::string::npos);
  const std::string overview = ReadFile(folder + "/INFO.TXT");
  EXPECT_EQ(overview.rfind("Spiele f\x81r K\x94ln\r\n===============\r\n", 0), 0u) << "code page 437, CR LF";
  ExpectOnlyTheExampleMissing("CATALOG.INI", "INSTALL.DAT");

  // With the example's archive packed, the medium is whole and goes on a diskette.
  fs::create_directory(scratch / "programm");
  WriteFile(scratch / "programm/PROGRAMM.BAT", kGreeting);
  auto packed = RunProcess({PACK_PROGRAM, scratch / "programm", folder + "/PROGRAMM.EXE"});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  auto imaged = Medium({"image", folder, scratch / "neu.img"});
  EXPECT_EQ(imaged.exit_code, 0) << imaged.output;
  EXPECT_NE(imaged.output.find("nothing missing"), std::string::npos) << imaged.output;
  EXPECT_NE(imaged.output.find("labelled SPIELE FUER"), std::string::npos) << imaged.output;
}

TEST_F(NewMedium, AHostMediumTakesTheStartMenuProgram) {
  if (!fs::exists(SAMPLE_MEDIUM "/smenue.exe")) GTEST_SKIP() << "the start-menu program is not built";
  auto made = Medium({"new", "--target=host", folder});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  EXPECT_EQ(made.output.substr(0, made.output.find('\n')), folder + ": a new medium for the host: smenue.exe catalog.ini info.txt");
  EXPECT_EQ(ReadFile(folder + "/smenue.exe"), ReadFile(SAMPLE_MEDIUM "/smenue.exe")) << "the build's stripped copy";
  EXPECT_TRUE(fs::status(folder + "/smenue.exe").permissions() != fs::perms::none &&
              (fs::status(folder + "/smenue.exe").permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_NE(ReadFile(folder + "/catalog.ini").find("Title = \"Neue Sammlung\"\n"), std::string::npos);
  ExpectOnlyTheExampleMissing("catalog.ini", "install.dat");
}

TEST_F(NewMedium, RefusesAFolderInUseAndATitleTheCatalogueCannotHold) {
  fs::create_directories(scratch / "voll");
  WriteFile(scratch / "voll/ALT.TXT", "bleibt");
  WriteFile(scratch / "datei", "bleibt");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {{"new", scratch / "voll", "--target", "host"}, 1, "voll is not empty; a new medium starts in an empty or new folder"},
      {{"new", scratch / "datei"}, 1, "datei is there and is not a folder"},
      {{"new", scratch / "fehlt/neu", "--target", "host"}, 1, "cannot make the folder"},
      {{"new", folder, "--title", std::string(51, 'x')}, 2, "the title: the text has 51 characters, at most 50 fit"},
      {{"new", folder, "--title", "5 €"}, 2, "the title: character 3 '€' (U+20AC) is not in code page 437"},
      {{"new", folder, "--title", "zwei\nZeilen"}, 2, "the title is one line of text"},
      {{"new", folder, "--target", "os2"}, 2, "the target is dos or host, not os2"},
      {{"new", folder, "--size", "720"}, 2, "--size is an option of image, not of new"},
      {{"check", folder, "--title", "X"}, 2, "--title is an option of new, not of check"},
      {{"new"}, 2, "missing operand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto made = Medium(c.args);
    EXPECT_EQ(made.exit_code, c.exit_code) << made.output;
    EXPECT_NE(made.output.find(c.message), std::string::npos) << made.output;
  }
  EXPECT_EQ(test_support::DirectoryNames(scratch.path()), (std::vector<std::string>{"datei", "voll"}));
  EXPECT_EQ(test_support::DirectoryNames(scratch / "voll"), (std::vector<std::string>{"ALT.TXT"}));
  EXPECT_EQ(ReadFile(scratch / "datei"), "bleibt");
}

// A medium that cannot be written whole (here a file size limit, as a full disk would) leaves
// the folder as it was: gone again when new made it, empty when it was.
TEST_F(NewMedium, AMediumNotWrittenWholeLeavesNothing) {
  if (!fs::exists(DOS_PROGRAMS "/INSTALL.EXE")) GTEST_SKIP() << "the DOS programs are not built";
  for (bool there_before : {false, true}) {
    SCOPED_TRACE(there_before ? "an empty folder" : "no folder");
    if (there_before) fs::create_directory(folder);
    auto made = RunProcess({"/bin/sh", "-c", "ulimit -f 20; exec \"$0\" new \"$1\"", MEDIUM_PROGRAM, folder});
    EXPECT_EQ(made.exit_code, 1) << made.output;
    EXPECT_NE(made.output.find("cannot copy"), std::string::npos) << made.output;
    EXPECT_EQ(fs::exists(folder), there_before);
    if (there_before) {
      EXPECT_TRUE(fs::is_empty(folder));
    }
  }
}

TEST(SampleMedium, PassesTheCheckAndFitsADiskette) {
  if (!fs::exists(SAMPLE_MEDIUM "/smenue.exe")) GTEST_SKIP() << "the start-menu program is not built";
  auto checked = RunProcess({MEDIUM_PROGRAM, "check", SAMPLE_MEDIUM});
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_NE(checked.output.find("a medium for the host, nothing missing"), std::string::npos) << checked.output;
  ScratchDirectory scratch;
  auto made = RunProcess({MEDIUM_PROGRAM, "image", SAMPLE_MEDIUM, scratch / "SAMPLE.IMG"});
  EXPECT_EQ(made.exit_code, 0) << made.output;
  EXPECT_NE(made.output.find("labelled SAMMELDISK-"), std::string::npos)
      << made.output;
}

}  // namespace
