// Where pack's archive and medium's image go: files are replaced, block devices written into,
// everything else refused; and the bytes a block device gets.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/kit/child_process.h"
#include "tests/support/directory_names.h"
#include "tools/output/output_target.h"

namespace {

namespace fs = std::filesystem;
using kit_test::ReadFile;
using kit_test::ScratchDirectory;
using kit_test::WriteFile;
using output_target::Way;

TEST(OutputTarget, FilesAndLinksAreReplacedBlockDevicesWrittenIntoAndTheRestRefused) {
  ScratchDirectory scratch;
  WriteFile(scratch / "file", "alt");
  fs::create_directory(scratch / "folder");
  fs::create_symlink(scratch / "file", scratch / "link-to-file");
  fs::create_symlink(scratch / "nowhere", scratch / "dangling-link");
  fs::create_directory_symlink(scratch / "folder", scratch / "link-to-folder");
  fs::create_symlink("/dev/full", scratch / "link-to-full");
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socket_path = scratch / "socket";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    std::string target;
    Way way;
    const char* refusal;
  };
  const Case cases[] = {
      {scratch / "missing", Way::kReplaceFile, ""},
      {scratch / "file", Way::kReplaceFile, ""},
      {scratch / "link-to-file", Way::kReplaceFile, ""},
      {scratch / "dangling-link", Way::kReplaceFile, ""},
      {scratch / "link-to-folder", Way::kReplaceFile, ""},  // the link goes, the folder stays
      {scratch / "folder", Way::kRefused, "a directory"},
      {scratch / "fifo", Way::kRefused, "a FIFO"},
      {scratch / "socket", Way::kRefused, "a socket"},
      {"/dev/null", Way::kRefused, "a character device"},
      {scratch / "link-to-full", Way::kRefused, "a character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    output_target::Plan plan = output_target::PlanFor(c.target);
    EXPECT_EQ(plan.way, c.way);
    EXPECT_EQ(plan.refusal, c.refusal);
  }
  close(listener);

  // A block device, named or reached through a link, keeps its node.
  struct stat device {}, link {};
  device.st_mode = S_IFBLK | 0660;
  link.st_mode = S_IFLNK | 0777;
  EXPECT_EQ(output_target::PlanFor(&device, &device).way, Way::kIntoDevice);
  EXPECT_EQ(output_target::PlanFor(&link, &device).way, Way::kIntoDevice);
}

// A regular file, opened as a device is (without truncating), stands in for one.
TEST(OutputTarget, ADeviceGetsTheOutputFromItsStartAndKeepsWhatLiesBeyond) {
  ScratchDirectory scratch;
  const std::string output(70000, 'n');  // more than one buffer of the copy
  WriteFile(scratch / "output", output);
  WriteFile(scratch / "device", std::string(100000, 'o'));
  int source = open((scratch / "output").c_str(), O_RDONLY);
  int device = open((scratch / "device").c_str(), O_WRONLY);
  ASSERT_GE(source, 0);
  ASSERT_GE(device, 0);
  lseek(device, 0, SEEK_END);
  std::string error;
  EXPECT_TRUE(output_target::CopyIntoDevice(source, device, error)) << error;
  close(device);
  EXPECT_EQ(ReadFile(scratch / "device"), output + std::string(30000, 'o'));

  // A device that takes no more says so.
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_FALSE(output_target::CopyIntoDevice(source, full, error));
  EXPECT_EQ(error, std::strerror(ENOSPC));
  close(full);
  close(source);
}

// The output for a device is made in the temporary directory, never beside the device; a
// target that is no longer a block device when the output is complete is not written.
TEST(OutputTarget, TheOutputForADeviceWaitsInTheTemporaryDirectory) {
  ScratchDirectory scratch, temporary_directory;
  const char* old_tmpdir = std::getenv("TMPDIR");
  std::string saved = old_tmpdir ? old_tmpdir : "";
  setenv("TMPDIR", temporary_directory.path().c_str(), 1);
  fs::create_directory(scratch / "dev");
  std::string target = scratch / "dev/fd0";
  WriteFile(target, "kein Laufwerk");
  output_target::Plan plan;
  plan.way = Way::kIntoDevice;
  std::string temporary, error;
  int fd = output_target::CreateTemporary(plan, target, temporary, error);
  ASSERT_GE(fd, 0) << error;
  EXPECT_EQ(fs::path(temporary).parent_path(), temporary_directory.path());
  EXPECT_EQ(test_support::DirectoryNames(scratch / "dev"), (std::vector<std::string>{"fd0"}));
  close(fd);
  EXPECT_FALSE(output_target::Finish(plan, temporary, target, error));
  EXPECT_NE(error.find("no longer a block device"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(target), "kein Laufwerk");
  EXPECT_TRUE(fs::is_empty(temporary_directory.path())) << "the output's file is removed";
  if (old_tmpdir)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
