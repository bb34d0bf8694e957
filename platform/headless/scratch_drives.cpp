// Scratch directories mapped as DOS drives for one test.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/headless/headless.h"
#include "platform/host/drives.h"

namespace headless {
namespace fs = std::filesystem;
namespace {

std::string DriveVariable(char letter) {
  // Clearing bit 20h turns a lower-case letter into its capital: 'c' (63h) becomes 'C' (43h),
  // which gives DOSDRIVE_C.
  return std::string("DOSDRIVE_") + static_cast<char>(letter & ~0x20);
}

}  // namespace

ScratchDrives::ScratchDrives(std::string_view letters) {
  std::string pattern = (fs::temp_directory_path() / "sammeldisk-XXXXXX").string();
  // mkdtemp writes the real name over the X's, so the pattern is the directory's path afterwards.
  // On failure root_ stays empty, which tells the destructor that there is nothing to undo.
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a scratch directory";
    return;
  }
  root_ = pattern;
  previous_directory_ = fs::current_path();
  std::vector<std::string> names = {"DOSPRINTER", "XDG_DATA_HOME"};
  for (char letter = 'A'; letter <= 'Z'; ++letter) names.push_back(DriveVariable(letter));
  for (const auto& name : names) {
    const char* value = getenv(name.c_str());
    // A variable that was unset is kept as nullopt, apart from one set to an empty text, so that
    // the destructor can restore either state exactly.
    saved_environment_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    // All 26 drive variables go, not just those of the given letters, so no mapping of the host's
    // environment reaches the test.
    unsetenv(name.c_str());
  }
  setenv("DOSPRINTER", Printer().c_str(), 1);
  setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
  fs::create_directories(Medium());
  for (char letter : letters) {
    fs::create_directories(Drive(letter));
    MapDrive(letter, Drive(letter).string());
  }
}

ScratchDrives::~ScratchDrives() {
  if (root_.empty()) return;
  std::error_code ignored;
  // The process leaves the scratch tree before the tree is removed. The error_code forms keep a
  // failed change or removal from throwing out of the destructor.
  fs::current_path(previous_directory_, ignored);
  for (const auto& [name, value] : saved_environment_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  fs::remove_all(root_, ignored);
}

fs::path ScratchDrives::Drive(char letter) const { return root_ / std::string(1, static_cast<char>(letter & ~0x20)); }

void ScratchDrives::MapDrive(char letter, const std::string& host_directory) {
  setenv(DriveVariable(letter).c_str(), host_directory.c_str(), 1);
}

void ScratchDrives::Start(const fs::path& start) {
  // A relative start lies below the scratch root; an absolute one would replace root_ in the
  // joined path.
  fs::current_path(root_ / start);
  host::DrivesInit();
}

void ScratchDrives::WriteFile(const fs::path& relative, std::string_view bytes) const {
  fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in its failed state and the write does nothing, so this one
  // check reports both cases.
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ScratchDrives::ReadFile(const fs::path& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << (root_ / relative);
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDrives::Exists(const fs::path& relative) const { return fs::exists(root_ / relative); }

}  // namespace headless
