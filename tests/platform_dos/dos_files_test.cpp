// The DOS file calls: handles, reading and writing, error codes, modes of new files.
#include <errno.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/host/dos_paths.h"
#include "platform/host/file_activity.h"
#include "platform/host/unfinished_files.h"
#include "tests/platform_dos/scratch.h"
#include "tests/support/nobody.h"

namespace dos_test {
namespace {

using platform::AccessMode;
using platform::DosChangeDirectory;
using platform::DosClose;
using platform::DosCreate;
using platform::DosOpen;
using platform::DosRead;
using platform::DosWrite;
using platform::FileHandle;

class DosFiles : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    Map('C', "c");
    Write("c/DATA/TEXT.TXT", "0123456789");
    Start("c");
  }
};

uint16_t Put(FileHandle handle, std::string_view bytes, uint16_t& done) {
  return DosWrite(handle, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()), done);
}

TEST_F(DosFiles, OpenReadsAndWritesInTheModeAsked) {
  FileHandle handle;
  ASSERT_EQ(DosOpen(Dos("DATA\\TEXT.TXT"), AccessMode::kReadWrite, handle), 0);
  EXPECT_GE(handle, 5);
  uint8_t buffer[4];
  uint16_t done = 0;
  EXPECT_EQ(DosRead(handle, buffer, 4, done), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), done), "0123");
  EXPECT_EQ(Put(handle, "ab", done), 0);
  EXPECT_EQ(done, 2);
  uint32_t size = 0;
  EXPECT_EQ(platform::DosFileSize(handle, size), 0);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(DosRead(handle, buffer, 4, done), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), done), "6789");
  EXPECT_EQ(DosRead(handle, buffer, 4, done), 0);  // at the end: nothing, and no error
  EXPECT_EQ(done, 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(Read("c/DATA/TEXT.TXT"), "0123ab6789");

  ASSERT_EQ(DosOpen(Dos("DATA\\TEXT.TXT"), AccessMode::kRead, handle), 0);
  EXPECT_EQ(Put(handle, "x", done), 5);
  DosClose(handle);
  ASSERT_EQ(DosOpen(Dos("DATA\\TEXT.TXT"), AccessMode::kWrite, handle), 0);
  EXPECT_EQ(DosRead(handle, buffer, 4, done), 5);
  EXPECT_EQ(Put(handle, "W", done), 0);
  DosClose(handle);
  EXPECT_EQ(Read("c/DATA/TEXT.TXT"), "W123ab6789");
}

int file_activity_calls = 0;
void CountFileActivity() { ++file_activity_calls; }

