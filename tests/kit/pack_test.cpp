// pack and its archives: a standard ZIP behind the unpacking program, unpacking into empty and
// full directories, the Overwrite question, executable bits, names that would leave the
// directory or that the target cannot hold, damaged archives, and the temporary files of
// packing and unpacking.
#include <gtest/gtest.h>

#include <archive_entry.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/kit/child_process.h"
#include "tests/kit/loop_device.h"
#include "tests/kit/sample_text.h"
#include "tests/kit/zip_fixture.h"
#include "tests/support/directory_names.h"
#include "tools/pack/inflate.h"
#include "tools/pack/member_names.h"

namespace {

namespace fs = std::filesystem;
using kit_test::ReadFile;
using kit_test::RunProcess;
using kit_test::ScratchDirectory;
using kit_test::WriteFile;
using kit_test::GetLittle;
using kit_test::PutLittle;
using kit_test::ZipLayout;
using test_support::DirectoryNames;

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

  kit_test::ProcessResult Pack() { return RunProcess({PACK_PROGRAM, "--target", "host", folder, archive}); }
  kit_test::ProcessResult Unpack(const std::string& answers = "") { return RunProcess({archive}, target, answers); }

  std::string HostStub() { return ReadFile(HOST_UNPACK_STUB); }

  // Runs the archive in target with an output file size limit, or with its standard output a
  // pipe nobody reads; standard error is returned.
  kit_test::ProcessResult UnpackLimited(rlim_t file_bytes, bool output_unread) {
    int output[2], errors[2];
    kit_test::ProcessResult result;
    if (pipe(output) != 0 || pipe(errors) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
      rlimit limit{file_bytes, file_bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0), dup2(output[1], 1), dup2(errors[1], 2);
      close(output[0]), close(errors[0]);
      if (chdir(target.c_str()) != 0) _exit(126);
      execl(archive.c_str(), archive.c_str(), nullptr);
      _exit(127);
    }
    close(output[1]), close(errors[1]);
    if (output_unread) close(output[0]);
    char buffer[4096];
    ssize_t got;
    while ((got = read(errors[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(got));
    if (!output_unread) close(output[0]);
    close(errors[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }
};

TEST_F(PackTest, WritesAZipArchiveThatUnpacksIntoAnEmptyDirectoryWithTheExecutableBits) {
  auto packed = Pack();
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  EXPECT_TRUE(Mode(archive) & S_IXUSR) << "the archive itself runs";
  auto tested = RunProcess({"/usr/bin/unzip", "-t", archive});
  EXPECT_EQ(tested.exit_code, 0) << "an ordinary ZIP tool reads it without a warning\n" << tested.output;
  EXPECT_NE(tested.output.find("DATEN/Grüße.txt"), std::string::npos) << tested.output;
  auto verbose = RunProcess({"/usr/bin/unzip", "-v", archive});
  EXPECT_NE(verbose.output.find("Defl:N"), std::string::npos) << "deflated\n" << verbose.output;
  auto listed = RunProcess({PACK_PROGRAM, "--list", archive});
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_EQ(listed.output,
            "         0  DATEN/\n         4  DATEN/Grüße.txt\n         0  DATEN/LEER/\n         0  DATEN/leer.txt\n"
            "        21  SPIEL.BAT\n");
  auto self_test = RunProcess({PACK_PROGRAM, "--test", archive});
  EXPECT_EQ(self_test.exit_code, 0);
  EXPECT_NE(self_test.output.find("5 members, 25 bytes, all intact (unpacks on the host)"), std::string::npos)
      << self_test.output;

  auto unpacked = Unpack();
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.output;
  EXPECT_EQ(unpacked.output.find("Overwrite"), std::string::npos) << "nothing to ask about";
  EXPECT_EQ(ReadFile(target + "/SPIEL.BAT"), "#!/bin/sh\necho spiel\n");
  EXPECT_TRUE(Mode(target + "/SPIEL.BAT") & S_IXUSR);
  EXPECT_EQ(ReadFile(target + "/DATEN/Grüße.txt"), "neu\n");
  EXPECT_FALSE(Mode(target + "/DATEN/Grüße.txt") & S_IXUSR);
  EXPECT_TRUE(fs::is_regular_file(target + "/DATEN/leer.txt"));
  EXPECT_TRUE(fs::is_directory(target + "/DATEN/LEER")) << "empty directories come along";
  EXPECT_EQ(DirectoryNames(target + "/DATEN"), (std::vector<std::string>{"Grüße.txt", "LEER", "leer.txt"}));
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
  EXPECT_EQ(DirectoryNames(target), (std::vector<std::string>{"daten", "spiel.bat"})) << "no temporary file stays";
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
      {"..\\..\\evil.bat", [](const std::string& path) { WriteFile(path, "x"); }, "it holds a backslash"},
      {"CON.TXT", [](const std::string& path) { WriteFile(path, "x"); }, "the name of a DOS device"},
      {"A:X.BAT", [](const std::string& path) { WriteFile(path, "x"); }, "it names a drive"},
      {"TAB\tX", [](const std::string& path) { WriteFile(path, "x"); }, "control character"},
  };
  WriteFile(archive, "the old archive");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder + "/DATEN/" + c.name;
    c.make(path);
    auto packed = Pack();
    EXPECT_EQ(packed.exit_code, 1);
    EXPECT_NE(packed.output.find(c.message), std::string::npos) << packed.output;
    EXPECT_EQ(ReadFile(archive), "the old archive");
    fs::remove(path);
  }
  EXPECT_EQ(DirectoryNames(scratch.path()), (std::vector<std::string>{"SPIEL.EXE", "folder", "target"}));
}

TEST_F(PackTest, TheTargetAndTheCommandLineAreChecked) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {{folder, archive}, 1, "DOS cannot hold a character"},  // DOS is the default target
      {{"--target", "os2", folder, archive}, 2, "dos or host"},
      {{folder, archive, "--target=os2"}, 2, "dos or host"},
      {{"--target", "host", folder}, 2, "missing operand\nTry 'sammeldisk-pack --help'"},
      {{"--list"}, 2, "missing operands"},
      {{"--list", archive, "--test"}, 2, "--list and --test cannot be given together"},
      {{"--test", "--target", "dos", archive}, 2, "--target is for packing"},
      {{folder, archive, "EXTRA"}, 2, "extra operand 'EXTRA'"},
      {{folder, archive, "--target"}, 2, "option '--target' requires an argument"},
      {{"--target", "host", folder + "/DATEN/LEER", archive}, 1, "is empty: there is nothing to pack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> argv{PACK_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto packed = RunProcess(argv);
    EXPECT_EQ(packed.exit_code, c.exit_code) << packed.output;
    EXPECT_NE(packed.output.find(c.message), std::string::npos) << packed.output;
  }
  EXPECT_FALSE(fs::exists(archive));
  // Without the DOS toolchain there is no DOS unpacking program to pack with.
  WriteFile(folder + "/DATEN/LEER/A.TXT", "a");
  auto dos = RunProcess({PACK_PROGRAM, folder + "/DATEN/LEER", archive});
  EXPECT_EQ(dos.exit_code, HAVE_DOS_UNPACKER ? 0 : 1) << dos.output;
  if (!HAVE_DOS_UNPACKER) {
    EXPECT_NE(dos.output.find("no DOS unpacking program"), std::string::npos) << dos.output;
  }
  ASSERT_EQ(Pack().exit_code, 0);
  EXPECT_EQ(RunProcess({archive, "/tmp"}, target).exit_code, 2) << "the archive takes no arguments";
}

// Each damage is refused with a message before the damaged file is put in place; no partial
// or temporary file stays.
TEST_F(PackTest, ADamagedArchiveEndsWithAMessageAndNoPartialFile) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string text = kit_test::NumberedLines(9000);
  WriteFile(folder + "/A.TXT", "erste Datei\n");
  WriteFile(folder + "/B.TXT", text);
  ASSERT_EQ(Pack().exit_code, 0);
  const std::string good = ReadFile(archive);
  uint32_t crc =
      inflate::UpdateCrc32(0, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  const std::string crc_bytes{static_cast<char>(crc), static_cast<char>(crc >> 8), static_cast<char>(crc >> 16),
                              static_cast<char>(crc >> 24)};
  struct Case {
    const char* what;
    std::string (*damage)(std::string bytes, const std::string& crc);
    bool first_file_unpacked;
  };
  const Case cases[] = {
      {"the checksum does not match",
       [](std::string bytes, const std::string& crc) {
         for (size_t at = bytes.find(crc); at != std::string::npos; at = bytes.find(crc, at + 1)) bytes[at] ^= 0x55;
         return bytes;
       },
       true},
      {"the compressed data garbled",
       [](std::string bytes, const std::string&) {
         size_t data = bytes.find("B.TXT") + 5 + 20;  // inside B.TXT's deflate stream
         for (size_t i = 0; i < 40; ++i) bytes[data + i] = static_cast<char>(0xA5 + i * 13);
         return bytes;
       },
       true},
      {"cut short", [](std::string bytes, const std::string&) { return bytes.substr(0, bytes.size() - 30); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    fs::create_directories(target);
    WriteFile(archive, c.damage(good, crc_bytes));
    chmod(archive.c_str(), 0755);
    auto tested = RunProcess({PACK_PROGRAM, "--test", archive});
    EXPECT_EQ(tested.exit_code, 1) << tested.output;
    EXPECT_NE(tested.output.find("damaged"), std::string::npos) << tested.output;
    auto unpacked = Unpack();
    EXPECT_EQ(unpacked.exit_code, 1) << unpacked.output;
    EXPECT_NE(unpacked.output.find("damaged"), std::string::npos) << unpacked.output;
    EXPECT_EQ(DirectoryNames(target), c.first_file_unpacked ? std::vector<std::string>{"A.TXT"} : std::vector<std::string>{});
  }
}

// An archive made by another tool: the unpacking program of a real archive with a ZIP archive
// that pack would never write.
TEST_F(PackTest, RefusesACraftedArchiveWithUnsafeMembersBeforeWritingAnything) {
  std::string stub = HostStub();
  const kit_test::ZipMember good{"good.txt", AE_IFREG, "ok"};
  const kit_test::ZipMember cases[] = {
      {"../evil.txt", AE_IFREG, "evil"},
      {"/tmp/sammeldisk-kit-evil.txt", AE_IFREG, "evil"},
      {"ok/../../evil.txt", AE_IFREG, "evil"},
      {"..\\evil.txt", AE_IFREG, "evil"},
      {"C:evil.txt", AE_IFREG, "evil"},
      {"NUL", AE_IFREG, "evil"},
      {"link", AE_IFLNK, "/etc/passwd"},
  };
  for (const kit_test::ZipMember& evil : cases) {
    SCOPED_TRACE(evil.name);
    WriteFile(archive, kit_test::MakeArchive(stub, {good, evil}));
    chmod(archive.c_str(), 0755);
    auto unpacked = Unpack();
    EXPECT_EQ(unpacked.exit_code, 1);
    EXPECT_NE(unpacked.output.find("refusing the member"), std::string::npos) << unpacked.output;
    EXPECT_TRUE(fs::is_empty(target)) << "not even the safe member is written";
    EXPECT_FALSE(fs::exists(scratch / "evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/sammeldisk-kit-evil.txt"));
    EXPECT_EQ(RunProcess({PACK_PROGRAM, "--test", archive}).exit_code, 1);
  }
}

// libarchive sets no message for some failures (here encryption flags in a local header that
// the directory does not have): a reason of its own, never a crash.
TEST_F(PackTest, AFailureLibarchiveGivesNoReasonForEndsWithAMessage) {
  std::string bytes = kit_test::MakeArchive(HostStub(), {{"A.TXT", AE_IFREG, "eins\n"}});
  PutLittle(bytes, ZipLayout::Local(bytes, ZipLayout(bytes).entries[0]) + 6, 0x2049, 2);
  WriteFile(archive, bytes);
  chmod(archive.c_str(), 0755);
  for (const std::vector<std::string>& argv : {std::vector<std::string>{PACK_PROGRAM, "--list", archive},
                                               {PACK_PROGRAM, "--test", archive}, {archive}}) {
    SCOPED_TRACE(argv.size() > 1 ? argv[1] : "unpacking");
    auto run = RunProcess(argv, target);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("libarchive gives no reason"), std::string::npos) << run.output;
  }
  EXPECT_TRUE(fs::is_empty(target));
}

// Archives that pass one reader and not another: every check gives the verdict of the program
// that unpacks the archive, and the host's unpacking program writes nothing.
TEST_F(PackTest, EveryReaderRefusesAnArchiveWhoseHeadersDisagree) {
  fs::remove_all(folder);
  fs::create_directories(folder + "/DATEN");
  WriteFile(folder + "/DATEN/EINS.TXT", "eins\r\n");
  WriteFile(folder + "/OK2.TXT", kit_test::NumberedLines(3000));
  for (const char* system : {"dos", "host"}) {
    if (std::string(system) == "dos" && !HAVE_DOS_UNPACKER) continue;
    ASSERT_EQ(RunProcess({PACK_PROGRAM, "--target", system, folder, archive}).exit_code, 0);
    const std::string good = ReadFile(archive);
    for (const kit_test::ArchiveDamage& damage : kit_test::kArchiveDamages) {
      SCOPED_TRACE(std::string(system) + ": " + damage.what);
      std::string bytes = good;
      damage.apply(bytes);
      WriteFile(archive, bytes);
      auto tested = RunProcess({PACK_PROGRAM, "--test", archive});
      EXPECT_EQ(tested.exit_code, 1) << tested.output;
      EXPECT_NE(tested.output.find(archive + ": "), std::string::npos) << tested.output;
      if (std::string(system) == "host") {
        auto unpacked = Unpack();
        EXPECT_EQ(unpacked.exit_code, 1) << unpacked.output;
        EXPECT_TRUE(fs::is_empty(target));
      }
    }
  }
}

// The DOS program builds each path in 128 bytes: a deeper name, though every level is 8.3,
// fails there and so fails the test.
TEST_F(PackTest, ADosArchiveWithANameTooLongForDosFailsTheTest) {
  if (!HAVE_DOS_UNPACKER) GTEST_SKIP() << "pack was built without the DOS unpacking program";
  fs::remove_all(folder);
  std::string deep = folder;
  for (int level = 0; level < 15; ++level) deep += "/EBENE" + std::to_string(10 + level);
  fs::create_directories(deep);
  WriteFile(deep + "/TIEF.TXT", "tief\r\n");
  ASSERT_EQ(RunProcess({PACK_PROGRAM, "--target", "dos", folder, archive}).exit_code, 0);
  auto tested = RunProcess({PACK_PROGRAM, "--test", archive});
  EXPECT_EQ(tested.exit_code, 1) << tested.output;
  EXPECT_NE(tested.output.find("a name in the archive is too long for DOS"), std::string::npos) << tested.output;
}

// A member that inflates far beyond the size it announces is stopped at that size, before the
// disk (here a file size limit of 1 MB) fills.
TEST_F(PackTest, AMemberLongerThanItAnnouncesIsStoppedAtItsSize) {
  std::string bytes = kit_test::MakeArchive(HostStub(), {{"BOMBE.DAT", AE_IFREG, std::string(4 << 20, '\0')}});
  size_t entry = ZipLayout(bytes).entries[0];
  PutLittle(bytes, entry + 24, 1000, 4);
  PutLittle(bytes, ZipLayout::Local(bytes, entry) + 22, 1000, 4);
  WriteFile(archive, bytes);
  chmod(archive.c_str(), 0755);
  auto unpacked = UnpackLimited(1 << 20, false);
  EXPECT_EQ(unpacked.exit_code, 1) << unpacked.output;
  EXPECT_NE(unpacked.output.find("BOMBE.DAT: the archive is damaged: more data than the archive announces"),
            std::string::npos)
      << unpacked.output;
  EXPECT_TRUE(fs::is_empty(target));
  auto tested = RunProcess({PACK_PROGRAM, "--test", archive});
  EXPECT_EQ(tested.exit_code, 1) << tested.output;
}

// A file size limit and a reader that went away are write errors: a message, exit 1, and no
// file, finished or temporary.
TEST_F(PackTest, AFileSizeLimitOrAClosedOutputIsAWriteError) {
  WriteFile(folder + "/GROSS.DAT", kit_test::NumberedLines(4 << 20));
  ASSERT_EQ(Pack().exit_code, 0);
  auto limited = UnpackLimited(1 << 20, false);
  EXPECT_EQ(limited.exit_code, 1) << limited.output;
  EXPECT_NE(limited.output.find("cannot write GROSS.DAT: File too large"), std::string::npos) << limited.output;
  EXPECT_FALSE(fs::exists(target + "/GROSS.DAT"));

  fs::remove_all(target);
  fs::create_directories(target);
  auto unread = UnpackLimited(RLIM_INFINITY, true);
  EXPECT_EQ(unread.exit_code, 1) << unread.output;
  EXPECT_NE(unread.output.find("the standard output cannot be written"), std::string::npos) << unread.output;
  std::vector<std::string> left = test_support::TreeNames(target);
  for (const std::string& name : left) EXPECT_EQ(name.find(".unpack-"), std::string::npos) << name;
  EXPECT_EQ(left, (std::vector<std::string>{"DATEN"})) << "nothing unpacked that could not be announced";
}

TEST(MemberNames, OnlyNamesThatStayInsideAndThatTheTargetCanHoldAreSafe) {
  struct Case {
    const char* name;
    bool host;
    bool dos;
  };
  const Case cases[] = {
      {"SPIEL.EXE", true, true},     {"DATEN/LEVEL1.DAT", true, true}, {"a/b/c", true, true},
      {"README", true, true},        {"$RUN_1.{~}", true, true},       {"..data", true, false},
      {"LANGERNAME.TXT", true, false}, {"NAME.TEXT", true, false},     {"A.B.C", true, false},
      {"NAME.", true, false},        {".PROFILE", true, false},        {"Grüße.txt", true, false},
      {"mit leer.txt", true, false}, {"a+b.txt", true, false},
      {"", false, false},            {"/etc/passwd", false, false},    {"../x", false, false},
      {"a/../../x", false, false},   {"a/..", false, false},           {"./x", false, false},
      {"a//b", false, false},        {"a/", false, false},             {"..\\x", false, false},
      {"a\nb", false, false},        {"a\x7f", false, false},          {"C:X.EXE", false, false},
      {"con", false, false},         {"PRN.TXT", false, false},        {"DATEN/LPT1", false, false},
      {"COM9.DAT", false, false},    {"CLOCK$", false, false},         {"COM10", true, true},
      {"CONFIG.SYS", true, true},    {"LPT", true, true},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(member_names::WhyUnsafe(name.data(), name.size(), member_names::Rules::kHost) == nullptr, c.host) << name;
    EXPECT_EQ(member_names::WhyUnsafe(name.data(), name.size(), member_names::Rules::kDos) == nullptr, c.dos) << name;
  }
}

// The name the old pack wrote through, planted as a link before pack starts: the link's end
// stays untouched and the archive is written.
TEST_F(PackTest, PackWritesThroughAnUnforeseeableFileAndNeverThroughAPlantedLink) {
  WriteFile(scratch / "victim.txt", "unberührt");
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t pid = fork();
  if (pid == 0) {
    char byte;
    close(go[1]);
    if (read(go[0], &byte, 1) != 1) _exit(126);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1), dup2(null, 2);
    execl(PACK_PROGRAM, PACK_PROGRAM, "--target", "host", folder.c_str(), archive.c_str(), nullptr);
    _exit(127);
  }
  close(go[0]);
  std::string planted = archive + ".partial-" + std::to_string(pid);
  fs::create_symlink(scratch / "victim.txt", planted);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(scratch / "victim.txt"), "unberührt");
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_FALSE(fs::is_symlink(archive));
  EXPECT_EQ(RunProcess({PACK_PROGRAM, "--test", archive}).exit_code, 0);
  EXPECT_EQ(DirectoryNames(scratch.path()),
            (std::vector<std::string>{"SPIEL.EXE", fs::path(planted).filename().string(), "folder", "target", "victim.txt"}))
      << "no temporary file stays";
}

// A target that is neither a file nor a block device keeps what it is and gets nothing.
TEST_F(PackTest, AnArchiveGoesOnlyIntoAFileOrABlockDevice) {
  fs::create_directory(scratch / "folder-target");
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/full", scratch / "link-to-full");
  struct Case {
    std::string target;
    const char* what;
    fs::file_type type;
  };
  std::vector<Case> cases = {
      {scratch / "folder-target", "a directory", fs::file_type::directory},
      {scratch / "fifo", "a FIFO", fs::file_type::fifo},
      {scratch / "link-to-full", "a character device", fs::file_type::symlink},
  };
  // The node of /dev/full, made here so that no test ever puts the machine's own at stake.
  if (geteuid() == 0 && mknod((scratch / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
    cases.push_back({scratch / "full", "a character device", fs::file_type::character});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto packed = RunProcess({PACK_PROGRAM, "--target", "host", folder, c.target});
    EXPECT_EQ(packed.exit_code, 1) << packed.output;
    EXPECT_NE(packed.output.find("refusing " + c.target + ": it is " + c.what), std::string::npos) << packed.output;
    EXPECT_EQ(fs::symlink_status(c.target).type(), c.type);
  }
  EXPECT_TRUE(fs::is_empty(scratch / "folder-target"));
  std::vector<std::string> names = DirectoryNames(scratch.path());
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0)
      << "no temporary file stays";
}

// A block device keeps its node and gets the archive from its start.
TEST_F(PackTest, AnArchiveOnABlockDeviceIsWrittenIntoIt) {
  ASSERT_EQ(Pack().exit_code, 0);
  const std::string packed_as_file = ReadFile(archive);
  const std::string beyond((packed_as_file.size() / 512 + 2) * 512 - packed_as_file.size(), '\xAA');
  WriteFile(scratch / "disk", std::string(packed_as_file.size(), '\0') + beyond);
  kit_test::LoopDevice device(scratch / "disk");
  if (device.path().empty()) GTEST_SKIP() << device.why();
  auto packed = RunProcess({PACK_PROGRAM, "--target", "host", folder, device.path()});
  EXPECT_EQ(packed.exit_code, 0) << packed.output;
  EXPECT_EQ(fs::status(device.path()).type(), fs::file_type::block);
  EXPECT_TRUE(ReadFile(scratch / "disk") == packed_as_file + beyond) << "the archive from the start, the rest kept";
}

// Stopped while it asks about a file, the unpacker has the new file ready beside the old one:
// it removes it, then ends by the signal.
TEST_F(PackTest, AnUnpackerStoppedByASignalLeavesOnlyTheOldFile) {
  ASSERT_EQ(Pack().exit_code, 0);
  for (int signal_number :
       {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU}) {
    SCOPED_TRACE(strsignal(signal_number));
    fs::remove_all(target);
    fs::create_directories(target);
    WriteFile(target + "/SPIEL.BAT", "alt");
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(input[0], 0), dup2(output[1], 1), dup2(output[1], 2);
      close(input[1]), close(output[0]);
      if (chdir(target.c_str()) != 0) _exit(126);
      execl(archive.c_str(), archive.c_str(), nullptr);
      _exit(127);
    }
    close(input[0]), close(output[1]);
    std::string seen;
    while (seen.find("Overwrite[Y/N]") == std::string::npos) {
      pollfd ready{output[0], POLLIN, 0};
      ASSERT_GT(poll(&ready, 1, 20000), 0) << seen;
      char buffer[256];
      ssize_t got = read(output[0], buffer, sizeof buffer);
      ASSERT_GT(got, 0) << seen;
      seen.append(buffer, static_cast<size_t>(got));
    }
    size_t temporaries = 0;
    for (const std::string& name : DirectoryNames(target)) temporaries += name.rfind(".unpack-", 0) == 0;
    EXPECT_EQ(temporaries, 1u) << "the new file waits beside the old one";
    kill(pid, signal_number);
    int status = 0;
    waitpid(pid, &status, 0);
    close(input[1]), close(output[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    EXPECT_EQ(DirectoryNames(target), (std::vector<std::string>{"DATEN", "SPIEL.BAT"}));
    EXPECT_EQ(ReadFile(target + "/SPIEL.BAT"), "alt");
  }
}

}  // namespace
