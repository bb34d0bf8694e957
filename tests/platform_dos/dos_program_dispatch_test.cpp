// Which program goes where on the host: host executables to the kernel (or /bin/sh), DOS
// archives unpacked by a child of ours, every other DOS program to DOSBox (here a stand-in
// that records what it was given and answers with an exit code), never a DOS program to a
// host shell, through the built-in interpreter and through a host COMSPEC alike.
#include <fcntl.h>
#include <sys/file.h>

#include <archive_entry.h>

#include "platform/posix/dos_archive_unpacker.h"
#include "platform/posix/dosbox_session.h"
#include "platform/posix/foreign_archive.h"
#include "tests/kit/zip_fixture.h"
#include "tests/platform_dos/child_scratch.h"

namespace dos_test {
namespace {

using platform::DosExecute;

constexpr char kHostRecorder[] =
    "#!/bin/sh\n"
    "{ echo host; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$RECORD_FILE\"\n";

// What DOSBox is given: the video driver, the mounts, where the batch goes and what it runs.
// It answers as DOSBox would have run the batch: begun, and the exit code 7. Its own noise
// must reach nobody.
constexpr char kDosBoxStandIn[] =
    "#!/bin/sh\n"
    "out=$(readlink /proc/$$/fd/1); echo dosbox noise; echo dosbox complaint >&2\n"
    "[ \"$1\" = -conf ] || exit 9\n"
    "drive=$(sed -n 's/^CALL \\(.\\):.*RUN.BAT$/\\1/p' \"$2\")\n"
    "dir=$(dirname \"$2\")/$drive\n"
    "{ echo \"dosbox $SDL_VIDEODRIVER $out\"\n"
    "  grep '^MOUNT [A-Y] ' \"$2\" | cut -d' ' -f1,2,4-\n"
    "  grep -a -e '^CD ' -e '^@CALL ' -e '^[A-Z]:.$' \"$dir/RUN.BAT\" | tr -d '\\r'\n"
    "} > \"$RECORD_FILE\"\n"
    "echo 1 > \"$dir/BEGUN.TXT\"; echo '7 ' > \"$dir/RC.TXT\"\n";

// A DOS program's load image of 32 bytes: the header alone.
std::string MzStub() {
  std::string stub(32, '\0');
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[2] = 32;  // bytes in the last page
  stub[4] = 1;   // pages
  stub[8] = 2;   // header paragraphs
  return stub;
}

class DosProgramDispatch : public ChildScratch {
 protected:
  void SetUp() override {
    ChildScratch::SetUp();
    for (const char* name : {"DOSBOX", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "RECORD_FILE", "TMPDIR"}) {
      const char* value = getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    Map('C', "c");
    fs::create_directories(Path("c/WORK"));
    Program("bin/dosbox", kDosBoxStandIn);
    Program("bin/hostsh", kHostRecorder);
    setenv("DOSBOX", Path("bin/dosbox").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("RECORD_FILE", Path("record.txt").c_str(), 1);
    posix::SetDosArchiveUnpacker({posix::IsUnpackableDosArchive, posix::UnpackDosArchive});
    Start("medium");
    platform::DosSelectDrive(2);
    ASSERT_EQ(platform::DosChangeDirectory(Dos("C:\\WORK")), 0);
  }
  void TearDown() override {
    posix::SetDosArchiveUnpacker({});
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    ChildScratch::TearDown();
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DosProgramDispatch, EachKindOfProgramGoesWhereItBelongs) {
  const std::string dos_batch = "@ECHO OFF\r\nECHO %1 > NOTIZ.TXT\r\n";
  struct Case {
    const char* file;
    std::string contents;
    const char* goes;  // "host" or "dosbox"
  } cases[] = {
      {"NOTIZSET.BAT", dos_batch, "dosbox"},      // a DOS batch: never /bin/sh
      {"HOSTSET.BAT", kHostRecorder, "host"},     // "#!": the host sample's kind of batch
      {"GRUSS.EXE", MzStub() + "code", "dosbox"}, // MZ with nothing behind it
      {"ALT.EXE", "ZM" + MzStub().substr(2), "dosbox"},
      {"SPIEL.COM", "\xB4\x4C\xCD\x21", "dosbox"},  // a .COM has no magic
      {"SKRIPT.COM", kHostRecorder, "host"},
      {"HOST.EXE", kHostRecorder, "host"},
      // No "#!" and no DOS ending: a host script that /bin/sh reads, as before.
      {"OHNE", std::string(kHostRecorder).substr(std::string(kHostRecorder).find('\n') + 1), "host"},
  };
  for (const auto& c : cases) Program(fs::path("c/WORK") / c.file, c.contents);
  for (const char* comspec : {"", "HOSTSH"}) {  // the built-in interpreter, a host one
    std::string interpreter = *comspec ? Path("bin/hostsh").string() : "COMMAND.COM";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " through " + interpreter);
      std::string output;
      std::string name = fs::path(c.file).stem().string();
      ASSERT_EQ(ExecuteCatching(interpreter, " /C " + name + " eins 50%", output), 0);
      EXPECT_EQ(output, "");
      std::vector<std::string> record = Record();
      ASSERT_FALSE(record.empty());
      if (std::string(c.goes) == "host") {
        if (*comspec)  // the host interpreter itself gets the command
          EXPECT_EQ(record, (std::vector<std::string>{"host", "[/C]", "[" + name + " eins 50%]"}));
        else
          EXPECT_EQ(record, (std::vector<std::string>{"host", "[eins]", "[50%]"}));
        continue;
      }
      EXPECT_EQ(record, (std::vector<std::string>{
                            "dosbox dummy /dev/null",
                            "MOUNT A -t floppy >NUL",
                            "MOUNT C >NUL",
                            "MOUNT Y >NUL",  // the private drive
                            "CD A:\\",
                            "CD C:\\WORK",
                            "C:",
                            std::string("@CALL C:\\WORK\\") + c.file + " eins 50%%",
                        }));
      EXPECT_EQ(platform::DosChildReturnCode(), 7);
    }
  }
}

TEST_F(DosProgramDispatch, DosBoxSeesEachDriveThroughALinkAndTheSessionFolderGoesAfter) {
  Program("c/WORK/SPIEL.COM", "\xB4\x4C\xCD\x21");
  // The stand-in notes the links' targets and its folder, and leaves a file on every drive.
  Program("bin/dosbox", std::string(kDosBoxStandIn) +
                            "dir=$(dirname \"$2\"); for l in \"$dir\"/[AC]; do readlink \"$l\"; done >> \"$RECORD_FILE\"\n"
                            "echo \"$dir\" >> \"$RECORD_FILE\"; for d in \"$dir\"/?; do echo x > \"$d/LEFT.TXT\"; done\n");
  ASSERT_EQ(DosExecute(Dos("SPIEL.COM"), Dos("")), 0);
  std::vector<std::string> record = Record();
  ASSERT_GE(record.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(record.end() - 3, record.end() - 1),
            (std::vector<std::string>{Path("medium").string(), Path("c").string()}));
  EXPECT_FALSE(fs::exists(record.back())) << "the session folder is removed";
  EXPECT_EQ(Read("c/LEFT.TXT"), "x\n") << "what a program wrote on a drive stays";
  EXPECT_EQ(Read("medium/LEFT.TXT"), "x\n");
}

TEST_F(DosProgramDispatch, ASessionFolderLeftByAKilledProgramGoesWithTheNext) {
  Program("c/WORK/SPIEL.COM", "\xB4\x4C\xCD\x21");
  fs::create_directories(Path("tmp"));
  setenv("TMPDIR", Path("tmp").c_str(), 1);
  for (const char* folder : {"sammeldisk-dosbox.killed", "sammeldisk-dosbox.running", "sammeldisk-dosbox.new"})
    fs::create_directories(Path("tmp") / folder / "C");
  Write("tmp/sammeldisk-dosbox.killed/LOCK", "");
  Write("tmp/sammeldisk-dosbox.killed/C/LEFT.TXT", "x");
  Write("tmp/sammeldisk-dosbox.running/LOCK", "");
  int held = open(Path("tmp/sammeldisk-dosbox.running/LOCK").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ASSERT_EQ(DosExecute(Dos("SPIEL.COM"), Dos("")), 0);
  close(held);

  // The killed session's goes; a running one's, and one not locked yet, stay; ours is gone.
  EXPECT_EQ(Names("tmp"), (std::vector<std::string>{"sammeldisk-dosbox.new", "sammeldisk-dosbox.running"}));
}

TEST_F(DosProgramDispatch, AProgramOutsideTheDrivesIsReachedThroughALink) {
  Program("elsewhere/Langer Name.com", "\xB4\x4C\xCD\x21");
  ASSERT_EQ(DosExecute(Dos(Path("elsewhere/Langer Name.com").string()), Dos(" X")), 0);
  std::vector<std::string> record = Record();
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record.back().substr(0, 6), "@CALL ");
  EXPECT_EQ(record.back().substr(7), ":\\PROGRAM.COM X");
}

TEST_F(DosProgramDispatch, WithoutDosBoxOrDisplayNothingStartsAndTheScreenSaysWhy) {
  Program("c/WORK/SPIEL.COM", "\xB4\x4C\xCD\x21");
  struct Case {
    const char* what;
    const char* dosbox;  // nullptr: unset
    const char* video;
    const char* display;
  } cases[] = {
      {"turned off", "", "dummy", nullptr},
      {"a missing binary", "/nonexistent/dosbox", "dummy", nullptr},
      {"no display", nullptr, nullptr, nullptr},
      {"a text-art driver and no display", nullptr, "caca", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.dosbox)
      setenv("DOSBOX", c.dosbox, 1);
    else
      setenv("DOSBOX", Path("bin/dosbox").c_str(), 1);
    if (c.video)
      setenv("SDL_VIDEODRIVER", c.video, 1);
    else
      unsetenv("SDL_VIDEODRIVER");
    std::string output;
    EXPECT_EQ(ExecuteCatching("SPIEL.COM", "", output), 2);  // not started, as a missing program
    EXPECT_EQ(output, "DOS-Programme brauchen DOSBox und eine Anzeige.\r\n");
    EXPECT_EQ(ExecuteCatching("COMMAND.COM", " /C SPIEL", output), 0);  // the interpreter ran
    EXPECT_EQ(output, "DOS-Programme brauchen DOSBox und eine Anzeige.\r\n");
    EXPECT_TRUE(Record().empty());
  }
  // With a display, its own driver, whatever SDL_VIDEODRIVER says.
  setenv("DOSBOX", Path("bin/dosbox").c_str(), 1);
  setenv("SDL_VIDEODRIVER", "caca", 1);
  setenv("DISPLAY", ":99", 1);
  ASSERT_EQ(DosExecute(Dos("SPIEL.COM"), Dos("")), 0);
  EXPECT_EQ(Record().at(0), "dosbox x11 /dev/null");
}

TEST_F(DosProgramDispatch, ADosBoxThatEndsBeforeTheProgramIsNoSuccess) {
  Program("c/WORK/SPIEL.COM", "\xB4\x4C\xCD\x21");
  struct Case {
    const char* what;
    const char* dosbox;
    uint16_t started;
    uint16_t return_code;
  } cases[] = {
      {"no video device: never got to the batch", "#!/bin/sh\nexit 1\n", 2, 0},
      {"the window closed while the program ran",
       "#!/bin/sh\ndir=$(dirname \"$2\"); for d in \"$dir\"/?; do [ -f \"$d/RUN.BAT\" ] && echo 1 > \"$d/BEGUN.TXT\"; done\n",
       0, 0x100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Program("bin/dosbox", c.dosbox);
    std::string output;
    EXPECT_EQ(ExecuteCatching("SPIEL.COM", "", output), c.started);
    EXPECT_EQ(platform::DosChildReturnCode(), c.return_code);
  }
}

TEST_F(DosProgramDispatch, ADosArchiveIsUnpackedByTheHostWhereTheProgramHasAnUnpacker) {
  Program("c/WORK/PAKET.EXE", kit_test::MakeArchive(MzStub(), {{"HALLO.TXT", AE_IFREG, "Hallo\r\n"}}));
  std::string output;
  ASSERT_EQ(ExecuteCatching("PAKET.EXE", "", output), 0);
  EXPECT_EQ(platform::DosChildReturnCode(), 0);
  EXPECT_EQ(Read("c/WORK/HALLO.TXT"), "Hallo\r\n");
  EXPECT_TRUE(Record().empty()) << "not DOSBox's";
  fs::remove(Path("c/WORK/HALLO.TXT"));
  // Without one (the start menu), its own unpacking program runs in DOSBox.
  posix::SetDosArchiveUnpacker({});
  ASSERT_EQ(ExecuteCatching("COMMAND.COM", " /C PAKET", output), 0);
  EXPECT_EQ(Record().back(), "@CALL C:\\WORK\\PAKET.EXE");
  EXPECT_FALSE(fs::exists(Path("c/WORK/HALLO.TXT")));
}

TEST_F(DosProgramDispatch, ABatchLineCannotBeSmuggledIntoDosBox) {
  Program("c/WORK/SPIEL.COM", "\xB4\x4C\xCD\x21");
  EXPECT_NE(DosExecute(Dos("SPIEL.COM"), Dos(" A\r\nMOUNT X /")), 0);
  EXPECT_TRUE(Record().empty());
}

#ifdef DOS_TEST_PROGRAMS
// The real DOSBox, without a window: the program runs in the DOS current directory with its
// tail, and its exit code comes back, whatever it is.
TEST_F(DosProgramDispatch, DosBoxBringsBackTheFileAndTheExitCode) {
  setenv("DOSBOX", DOSBOX_BINARY, 1);
  setenv("HOME", Path("home").c_str(), 1);
  fs::copy_file(std::string(DOS_TEST_PROGRAMS) + "/MARKS.COM", Path("c/WORK/MARKS.COM"));
  for (uint16_t code : {0, 1, 42, 255}) {
    SCOPED_TRACE(code);
    std::string tail = " " + std::to_string(code) + " 100%";
    std::string output;
    ASSERT_EQ(ExecuteCatching("MARKS.COM", tail, output), 0);
    EXPECT_EQ(platform::DosChildReturnCode(), code);
    EXPECT_EQ(Read("c/WORK/MARK.TXT"), tail);
    EXPECT_EQ(output, "") << "DOSBox's messages go nowhere";
    ASSERT_EQ(ExecuteCatching("COMMAND.COM", " /C marks" + tail, output), 0);  // the interpreter's way
    EXPECT_EQ(platform::DosChildReturnCode(), code);
    EXPECT_EQ(Read("c/WORK/MARK.TXT"), tail);
  }
}
#endif

}  // namespace
}  // namespace dos_test