// The display may flush on this hook, so a progress box drawn before a copy is seen during it.
TEST_F(DosFiles, EveryOpenCreateReadAndWriteTellsTheDisplay) {
  file_activity_calls = 0;
  host::SetFileActivityHook(CountFileActivity);
  FileHandle handle;
  uint8_t buffer[4];
  uint16_t done = 0;
  ASSERT_EQ(DosOpen(Dos("DATA\\TEXT.TXT"), AccessMode::kRead, handle), 0);
  EXPECT_EQ(DosRead(handle, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(DosClose(handle), 0);
  ASSERT_EQ(DosCreate(Dos("NEW.TXT"), handle), 0);
  EXPECT_EQ(Put(handle, "x", done), 0);
  EXPECT_EQ(DosClose(handle), 0);
  host::SetFileActivityHook(nullptr);
  EXPECT_EQ(file_activity_calls, 4);
}

// The size comes from the handle's own reads and writes once it is known: each step of these
// sequences must agree with the file on the disk.
TEST_F(DosFiles, TheSizeFollowsEveryReadAndWriteOfTheHandle) {
  FileHandle handle;
  uint16_t done = 0;
  uint8_t buffer[8];
  auto expect_size = [&](uint32_t expected, const char* step) {
    uint32_t size = 0;
    EXPECT_EQ(platform::DosFileSize(handle, size), 0);
    EXPECT_EQ(size, expected) << step;
  };
  ASSERT_EQ(DosCreate(Dos("GROSS.BIN"), handle), 0);
  expect_size(0, "created");
  Put(handle, "0123456789", done);
  expect_size(10, "written");
  Put(handle, "abc", done);
  expect_size(13, "written on");
  DosClose(handle);

  ASSERT_EQ(DosOpen(Dos("GROSS.BIN"), AccessMode::kReadWrite, handle), 0);
  DosRead(handle, buffer, 4, done);
  Put(handle, "xy", done);  // inside the file: no growth
  expect_size(13, "overwritten inside");
  DosRead(handle, buffer, 8, done);
  Put(handle, "END", done);  // from the end
  expect_size(16, "grown at the end");
  DosClose(handle);

  ASSERT_EQ(DosOpen(Dos("GROSS.BIN"), AccessMode::kReadWrite, handle), 0);
  expect_size(16, "opened");
  DosRead(handle, buffer, 5, done);
  Put(handle, "", done);  // cut
  expect_size(5, "cut");
  Put(handle, "zz", done);
  expect_size(7, "after the cut");
  DosClose(handle);
  EXPECT_EQ(Read("c/GROSS.BIN"), "0123xzz");
}

TEST_F(DosFiles, CreateTruncatesAndAnEmptyWriteCutsAtThePosition) {
  FileHandle handle;
  ASSERT_EQ(DosCreate(Dos("DATA\\TEXT.TXT"), handle), 0);
  uint16_t done = 0;
  EXPECT_EQ(Put(handle, "", done), 0);
  EXPECT_EQ(Put(handle, "neu", done), 0);
  DosClose(handle);
  EXPECT_EQ(Read("c/DATA/TEXT.TXT"), "neu");

  ASSERT_EQ(DosOpen(Dos("DATA\\TEXT.TXT"), AccessMode::kReadWrite, handle), 0);
  uint8_t buffer[1];
  DosRead(handle, buffer, 1, done);
  EXPECT_EQ(Put(handle, "", done), 0);
  DosClose(handle);
  EXPECT_EQ(Read("c/DATA/TEXT.TXT"), "n");
}

// A new file is made only under a free name: whatever has the name stays as it was, and a
// link there is never followed, not even one put there after the check. A link that leads out
// of the drive or nowhere is refused, as everywhere in the layer.
TEST_F(DosFiles, CreateNewTakesOnlyAFreeName) {
  fs::create_directories(Path("c/ORDNER"));
  Write("outside/file.txt", "outside");
  fs::create_symlink(Path("c/DATA/TEXT.TXT"), Path("c/LINK.$$$"));
  fs::create_symlink(Path("outside/planted.txt"), Path("c/DANGLE.$$$"));
  fs::create_symlink(Path("outside/file.txt"), Path("c/AUSSEN.$$$"));
  ASSERT_EQ(mkfifo(Path("c/ROHR.$$$").c_str(), 0600), 0);
  FileHandle handle;
  struct Case {
    const char* name;
    uint16_t code;
  } cases[] = {
      {"DATA\\TEXT.TXT", 80}, {"data\\text.txt", 80}, {"LINK.$$$", 80},   {"ROHR.$$$", 80},
      {"LPT1", 80},           {"ORDNER", 5},          {"DATA\\", 5},      {"DANGLE.$$$", 5},
      {"AUSSEN.$$$", 5},      {"NIRGENDS\\X.TXT", 3}, {"X:\\X.TXT", 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(FinishesWithoutWaiting(Path("c/ROHR.$$$"), [&] { EXPECT_EQ(platform::DosCreateNew(Dos(c.name), handle), c.code) << c.name; }));
    EXPECT_EQ(handle, -1);
  }
  EXPECT_EQ(Read("c/DATA/TEXT.TXT"), "0123456789");
  EXPECT_EQ(Names("outside"), std::vector<std::string>{"file.txt"});
  EXPECT_EQ(Read("outside/file.txt"), "outside");
  EXPECT_EQ(Names("c"), (std::vector<std::string>{"AUSSEN.$$$", "DANGLE.$$$", "DATA", "LINK.$$$", "ORDNER", "ROHR.$$$"}));

  ASSERT_EQ(platform::DosCreateNew(Dos("DATA\\NEU.TXT"), handle), 0);
  uint16_t done = 0;
  EXPECT_EQ(Put(handle, "neu", done), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(Read("c/DATA/NEU.TXT"), "neu");
  EXPECT_EQ(platform::DosCreateNew(Dos("DATA\\NEU.TXT"), handle), 80);

  // Another process plants a link at the free name between the check and the create.
  host::Faults().between_check_and_use = [this] { fs::create_symlink(Path("outside/planted.txt"), Path("c/SPAET.$$$")); };
  EXPECT_EQ(platform::DosCreateNew(Dos("SPAET.$$$"), handle), 80);
  EXPECT_FALSE(host::Faults().between_check_and_use) << "the create came to its use";
  EXPECT_EQ(Names("outside"), std::vector<std::string>{"file.txt"});
}

TEST_F(DosFiles, FailuresComeBackAsDosCodes) {
  fs::create_directories(Path("c/LEER"));
  FileHandle handle;
  struct Case {
    const char* name;
    uint16_t open;
    uint16_t create;
    uint16_t remove;
  } cases[] = {
      {"DATA\\FEHLT.TXT", 2, 0, 2},  // create makes it
      {"NIRGENDS\\TEXT.TXT", 3, 3, 3},
      {"LEER", 5, 5, 5},  // a directory is no file
      {"DATA\\", 5, 5, 5},
      {"X:\\TEXT.TXT", 15, 15, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DosOpen(Dos(c.name), AccessMode::kReadWrite, handle), c.open);
    if (c.create == 0) {
      ASSERT_EQ(DosCreate(Dos(c.name), handle), 0);
      DosClose(handle);
      EXPECT_EQ(platform::DosDelete(Dos(c.name)), 0);
    } else {
      EXPECT_EQ(DosCreate(Dos(c.name), handle), c.create);
    }
    EXPECT_EQ(platform::DosDelete(Dos(c.name)), c.remove);
  }
  uint8_t buffer[1];
  uint16_t done;
  uint32_t size;
  uint16_t info;
  for (FileHandle bad : {FileHandle{-1}, FileHandle{0}, FileHandle{4}, FileHandle{7}, FileHandle{20}}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(DosRead(bad, buffer, 1, done), 6);
    EXPECT_EQ(DosWrite(bad, buffer, 1, done), 6);
    EXPECT_EQ(platform::DosFileSize(bad, size), 6);
    EXPECT_EQ(platform::DosDeviceInfo(bad, info), 6);
    EXPECT_EQ(DosClose(bad), 6);
  }
  ASSERT_EQ(DosOpen(Dos("DATA\\TEXT.TXT"), AccessMode::kRead, handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  EXPECT_EQ(DosClose(handle), 6);  // closed twice
  EXPECT_EQ(DosOpen(Dos("DATA\\TEXT.TXT"), static_cast<AccessMode>(3), handle), 12);
}

TEST_F(DosFiles, HostErrorsMapToDosCodes) {
  struct Case {
    int error;
    uint16_t code;
  } cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5}, {EPERM, 5},
      {EBADF, 6},  {EROFS, 150}, {EIO, 162},  {ENXIO, 162},
  };
  for (const auto& c : cases) EXPECT_EQ(host::DosErrorFromErrno(c.error), c.code) << c.error;
}

// The codes that the calls give as a user who owns nothing here: root may open any file, so
// as root they run in a child that drops to "nobody", where the tree is open to everyone but
// the file under test.
std::vector<int> AsUnprivileged(const fs::path& root, const std::function<std::vector<int>()>& calls) {
  if (geteuid() != 0) return calls();
  fs::permissions(root, fs::perms(0755));
  int results[2];
  if (pipe(results) != 0) return {};
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(results[0]);
    if (!test_support::BecomeNobody()) _exit(2);
    const std::vector<int> codes = calls();
    const ssize_t size = static_cast<ssize_t>(codes.size() * sizeof(int));
    _exit(write(results[1], codes.data(), static_cast<size_t>(size)) == size ? 0 : 3);
  }
  close(results[1]);
  std::vector<int> codes;
  int code;
  while (read(results[0], &code, sizeof code) == static_cast<ssize_t>(sizeof code)) codes.push_back(code);
  close(results[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not drop to nobody";
  return codes;
}

TEST_F(DosFiles, PermissionDeniedIsFive) {
  Write("c/LOCKED.TXT", "x");
  Write("c/LOCKED.$$$", "new");
  fs::permissions(Path("c"), fs::perms::all);
  fs::permissions(Path("c/LOCKED.$$$"), fs::perms::all);
  fs::permissions(Path("c/LOCKED.TXT"), fs::perms::none);
  const std::vector<int> codes = AsUnprivileged(Path(""), [] {
    FileHandle handle;
    return std::vector<int>{DosOpen(Dos("LOCKED.TXT"), AccessMode::kRead, handle),
                            DosCreate(Dos("LOCKED.TXT"), handle),
                            platform::DosReplaceFile(Dos("LOCKED.$$$"), Dos("LOCKED.TXT")),
                            DosOpen(Dos("LOCKED.$$$"), AccessMode::kRead, handle)};
  });
  // Open, create and replace are refused; the file beside, open to all, still opens.
  EXPECT_EQ(codes, (std::vector<int>{5, 5, 5, 0}));
  EXPECT_EQ(Read("c/LOCKED.$$$"), "new");
}

TEST_F(DosFiles, TheHandleTableIsFixedAndAFullOneTruncatesNothing) {
  std::vector<FileHandle> handles;
  FileHandle handle;
  while (DosOpen(Dos("DATA\\TEXT.TXT"), AccessMode::kRead, handle) == 0) {
    handles.push_back(handle);
    ASSERT_LT(handles.size(), 100u);
  }
  EXPECT_EQ(handles.size(), 15u);
  EXPECT_EQ(DosOpen(Dos("DATA\\TEXT.TXT"), AccessMode::kRead, handle), 4);
  EXPECT_EQ(DosCreate(Dos("DATA\\TEXT.TXT"), handle), 4);
  EXPECT_EQ(DosOpen(Dos("LPT1"), AccessMode::kWrite, handle), 4);
  EXPECT_EQ(Read("c/DATA/TEXT.TXT"), "0123456789");
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  DosClose(handles[3]);
  EXPECT_EQ(DosOpen(Dos("DATA\\TEXT.TXT"), AccessMode::kRead, handle), 0);
  EXPECT_EQ(handle, handles[3]);  // the lowest free number again
  for (FileHandle open : handles) DosClose(open);
}

TEST_F(DosFiles, ANewStartClosesWhatTheLastRunLeftOpen) {
  FileHandle left_open;
  ASSERT_EQ(DosCreate(Dos("DATA\\OFFEN.TXT"), left_open), 0);
  Start("c");
  uint16_t done = 0;
  EXPECT_EQ(DosWrite(left_open, reinterpret_cast<const uint8_t*>("x"), 1, done), 6);
  int opened = 0;
  FileHandle handle;
  for (; opened < 15; ++opened)
    if (DosOpen(Dos("DATA\\TEXT.TXT"), AccessMode::kRead, handle) != 0) break;
  EXPECT_EQ(opened, 15);
  Start("c");
}

TEST_F(DosFiles, NewProgramsAreExecutableOtherFilesNot) {
  umask(027);
  struct Case {
    const char* name;
    fs::perms mode;
  } cases[] = {
      {"START.EXE", fs::perms(0750)}, {"setup.bat", fs::perms(0750)}, {"Tool.Com", fs::perms(0750)},
      {"MENU.DAT", fs::perms(0640)},  {"EXE", fs::perms(0640)},       {"EXE.TXT", fs::perms(0640)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(WriteWhole(c.name, "MZ"), 0);
    EXPECT_EQ(fs::status(Path("c") / c.name).permissions(), c.mode);
  }
  // Replacing keeps the mode the file has.
  fs::permissions(Path("c/MENU.DAT"), fs::perms(0600));
  ASSERT_EQ(WriteWhole("menu.dat", "neu"), 0);
  EXPECT_EQ(fs::status(Path("c/MENU.DAT")).permissions(), fs::perms(0600));
  // A program that was there without execute bits can be run once it is replaced.
  fs::permissions(Path("c/START.EXE"), fs::perms(0644));
  ASSERT_EQ(WriteWhole("start.exe", "MZ neu"), 0);
  EXPECT_EQ(fs::status(Path("c/START.EXE")).permissions(), fs::perms(0754));
}

// A finished file takes the place of the old one in one step, under the old one's spelling
// and with its mode; a program becomes runnable.
TEST_F(DosFiles, ReplaceFilePutsTheFinishedFileInPlace) {
  Write("c/Start.exe", "old");
  fs::permissions(Path("c/Start.exe"), fs::perms(0640));
  Write("c/START.$$$", "new");
  Write("c/MENU.$$$", "menu");
  EXPECT_EQ(platform::DosReplaceFile(Dos("START.$$$"), Dos("C:\\start.exe")), 0);
  EXPECT_EQ(platform::DosReplaceFile(Dos("menu.$$$"), Dos("MENU.DAT")), 0);
  EXPECT_EQ(Names("c"), (std::vector<std::string>{"DATA", "MENU.DAT", "Start.exe"}));
  EXPECT_EQ(Read("c/Start.exe"), "new");
  EXPECT_EQ(fs::status(Path("c/Start.exe")).permissions(), fs::perms(0750));
  EXPECT_EQ(Read("c/MENU.DAT"), "menu");
  EXPECT_EQ(fs::status(Path("c/MENU.DAT")).permissions(), fs::perms(0644));

  fs::create_directories(Path("c/ORDNER"));
  struct Case {
    const char* from;
    const char* to;
    uint16_t code;
  } cases[] = {
      {"FEHLT.$$$", "FEHLT.TXT", 2}, {"MENU.DAT", "ORDNER", 5}, {"DATA", "X.TXT", 5},
      {"MENU.DAT", "X:\\X.TXT", 15}, {"MENU.DAT", "KEIN\\X.TXT", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DosReplaceFile(Dos(c.from), Dos(c.to)), c.code) << c.from << " " << c.to;
  EXPECT_EQ(Read("c/MENU.DAT"), "menu");
}

TEST_F(DosFiles, SameFileIsDecidedByTheFileNotItsSpelling) {
  Write("c/DATA/ÄRGER.TXT", "a");
  Write("c/DATA/OTHER.TXT", "0123456789");
  fs::create_hard_link(Path("c/DATA/TEXT.TXT"), Path("c/DATA/LINK.TXT"));
  struct Case {
    const char* first;
    const char* second;
    bool same;
  } cases[] = {
      {"DATA\\TEXT.TXT", "c:\\data\\.\\text.txt", true},
      {"DATA\\TEXT.TXT", "DATA\\..\\DATA\\TEXT.TXT", true},
      {"DATA\\TEXT.TXT", "DATA\\LINK.TXT", true},
      {"DATA\\ÄRGER.TXT", "data\\ärger.txt", true},
      {"DATA\\TEXT.TXT", "DATA\\OTHER.TXT", false},
      {"DATA\\FEHLT.TXT", "DATA\\FEHLT.TXT", false},
      {"DATA", "DATA", false},
      {"LPT1", "LPT1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DosSameFile(Dos(c.first), Dos(c.second)), c.same) << c.first << " " << c.second;
}

// A FIFO where a file is expected (the menu data file, the overview text, the catalogue) is
// refused at once instead of waiting for a writer or reader that never comes.
TEST_F(DosFiles, OnlyRegularFilesOpenAsFiles) {
  ASSERT_EQ(mkfifo(Path("c/DATA/ROHR.DAT").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::function<uint16_t()> step;
  } cases[] = {
      {"open to read", [] { FileHandle h; return DosOpen(Dos("C:\\DATA\\ROHR.DAT"), AccessMode::kRead, h); }},
      {"open to write", [] { FileHandle h; return DosOpen(Dos("C:\\DATA\\ROHR.DAT"), AccessMode::kWrite, h); }},
      {"open both ways", [] { FileHandle h; return DosOpen(Dos("C:\\DATA\\ROHR.DAT"), AccessMode::kReadWrite, h); }},
      {"replace", [] { FileHandle h; return DosCreate(Dos("C:\\DATA\\ROHR.DAT"), h); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t code = 0;
    EXPECT_TRUE(FinishesWithoutWaiting(Path("c/DATA/ROHR.DAT"), [&] { code = c.step(); }));
    EXPECT_EQ(code, 5);
  }
  EXPECT_EQ(platform::DosFindFile(Dos("C:\\DATA\\ROHR.DAT")), 18);
  std::string content;
  EXPECT_EQ(ReadWhole("C:\\DATA\\TEXT.TXT", content), 0);  // a file opens as before, and blocks nothing
  EXPECT_EQ(content, "0123456789");
}

TEST_F(DosFiles, FindFileLooksForFilesOnly) {
  fs::create_directories(Path("c/ORDNER"));
  DosChangeDirectory(Dos("DATA"));
  struct Case {
    const char* name;
    uint16_t code;
  } cases[] = {
      {"TEXT.TXT", 0}, {"text.txt", 0}, {"C:\\DATA\\TEXT.TXT", 0}, {"FEHLT.TXT", 18},
      {"..\\ORDNER", 18}, {"KEIN\\TEXT.TXT", 2}, {"X:TEXT.TXT", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DosFindFile(Dos(c.name)), c.code) << c.name;
}

// A partial file is another program's while it writes it and until it puts it in place, its
// handle closed or not: no delete removes it. One whose program was killed can be removed. A
// read-only file is neither deleted nor replaced, as in DOS.
TEST_F(DosFiles, APartialFileIsDeletedOnlyOnceItsProgramIsGone) {
  int ready[2], go_on[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go_on), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    FileHandle handle;
    uint16_t done = 0;
    if (platform::DosCreateNew(Dos("NEU.$$$"), handle) != 0 || Put(handle, "neu", done) != 0) _exit(2);
    if (write(ready[1], "w", 1) != 1) _exit(3);
    char step;
    if (read(go_on[0], &step, 1) != 1) _exit(4);
    DosClose(handle);
    if (write(ready[1], "c", 1) != 1) _exit(5);
    if (read(go_on[0], &step, 1) != 1) _exit(6);
    _exit(platform::DosReplaceFile(Dos("NEU.$$$"), Dos("NEU.TXT")));
  }
  char step;
  ASSERT_EQ(read(ready[0], &step, 1), 1);
  EXPECT_EQ(platform::DosDelete(Dos("NEU.$$$")), 5) << "while it is written";
  ASSERT_EQ(write(go_on[1], "1", 1), 1);
  ASSERT_EQ(read(ready[0], &step, 1), 1);
  EXPECT_EQ(platform::DosDelete(Dos("NEU.$$$")), 5) << "closed, not yet in place";
  ASSERT_EQ(write(go_on[1], "2", 1), 1);
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Read("c/NEU.TXT"), "neu");

  const pid_t killed = fork();
  if (killed == 0) {
    FileHandle handle;
    _exit(platform::DosCreateNew(Dos("ALT.$$$"), handle));
  }
  waitpid(killed, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(platform::DosDelete(Dos("ALT.$$$")), 0) << "left by a program that is gone";

  Write("c/FEST.TXT", "fest");
  fs::permissions(Path("c/FEST.TXT"), fs::perms(0444));
  EXPECT_EQ(platform::DosDelete(Dos("FEST.TXT")), 5);
  Write("c/FEST.NEU", "neu");
  EXPECT_EQ(platform::DosReplaceFile(Dos("FEST.NEU"), Dos("FEST.TXT")), 5) << "nor replaced, whoever runs it";
  EXPECT_EQ(Read("c/FEST.TXT"), "fest");
  for (int fd : {ready[0], ready[1], go_on[0], go_on[1]}) close(fd);
}

// A partial file of ours that was removed under us, and another at its name since, is not put
// in place as if it were ours.
TEST_F(DosFiles, APartialFileTakenAwayIsNotReplacedByAnother) {
  FileHandle handle;
  ASSERT_EQ(platform::DosCreateNew(Dos("NEU.$$$"), handle), 0);
  EXPECT_EQ(DosClose(handle), 0);
  fs::remove(Path("c/NEU.$$$"));
  Write("c/NEU.$$$", "another's");
  EXPECT_EQ(platform::DosReplaceFile(Dos("NEU.$$$"), Dos("NEU.TXT")), 2);
  EXPECT_FALSE(Exists("c/NEU.TXT"));
  EXPECT_EQ(Read("c/NEU.$$$"), "another's");
}

// Only the file put in place last is taken as one that a signal removes, and only until it
// is deleted: a file of the user's at such a name is never removed.
TEST_F(DosFiles, OnlyTheFilePutInPlaceLastIsRemovedOnASignal) {
  auto place = [](const char* partial, const char* final_name) {
    FileHandle handle;
    ASSERT_EQ(platform::DosCreateNew(Dos(partial), handle), 0);
    ASSERT_EQ(DosClose(handle), 0);
    ASSERT_EQ(platform::DosReplaceFile(Dos(partial), Dos(final_name)), 0);
  };
  place("ALT.$$$", "ALT.EXE");
  place("NEU.$$$", "NEU.EXE");
  Write("c/MEINS.EXE", "mine");
  platform::DosNoteTemporaryFile(Dos("ALT.EXE"));    // put in place, but not last
  platform::DosNoteTemporaryFile(Dos("MEINS.EXE"));  // never put in place
  platform::DosNoteTemporaryFile(Dos("neu.exe"));
  host::RemoveUnfinishedFiles();
  EXPECT_EQ(Names("c"), (std::vector<std::string>{"ALT.EXE", "DATA", "MEINS.EXE"}));

  place("ZWEI.$$$", "ZWEI.EXE");
  platform::DosNoteTemporaryFile(Dos("ZWEI.EXE"));
  ASSERT_EQ(platform::DosDelete(Dos("ZWEI.EXE")), 0);
  Write("c/ZWEI.EXE", "mine");
  platform::DosNoteTemporaryFile(Dos("ZWEI.EXE"));
  host::RemoveUnfinishedFiles();
  EXPECT_EQ(Read("c/ZWEI.EXE"), "mine");
}

}  // namespace
}  // namespace dos_test
