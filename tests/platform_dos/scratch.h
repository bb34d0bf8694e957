// A scratch tree for the drive layer's tests: a temporary directory, the DOS variables of the
// environment cleared (and restored afterwards), and small file helpers.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/cp437_names.h"
#include "platform/host/drives.h"
#include "platform/host/file_faults.h"
#include "platform/platform.h"
#include "tests/support/directory_names.h"

namespace dos_test {
namespace fs = std::filesystem;

inline Text255 Dos(std::string_view utf8) {
  Text255 text;
  host::Utf8ToText(utf8, text);
  return text;
}

inline std::string Utf8(TextView text) { return host::Cp437ToUtf8(text); }

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dos-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    previous_ = fs::current_path();
    previous_umask_ = umask(022);
    std::vector<std::string> names = {"DOSPRINTER", "XDG_DATA_HOME", "HOME", "COMSPEC", "PATH"};
    for (char letter = 'A'; letter <= 'Z'; ++letter) names.push_back(std::string("DOSDRIVE_") + letter);
    for (const auto& name : names) {
      const char* value = getenv(name.c_str());
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      if (name != "PATH" && name != "HOME") unsetenv(name.c_str());
    }
    setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    host::ResetFaults();
  }

  void TearDown() override {
    host::ResetFaults();
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    umask(previous_umask_);
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  fs::path Path(const fs::path& relative) const { return root_ / relative; }

  // Makes the folder (relative to the root) and maps the drive letter to it.
  fs::path Map(char letter, const fs::path& relative) {
    fs::create_directories(Path(relative));
    setenv((std::string("DOSDRIVE_") + letter).c_str(), Path(relative).c_str(), 1);
    return Path(relative);
  }
  void MapRaw(char letter, const std::string& value) {
    setenv((std::string("DOSDRIVE_") + letter).c_str(), value.c_str(), 1);
  }

  // Changes into the folder (made when missing) and reads the mapping.
  void Start(const fs::path& relative = "medium") {
    fs::create_directories(Path(relative));
    fs::current_path(Path(relative));
    host::DrivesInit();
  }

  void Write(const fs::path& relative, std::string_view bytes) const {
    fs::path path = Path(relative);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string Read(const fs::path& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool Exists(const fs::path& relative) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(Path(relative), ignored));
  }

  // The names in a folder, sorted.
  std::vector<std::string> Names(const fs::path& relative) const { return test_support::DirectoryNames(Path(relative)); }

  fs::path root_;

 private:
  fs::path previous_;
  mode_t previous_umask_ = 022;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Opens, reads all (up to 4 KB) and closes; the DOS code of the first failing step.
inline uint16_t ReadWhole(std::string_view dos_name, std::string& content) {
  content.clear();
  platform::FileHandle handle;
  if (uint16_t code = platform::DosOpen(Dos(dos_name), platform::AccessMode::kRead, handle)) return code;
  uint8_t buffer[4096];
  uint16_t done = 0;
  uint16_t code = platform::DosRead(handle, buffer, sizeof buffer, done);
  content.assign(reinterpret_cast<char*>(buffer), done);
  platform::DosClose(handle);
  return code;
}

// Creates, writes and closes; the DOS code of the first failing step.
inline uint16_t WriteWhole(std::string_view dos_name, std::string_view bytes) {
  platform::FileHandle handle;
  if (uint16_t code = platform::DosCreate(Dos(dos_name), handle)) return code;
  uint16_t done = 0;
  uint16_t code = platform::DosWrite(handle, reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<uint16_t>(bytes.size()), done);
  uint16_t closed = platform::DosClose(handle);
  if (code == 0 && done != bytes.size()) code = 101;
  return code ? code : closed;
}

// Runs the step and tells whether it came back without waiting on the FIFO. One that waits is
// released by opening the FIFO's other ends, so that the test fails instead of hanging.
inline bool FinishesWithoutWaiting(const fs::path& fifo, const std::function<void()>& step) {
  std::future<void> done = std::async(std::launch::async, step);
  if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready) return true;
  int release = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  done.wait();
  if (release >= 0) close(release);
  return false;
}

inline std::string CurrentDirectory(uint8_t drive = 0) {
  Text255 path;
  if (platform::DosCurrentDirectory(drive, path) != 0) return "<error>";
  return Utf8(path);
}

}  // namespace dos_test
