// Child programs on POSIX: what a child receives (arguments, directory, drives, signals),
// the interpreter convention, and the built-in interpreter.
#include <fcntl.h>
#include <signal.h>

#include "platform/posix/builtin_interpreter.h"
#include "tests/platform_dos/child_scratch.h"

namespace dos_test {
namespace {

using platform::DosExecute;

// Writes where it runs, the drives it sees and one line per argument.
constexpr char kRecorder[] =
    "#!/bin/sh\n"
    "{ echo \"cwd=$(pwd)\"; echo \"A=$DOSDRIVE_A\"; echo \"C=$DOSDRIVE_C\";\n"
    "  for a in \"$@\"; do echo \"[$a]\"; done; } > \"$RECORD_FILE\"\n";

class ChildProcess : public ChildScratch {
 protected:
  void SetUp() override {
    ChildScratch::SetUp();
    Map('C', "c");
    Program("c/PROG/RECORD.BAT", kRecorder);
    fs::create_directories(Path("c/Work"));
    setenv("RECORD_FILE", Path("record.txt").c_str(), 1);
    Start("medium");
    DosSelectDrive(2);
    ASSERT_EQ(platform::DosChangeDirectory(Dos("C:\\WORK")), 0);
  }
  void TearDown() override {
    unsetenv("RECORD_FILE");
    ChildScratch::TearDown();
  }

  std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    for (const auto& line : Record())
      if (!line.empty() && line[0] == '[') arguments.push_back(line);
    return arguments;
  }

  static void DosSelectDrive(uint8_t drive) { platform::DosSelectDrive(drive); }
};

TEST_F(ChildProcess, AChildGetsItsWordsTheDosDirectoryAndTheDrives) {
  ASSERT_EQ(DosExecute(Dos("C:\\prog\\record.bat"), Dos("  eins   zwei Grüße ")), 0);
  std::vector<std::string> lines = Record();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "cwd=" + Path("c/Work").string());
  EXPECT_EQ(lines[1], "A=" + Path("medium").string());  // the medium drive, exported
  EXPECT_EQ(lines[2], "C=" + Path("c").string());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{"[eins]", "[zwei]", "[Grüße]"}));
}

