// The sample's DOS archive unpacked on the host leaves the same files as its own unpacking
// program leaves in DOSBox.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/foreign_archive.h"
#include "tests/dos/dosbox_rig.h"
#include "tests/kit/child_process.h"
#include "tests/support/directory_names.h"

namespace {

namespace fs = std::filesystem;
using test_support::TreeNames;

int UnpackOnTheHost(const std::string& archive, const fs::path& directory) {
  pid_t pid = fork();
  if (pid == 0) {
    int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, STDIN_FILENO), dup2(quiet, STDOUT_FILENO);
    if (chdir(directory.c_str()) != 0) _exit(99);
    _exit(posix::UnpackDosArchive(open(archive.c_str(), O_RDONLY | O_CLOEXEC)));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SampleDosArchive, UnpacksOnTheHostAsInDosBox) {
  for (const char* name : {"GRUSS.EXE", "UHR.EXE"}) {
    SCOPED_TRACE(name);
    const std::string archive = std::string(SAMPLE_DOS_MEDIUM) + "/" + name;
    dosrig::Machine dos;
    dos.WriteFile('A', name, kit_test::ReadFile(archive));
    dos.WriteFile('D', "ZIEL/.keep", "");
    dos.Line("D:");
    dos.Line("CD \\ZIEL");
    dos.Program(std::string("A:\\") + name);
    dosrig::Result result = dos.Run();
    ASSERT_TRUE(result.finished) << result.log;
    ASSERT_EQ(result.exit_codes, std::vector<int>{0});
    fs::remove(dos.Drive('D') / "ZIEL/.keep");

    kit_test::ScratchDirectory host;
    {
      int fd = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
      EXPECT_TRUE(posix::IsUnpackableDosArchive(fd));
      close(fd);
    }
    ASSERT_EQ(UnpackOnTheHost(archive, host.path()), 0);
    std::vector<std::string> names = TreeNames(host.path());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(TreeNames(dos.Drive('D') / "ZIEL"), names);
    for (const std::string& file : names) {
      if (!fs::is_regular_file(fs::path(host.path()) / file)) continue;
      EXPECT_TRUE(kit_test::ReadFile(host / file) == dos.ReadFile('D', "ZIEL/" + file)) << file;
    }
  }
}

}  // namespace
