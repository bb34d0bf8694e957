// DOS self-extracting archives of other tools, unpacked by the host as the archive's own program
// would unpack them on DOS. Each unpacking runs in a child process, as the installer runs it.
#include "platform/posix/foreign_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/dos_archive/dos_archive_fixture.h"
#include "tests/kit/child_process.h"
#include "tests/support/directory_names.h"

namespace {

namespace fs = std::filesystem;
using dos_archive_test::Entry;
using dos_archive_test::Lha;
using dos_archive_test::MzProgram;
using dos_archive_test::PutLittle;
using dos_archive_test::Zip;
using dos_archive_test::ZipOffsets;
using kit_test::ReadFile;
using kit_test::ScratchDirectory;
using kit_test::WriteFile;
using test_support::TreeNames;

struct Outcome {
  int exit_code = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string output;  // standard output and standard error together
};

// Unpacks archive in directory in a child process, input on its standard input; while the
// child runs, watch sees the output so far and may act on the child (true: it is done).
Outcome RunUnpack(const std::string& archive, const std::string& directory, const std::string& input = "",
                  const std::function<void()>& in_child = {},
                  const std::function<bool(const std::string&, pid_t)>& watch = {}) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    if (chdir(directory.c_str()) != 0) _exit(99);
    if (in_child) in_child();
    int fd = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    _exit(posix::UnpackDosArchive(fd));
  }
  close(in[0]), close(out[1]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) ADD_FAILURE() << "no input";
  if (!watch) close(in[1]);
  Outcome outcome;
  char buffer[4096];
  bool watching = static_cast<bool>(watch);
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    outcome.output.append(buffer, static_cast<size_t>(got));
    if (watching && watch(outcome.output, pid)) watching = false;
  }
  if (watch) close(in[1]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

bool Unpackable(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool yes = posix::IsUnpackableDosArchive(fd);
  close(fd);
  return yes;
}

const std::string kLevel = [] {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "Zeile " + std::to_string(i) + " des Levels\r\n";
  return text;
}();

// What every layout holds: a file at the top, one below a folder named with '\', an empty
// folder and a name with a code page 437 letter (9Ah is Ü).
std::vector<Entry> SampleEntries(bool compressed) {
  return {{"LIESMICH.TXT", "Hallo\r\n", false, compressed},
          {"DATEN", "", true},
          {"DATEN\\LEVEL1.DAT", kLevel, false, compressed},
          {"LEER", "", true},
          {"\x9A" "BER.TXT", "\x9A" "ber\r\n", false, compressed}};
}
const std::vector<std::string> kSampleTree = {"DATEN", "DATEN/LEVEL1.DAT", "LEER", "LIESMICH.TXT", "ÜBER.TXT"};

struct Layout {
  const char* name;
  std::function<std::string()> make;
  bool unix_time = false;  // LHA level 2 gives its members' dates in Unix time, the others in DOS time
};

// The load image ends inside its last page (600 bytes), on a page's end (1024), or is followed
// by data of the program's own before the archive.
const Layout kLayouts[] = {
    {"ZipAppendedStored", [] { return Zip(MzProgram(600), SampleEntries(false), ZipOffsets::kFromZipStart); }},
    {"ZipAppendedDeflated", [] { return Zip(MzProgram(1024), SampleEntries(true), ZipOffsets::kFromZipStart); }},
    {"ZipAdjustedDeflated", [] { return Zip(MzProgram(600), SampleEntries(true), ZipOffsets::kFromFileStart); }},
    {"ZipAdjustedBehindOverlay",
     [] { return Zip(MzProgram(600) + std::string(300, '\x55'), SampleEntries(true), ZipOffsets::kFromFileStart); }},
    {"LhaLevel0", [] { return Lha(MzProgram(600), SampleEntries(false), 0); }},
    {"LhaLevel1", [] { return Lha(MzProgram(1024), SampleEntries(false), 1); }},
    {"LhaLevel2", [] { return Lha(MzProgram(600), SampleEntries(false), 2); }, true},
    {"LhaBehindOverlay", [] { return Lha(MzProgram(600) + std::string(777, '\x55'), SampleEntries(false), 1); }},
    {"ZmSignature",
     [] {
       std::string program = MzProgram(600);
       program[0] = 'Z', program[1] = 'M';
       return Zip(program, SampleEntries(true), ZipOffsets::kFromZipStart);
     }},
};

class LayoutTest : public ::testing::TestWithParam<Layout> {
 protected:
  ScratchDirectory scratch;
};

TEST_P(LayoutTest, UnpacksEveryMemberUnderItsHostName) {
  std::string archive = scratch / "SETUP.EXE";
  WriteFile(archive, GetParam().make());
  fs::create_directory(scratch / "ziel");
  ASSERT_TRUE(Unpackable(archive));
  Outcome outcome = RunUnpack(archive, scratch / "ziel");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(TreeNames(scratch / "ziel"), kSampleTree);
  EXPECT_EQ(ReadFile(scratch / "ziel/LIESMICH.TXT"), "Hallo\r\n");
  EXPECT_TRUE(ReadFile(scratch / "ziel/DATEN/LEVEL1.DAT") == kLevel);
  EXPECT_EQ(ReadFile(scratch / "ziel/ÜBER.TXT"), "\x9A" "ber\r\n") << "the contents stay as they are";
  EXPECT_NE(outcome.output.find("  unpacking ÜBER.TXT\n"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("  unpacking DATEN/LEVEL1.DAT\n"), std::string::npos) << outcome.output;
  struct stat info {};
  ASSERT_EQ(stat((scratch / "ziel/DATEN/LEVEL1.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, GetParam().unix_time ? dos_archive_test::kUnixTime : dos_archive_test::DosTime())
      << "the date the archive gives";
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// lh5, as DOS archivers compress, from Debian's LHA tool, at each header level.
TEST(LhaCompressedTest, UnpacksWhatTheLhaToolCompressed) {
  if (access("/usr/bin/lha", X_OK) != 0) GTEST_SKIP() << "no lha (Debian: jlha-utils)";
  for (char level : {'0', '1', '2'}) {
    SCOPED_TRACE(level);
    ScratchDirectory scratch;
    fs::create_directories(scratch / "quelle/DATEN");
    WriteFile(scratch / "quelle/LIESMICH.TXT", "Hallo\r\n");
    WriteFile(scratch / "quelle/DATEN/LEVEL1.DAT", kLevel);
    auto packed = kit_test::RunProcess({"/usr/bin/lha", std::string("a") + level + "o5q", scratch / "SPIEL.LZH",
                                        "LIESMICH.TXT", "DATEN/LEVEL1.DAT"},
                                       scratch / "quelle", "", std::chrono::seconds(60));
    ASSERT_EQ(packed.exit_code, 0) << packed.output;
    std::string lzh = ReadFile(scratch / "SPIEL.LZH");
    ASSERT_NE(lzh.find("-lh5-"), std::string::npos);
    ASSERT_EQ(lzh[20], level - '0') << "the header level asked for";
    WriteFile(scratch / "SPIEL.EXE", MzProgram(600) + lzh);
    fs::create_directory(scratch / "ziel");
    Outcome outcome = RunUnpack(scratch / "SPIEL.EXE", scratch / "ziel");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_EQ(TreeNames(scratch / "ziel"), (std::vector<std::string>{"DATEN", "DATEN/LEVEL1.DAT", "LIESMICH.TXT"}));
    EXPECT_TRUE(ReadFile(scratch / "ziel/DATEN/LEVEL1.DAT") == kLevel);
  }
}

// Whether the host takes a program for an archive it unpacks: a DOS program without one, or
// with an archive it cannot read, is left to DOS.
struct Recognition {
  const char* name;
  std::function<std::string()> make;
  bool unpackable;
};

const Recognition kRecognitions[] = {
    {"DosProgramAlone", [] { return MzProgram(2000); }, false},
    {"ZipInsideTheLoadImage",
     [] {
       std::string archive = Zip(MzProgram(600), SampleEntries(true), ZipOffsets::kFromZipStart);
       PutLittle(archive, 2, static_cast<uint32_t>(archive.size() % 512), 2);
       PutLittle(archive, 4, static_cast<uint32_t>((archive.size() + 511) / 512), 2);
       return archive;
     },
     false},
    {"ZipBehindAHostScript",
     [] { return Zip("#!/bin/sh\necho hallo\nexit 0\n", SampleEntries(true), ZipOffsets::kFromZipStart); }, false},
    {"LhaOfAMethodLibarchiveCannotRead",
     [] {
       std::string archive = Lha(MzProgram(600), {{"A.TXT", "a"}}, 2);
       archive.replace(600 + 2, 5, "-lh1-");
       return archive;
     },
     false},
    {"LhaWithAWrongHeaderChecksum",
     [] {
       std::string archive = Lha(MzProgram(600), {{"A.TXT", "a"}}, 0);
       archive[600 + 1] = static_cast<char>(archive[600 + 1] ^ 1);
       return archive;
     },
     false},
    {"LhaTooFarBehindTheImage", [] { return Lha(MzProgram(600) + std::string(70000, '\0'), {{"A.TXT", "a"}}, 1); },
     false},
    {"LhaOfOneEmptyMemberWithoutItsEndMark",
     [] {
       std::string archive = Lha(MzProgram(600), {{"A", ""}}, 0);
       archive.pop_back();
       return archive;
     },
     true},
    {"ZipWithAComment",
     [] {
       std::string archive = Zip(MzProgram(600), SampleEntries(true), ZipOffsets::kFromZipStart);
       PutLittle(archive, archive.size() - 2, 5, 2);
       return archive + "Hallo";
     },
     true},
};

class RecognitionTest : public ::testing::TestWithParam<Recognition> {};

TEST_P(RecognitionTest, TellsAnArchiveTheHostUnpacks) {
  ScratchDirectory scratch;
  WriteFile(scratch / "PROG.EXE", GetParam().make());
  int fd = open((scratch / "PROG.EXE").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(lseek(fd, 7, SEEK_SET), 7);
  EXPECT_EQ(posix::IsUnpackableDosArchive(fd), GetParam().unpackable);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 7) << "the offset stays";
  close(fd);
  if (!GetParam().unpackable) {
    fs::create_directory(scratch / "ziel");
    Outcome outcome = RunUnpack(scratch / "PROG.EXE", scratch / "ziel");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(fs::is_empty(scratch / "ziel"));
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, RecognitionTest, ::testing::ValuesIn(kRecognitions),
                         [](const auto& info) { return std::string(info.param.name); });

// Archives the host refuses, each with a good member in front of the bad one: nothing at all
// is written, and the output says which member and why.
struct Refusal {
  const char* name;
  std::function<std::string()> make;
  const char* said;
};

std::string ZipWith(const Entry& bad) {
  return Zip(MzProgram(600), {{"GUT.TXT", "gut", false, true}, bad}, ZipOffsets::kFromFileStart);
}
std::string LhaWith(const std::string& bad_name) {
  return Lha(MzProgram(600), {{"GUT.TXT", "gut"}, {bad_name, "boese"}}, 0);
}
std::string Damage(std::string archive, size_t at, char mask = 0x5A) {
  archive.at(at) = static_cast<char>(archive.at(at) ^ mask);
  return archive;
}

const Refusal kRefusals[] = {
    {"ZipParentLevel", [] { return ZipWith({"..\\BOESE.TXT", "x"}); }, "refusing the member \"../BOESE.TXT\""},
    {"ZipDeepParentLevel", [] { return ZipWith({"DATEN\\..\\..\\BOESE.TXT", "x"}); }, "it leaves the directory"},
    {"ZipAbsolute", [] { return ZipWith({"\\BOESE.TXT", "x"}); }, "it is absolute"},
    {"ZipDriveLetter", [] { return ZipWith({"C:BOESE.TXT", "x"}); }, "it names a drive"},
    {"ZipDevice", [] { return ZipWith({"CON", "x"}); }, "it is the name of a DOS device"},
    {"ZipDeviceWithExtension", [] { return ZipWith({"DATEN\\AUX.TXT", "x"}); }, "it is the name of a DOS device"},
    {"ZipLongName", [] { return ZipWith({"LANGERNAME.TXT", "x"}); }, "it is not a DOS name of 8.3 characters"},
    {"ZipSpace", [] { return ZipWith({"A B.TXT", "x"}); }, "DOS cannot hold a character of it"},
    {"ZipControlCharacter", [] { return ZipWith({"A\x1B[2J.TXT", "x"}); }, "\"A?[2J.TXT\": it holds a control character"},
    {"ZipUtf8ControlCharacter",
     [] {
       std::string archive = ZipWith({"A\xC2\x9B" "2J.TXT", "x"});
       for (size_t flags : {dos_archive_test::ZipLocalHeader(archive, 1) + 6, dos_archive_test::ZipCentralEntry(archive, 1) + 8})
         PutLittle(archive, flags, 1 << 11, 2);  // the name is UTF-8
       return archive;
     },
     "\"A?2J.TXT\": DOS cannot hold a character of it"},
    {"ZipLink", [] { return ZipWith({"LINK", "/etc/passwd", false, false, true}); }, "only files and directories"},
    {"LhaParentLevel", [] { return LhaWith("..\\BOESE.TXT"); }, "it leaves the directory"},
    {"LhaDriveLetter", [] { return LhaWith("C:BOESE.TXT"); }, "it names a drive"},
    {"LhaDevice", [] { return LhaWith("CON"); }, "it is the name of a DOS device"},
    {"LhaAbsolute", [] { return LhaWith("\\BOESE.TXT"); }, "it is absolute"},
    {"LhaLink",
     [] {
       return Lha(MzProgram(600), {{"GUT.TXT", "gut"}, {"LINK", "/etc/passwd", false, false, true}}, 2);
     },
     "refusing the member \"LINK\": only files and directories"},
    // Damage found only in the data: the whole archive is read before anything is written.
    {"ZipWrongCrc",
     [] {
       std::string archive = ZipWith({"BOESE.TXT", kLevel, false, true});
       for (size_t header : {dos_archive_test::ZipLocalHeader(archive, 1) + 14, dos_archive_test::ZipCentralEntry(archive, 1) + 16})
         archive = Damage(archive, header);
       return archive;
     },
     "BOESE.TXT: the archive is damaged"},
    {"ZipDamagedDeflateStream",
     [] {
       std::string archive = ZipWith({"BOESE.TXT", kLevel, false, true});
       return Damage(archive, dos_archive_test::ZipLocalHeader(archive, 1) + 30 + 9 + 40);
     },
     "BOESE.TXT: the archive is damaged"},
    {"ZipBomb",
     [] {
       // Inflates to 3 MB but announces 100 bytes: stopped at the size announced.
       std::string archive = ZipWith({"BOMBE.TXT", std::string(3 << 20, 'B'), false, true});
       for (size_t header : {dos_archive_test::ZipLocalHeader(archive, 1) + 22, dos_archive_test::ZipCentralEntry(archive, 1) + 24})
         PutLittle(archive, header, 100, 4);
       return archive;
     },
     "BOMBE.TXT: the archive is damaged"},
    {"LhaWrongCrc",
     [] {
       std::string archive = Lha(MzProgram(600), {{"GUT.TXT", "gut"}, {"BOESE.TXT", kLevel}}, 1);
       return Damage(archive, archive.size() - 100);
     },
     "BOESE.TXT: the archive is damaged"},
    {"LhaTruncated",
     [] {
       std::string archive = Lha(MzProgram(600), {{"GUT.TXT", "gut"}, {"BOESE.TXT", kLevel}}, 2);
       return archive.substr(0, archive.size() - 1000);
     },
     "the archive is damaged"},
};

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, WritesNothingAndSaysWhy) {
  ScratchDirectory scratch;
  WriteFile(scratch / "SETUP.EXE", GetParam().make());
  fs::create_directories(scratch / "ziel/DATEN");
  Outcome outcome = RunUnpack(scratch / "SETUP.EXE", scratch / "ziel");
  EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
  EXPECT_NE(outcome.output.find(GetParam().said), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("unpacking"), std::string::npos) << outcome.output;
  EXPECT_EQ(TreeNames(scratch / "ziel"), std::vector<std::string>{"DATEN"});
  EXPECT_EQ(TreeNames(scratch.path()), (std::vector<std::string>{"SETUP.EXE", "ziel", "ziel/DATEN"}));
}

INSTANTIATE_TEST_SUITE_P(Archives, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// An existing file is replaced only on Y; anything else but N is asked again, and the end of
// the input is N. DOS finds the old file in any case of its name.
struct Answer {
  const char* name;
  const char* existing;
  const char* input;
  const char* kept_or_new;
};

const Answer kAnswers[] = {
    {"Yes", "LIESMICH.TXT", "Y", "Hallo\r\n"},
    {"No", "LIESMICH.TXT", "n", "alt"},
    {"EndOfInput", "LIESMICH.TXT", "", "alt"},
    {"AskedAgainUntilYes", "LIESMICH.TXT", "x?y", "Hallo\r\n"},
    {"OtherCaseReplaced", "liesmich.txt", "Y", "Hallo\r\n"},
};

class AnswerTest : public ::testing::TestWithParam<Answer> {};

TEST_P(AnswerTest, ReplacesAnExistingFileOnlyOnYes) {
  ScratchDirectory scratch;
  WriteFile(scratch / "SETUP.EXE", Lha(MzProgram(600), {{"LIESMICH.TXT", "Hallo\r\n"}, {"NEU.TXT", "neu"}}, 2));
  fs::create_directory(scratch / "ziel");
  WriteFile(scratch / "ziel/" + GetParam().existing, "alt");
  Outcome outcome = RunUnpack(scratch / "SETUP.EXE", scratch / "ziel", GetParam().input);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("LIESMICH.TXT: Overwrite[Y/N] "), std::string::npos) << outcome.output;
  EXPECT_EQ(ReadFile(scratch / "ziel/" + GetParam().existing), GetParam().kept_or_new);
  std::vector<std::string> expected = {GetParam().existing, "NEU.TXT"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TreeNames(scratch / "ziel"), expected) << "no temporary file stays, no second spelling";
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// The installer ends its child with a signal: the member inflated while it asks goes away.
TEST(EndingSignalTest, RemovesTheFileBegunAndKeepsTheOldOne) {
  ScratchDirectory scratch;
  WriteFile(scratch / "SETUP.EXE", Zip(MzProgram(600), SampleEntries(true), ZipOffsets::kFromZipStart));
  fs::create_directories(scratch / "ziel/DATEN");
  WriteFile(scratch / "ziel/DATEN/LEVEL1.DAT", "alt");
  Outcome outcome = RunUnpack(scratch / "SETUP.EXE", scratch / "ziel", "", {}, [](const std::string& output, pid_t pid) {
    if (output.find("Overwrite[Y/N] ") == std::string::npos) return false;
    kill(pid, SIGTERM);
    return true;
  });
  EXPECT_EQ(outcome.signal, SIGTERM) << outcome.output;
  EXPECT_EQ(ReadFile(scratch / "ziel/DATEN/LEVEL1.DAT"), "alt");
  EXPECT_EQ(TreeNames(scratch / "ziel"), (std::vector<std::string>{"DATEN", "DATEN/LEVEL1.DAT", "LIESMICH.TXT"}));
}

// A folder of the target that is a link to elsewhere is not followed: nothing lands outside.
TEST(TargetLinkTest, DoesNotWriteThroughALinkedFolder) {
  ScratchDirectory scratch;
  WriteFile(scratch / "SETUP.EXE", Zip(MzProgram(600), SampleEntries(true), ZipOffsets::kFromZipStart));
  fs::create_directories(scratch / "ziel");
  fs::create_directories(scratch / "anderswo");
  fs::create_directory_symlink(scratch / "anderswo", scratch / "ziel/DATEN");
  Outcome outcome = RunUnpack(scratch / "SETUP.EXE", scratch / "ziel");
  EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("cannot make the directory for DATEN"), std::string::npos) << outcome.output;
  EXPECT_TRUE(fs::is_empty(scratch / "anderswo"));
  EXPECT_EQ(ReadFile(scratch / "ziel/LIESMICH.TXT"), "Hallo\r\n") << "the other members are unpacked";
}

// A file that cannot be written whole (here: over the file size limit) is not left half-written.
TEST(WriteFailureTest, LeavesNoPartialFile) {
  ScratchDirectory scratch;
  WriteFile(scratch / "SETUP.EXE", Zip(MzProgram(600), SampleEntries(true), ZipOffsets::kFromZipStart));
  fs::create_directory(scratch / "ziel");
  Outcome outcome = RunUnpack(scratch / "SETUP.EXE", scratch / "ziel", "", [] {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 50000;
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("cannot write DATEN/LEVEL1.DAT"), std::string::npos) << outcome.output;
  std::vector<std::string> tree = TreeNames(scratch / "ziel");
  EXPECT_TRUE(std::find(tree.begin(), tree.end(), "DATEN/LEVEL1.DAT") == tree.end());
  for (const std::string& name : tree) EXPECT_EQ(name.find(".unpack-"), std::string::npos) << name;
}

}  // namespace