TEST_F(ChildProcess, AChildStartsWithDefaultSignalHandling) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous;
  sigaction(SIGTERM, &ignore, &previous);
  sigset_t blocked, before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  sigprocmask(SIG_BLOCK, &blocked, &before);
  // grep itself is the child, so it shows the signal state that the child was given.
  std::string grep = fs::exists("/usr/bin/grep") ? "/usr/bin/grep" : "/bin/grep";
  std::string output;
  uint16_t code = ExecuteCatching(grep, "-E ^Sig(Blk|Ign) /proc/self/status", output);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTERM, &previous, nullptr);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(output, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST_F(ChildProcess, TheInterpreterGetsSlashCAndTheCommandAsOneArgument) {
  std::string host_program = Path("c/PROG/RECORD.BAT").string();  // a host path works too
  struct Case {
    const char* tail;
    std::vector<std::string> arguments;
  } cases[] = {
      {" /C dir a  b", {"[/C]", "[dir a  b]"}},
      {"/c TETRIS", {"[/C]", "[TETRIS]"}},
      {"   /C", {"[/C]", "[]"}},
      {" /C ", {"[/C]", "[]"}},
      {" /Cx y", {"[/Cx]", "[y]"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    ASSERT_EQ(DosExecute(Dos(host_program), Dos(c.tail)), 0);
    EXPECT_EQ(Arguments(), c.arguments);
  }
}

TEST_F(ChildProcess, AProgramThatCannotStartGivesADosCode) {
  Program("c/Work/PLAIN.BAT", "#!/bin/sh\n", fs::perms(0644));
  fs::create_directories(Path("c/Work/ORDNER.EXE"));
  struct Case {
    const char* program;
    uint16_t code;
  } cases[] = {
      {"", 2},          {"FEHLT.EXE", 2},   {"NIRGENDS\\X.EXE", 3}, {"Q:\\X.EXE", 15},
      {"ORDNER.EXE", 5}, {"PLAIN.BAT", 5},     {"/nonexistent/host/prog", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(DosExecute(Dos(c.program), Dos(" /C RECORD")), c.code) << c.program;
  EXPECT_TRUE(Record().empty());
}

TEST_F(ChildProcess, TheReturnCodeTellsHowTheChildEnded) {
  Program("c/Work/ENDE.BAT", "#!/bin/sh\nexit $1\n");
  Program("c/Work/KILL.BAT", "#!/bin/sh\nkill -TERM $$\n");
  struct Case {
    const char* program;
    const char* tail;
    uint16_t started;
    uint16_t return_code;
  } cases[] = {
      {"ENDE.BAT", "0", 0, 0},     {"ENDE.BAT", "3", 0, 3},  {"ENDE.BAT", "300", 0, 300 & 0xFF},
      {"KILL.BAT", "", 0, 0x10F}, {"FEHLT.EXE", "", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.tail);
    EXPECT_EQ(DosExecute(Dos("ENDE.BAT"), Dos("7")), 0);  // an earlier child's code never lingers
    EXPECT_EQ(DosExecute(Dos(c.program), Dos(c.tail)), c.started);
    EXPECT_EQ(platform::DosChildReturnCode(), c.return_code);
  }
}

TEST_F(ChildProcess, AVanishedDosDirectoryIsPathNotFound) {
  fs::remove_all(Path("c/Work"));
  EXPECT_EQ(DosExecute(Dos("C:\\PROG\\RECORD.BAT"), Dos("")), 3);
  EXPECT_TRUE(Record().empty());
}

// The current directory swapped for a link that leads out: after the change into it, or as the
// child is about to start there. The child starts inside the drive, or not at all.
TEST_F(ChildProcess, AChildNeverStartsInADirectoryOutsideItsDrive) {
  Program("c/PROG/WHERE.BAT", "#!/bin/sh\npwd -P > \"$RECORD_FILE\"\n");
  auto swap = [this] {
    fs::rename(Path("c/Work"), Path("c/Work.alt"));
    fs::create_directory_symlink(Path("outside"), Path("c/Work"));
  };
  struct Case {
    const char* name;
    bool swap_at_start;
  } cases[] = {{"after the change", false}, {"at the start", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("c/Work"));
    fs::remove_all(Path("c/Work.alt"));
    fs::create_directories(Path("c/Work"));
    fs::create_directories(Path("outside"));
    ASSERT_EQ(platform::DosChangeDirectory(Dos("C:\\WORK")), 0);
    if (c.swap_at_start) {
      host::Faults().between_check_and_use = swap;
    } else {
      swap();
    }
    uint16_t code = DosExecute(Dos("C:\\PROG\\WHERE.BAT"), Dos(""));
    std::vector<std::string> lines = Record();
    if (c.swap_at_start) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(lines, std::vector<std::string>{Path("c/Work.alt").string()});
    } else {
      EXPECT_EQ(code, 5);
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
  }
}

TEST_F(ChildProcess, AnEmptyComspecRunsNothing) {
  setenv("COMSPEC", "", 1);
  Text255 comspec;
  ASSERT_TRUE(platform::DosEnvironment(Dos("COMSPEC"), comspec));
  EXPECT_EQ(DosExecute(comspec, Dos(" /C \\PROG\\RECORD")), 2);
  EXPECT_TRUE(Record().empty());
}

class BuiltinInterpreter : public ChildProcess {};

TEST_F(BuiltinInterpreter, FindsTheCommandInTheDosDirectoryInAnyCaseWithEndings) {
  Program("c/Work/Tetris.Bat", kRecorder);
  Program("c/Work/schach.com", kRecorder);
  unsetenv("COMSPEC");
  Text255 comspec;
  ASSERT_TRUE(platform::DosEnvironment(Dos("COMSPEC"), comspec));
  struct Case {
    const char* tail;
    std::vector<std::string> arguments;
  } cases[] = {
      {" /C TETRIS -level 3", {"[-level]", "[3]"}},
      {" /C tetris.bat", {}},
      {" /C SCHACH Grüße", {"[Grüße]"}},
      {" /C C:\\PROG\\RECORD x", {"[x]"}},       // a DOS path with a drive
      {" /C ..\\prog\\record.bat y", {"[y]"}},  // a relative one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    std::string output;
    ASSERT_EQ(ExecuteCatching(Utf8(comspec), c.tail, output), 0);
    EXPECT_EQ(output, "");
    std::vector<std::string> lines = Record();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "cwd=" + Path("c/Work").string());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + std::min<size_t>(lines.size(), 3), lines.end()), c.arguments);
  }
}

TEST_F(BuiltinInterpreter, SearchesTheHostPathAfterTheDosDirectory) {
  Program("bin/hostcmd", kRecorder);
  Program("bin/notexec", kRecorder, fs::perms(0644));
  Program("c/Work/SHADOW.EXE", kRecorder);
  Program("bin/shadow", "#!/bin/sh\necho wrong > \"$RECORD_FILE\"\n");
  setenv("PATH", (Path("bin").string() + ":/usr/bin:/bin").c_str(), 1);
  std::string output;
  ASSERT_EQ(ExecuteCatching("command.com", " /C HOSTCMD eins", output), 0);
  EXPECT_EQ(Arguments(), std::vector<std::string>{"[eins]"});
  ASSERT_EQ(ExecuteCatching("COMMAND.COM", " /C shadow", output), 0);
  EXPECT_NE(Record().at(0), "wrong");  // the DOS directory comes first
  ASSERT_EQ(ExecuteCatching("COMMAND.COM", " /C NOTEXEC", output), 0);
  EXPECT_EQ(output, "Befehl oder Dateiname nicht gefunden.\r\n");
  EXPECT_TRUE(Record().empty());
}

TEST_F(BuiltinInterpreter, ReportsAMissingNameAndRunsNoShellCommand) {
  std::string output;
  ASSERT_EQ(ExecuteCatching("COMMAND.COM", " /C NICHTDA.EXE", output), 0);
  EXPECT_EQ(output, "Befehl oder Dateiname nicht gefunden.\r\n");
  ASSERT_EQ(ExecuteCatching("COMMAND.COM", " /C D:\\SETUP\\INST.BAT", output), 0);  // no drive D
  EXPECT_EQ(output, "Befehl oder Dateiname nicht gefunden.\r\n");
  ASSERT_EQ(ExecuteCatching("COMMAND.COM", " /C   ", output), 0);
  EXPECT_EQ(output, "");

  ASSERT_EQ(ExecuteCatching("COMMAND.COM", " /C \\PROG\\RECORD a;touch pwned $(touch x) `touch y` > z | w", output), 0);
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"[a;touch]", "[pwned]", "[$(touch]", "[x)]", "[`touch]",
                                                   "[y`]", "[>]", "[z]", "[|]", "[w]"}));
  EXPECT_EQ(Names("c/Work"), std::vector<std::string>{});
  ASSERT_EQ(ExecuteCatching("COMMAND.COM", " /C ; touch pwned", output), 0);
  EXPECT_EQ(output, "Befehl oder Dateiname nicht gefunden.\r\n");
  EXPECT_EQ(Names("c/Work"), std::vector<std::string>{});
}

}  // namespace
}  // namespace dos_test
