// The drive table: which host directory each DOS drive stands for, which drive is current,
// and each drive's own current directory.
#include "platform/host/drives.h"

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/host/cp437_names.h"
#include "platform/host/dos_names.h"
#include "platform/host/dos_paths.h"

namespace host {
namespace {

enum class DriveKind : uint8_t { kAbsent, kMapped, kDefault };

struct Drive {
  DriveKind kind = DriveKind::kAbsent;
  bool set_empty = false;  // DOSDRIVE_x was set to nothing: the user said there is no such drive
  std::string root;        // absolute host path
  std::vector<std::string> directory;
};

struct DriveTable {
  bool initialised = false;
  uint8_t current = 2;
  Drive drives[kDriveCount];
};

DriveTable& Table() {
  static DriveTable table;
  return table;
}

void EnsureInitialised() {
  if (!Table().initialised) DrivesInit();
}

std::string Variable(uint8_t drive) { return std::string("DOSDRIVE_") + static_cast<char>('A' + drive); }

std::string WorkingDirectory() {
  std::error_code error;
  std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? std::string("/") : cwd.string();
}

std::string Absolute(const std::string& path, const std::string& cwd) {
  if (!path.empty() && path[0] == '/') return path;
  return cwd + "/" + path;
}

std::string DefaultDriveC() {
  std::string data = DataHome();
  return data.empty() ? data : data + "/sammeldisk/C";
}

bool RealPath(const std::string& path, std::string& real) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return false;
  real = buffer;
  return true;
}

std::vector<std::string> SplitBelow(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The drive whose directory holds the working directory, the deepest one when mappings nest.
bool FindStartDrive(const std::string& cwd, uint8_t& drive, std::vector<std::string>& below) {
  size_t best = 0;
  bool found = false;
  for (uint8_t d = 0; d < kDriveCount; ++d) {
    const Drive& entry = Table().drives[d];
    std::string real;
    if (entry.kind == DriveKind::kAbsent || !RealPath(entry.root, real)) continue;
    bool inside = cwd == real || real == "/" ||
                  (cwd.size() > real.size() && cwd.compare(0, real.size(), real) == 0 && cwd[real.size()] == '/');
    if (!inside || (found && real.size() <= best)) continue;
    found = true;
    best = real.size();
    drive = d;
    below = SplitBelow(cwd.substr(real == "/" ? 0 : real.size()));
  }
  return found;
}

// Whether DOS can name the directory below a drive's root: every name in code page 437, one
// that DOS keeps as it is (8.3, no character it refuses, no device), and the whole within the
// 63 characters of a DOS current directory. Else the program could not change back to where
// it started.
bool DosCanSpell(const std::vector<std::string>& below) {
  constexpr size_t kLongestDosDirectory = 63;
  size_t length = 0;
  for (const auto& name : below) {
    std::string name437, kept;
    if (!Utf8ToCp437(name, name437) || name437.find('\\') != std::string::npos) return false;
    if (!DosNamePart(name437, kept) || !SameNameAnyCase(kept, name437) || DeviceOfPart(kept) != DosDevice::kNone)
      return false;
    length += name437.size() + (length ? 1 : 0);
  }
  return length <= kLongestDosDirectory;
}

}  // namespace

std::string DataHome() {
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = getenv("HOME");
  if (!home || !home[0]) {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || !home[0]) return {};
  return std::string(home) + "/.local/share";
}

void DrivesInit() {
  CloseAllHandles();
  DriveTable& table = Table();
  table = DriveTable{};
  table.initialised = true;
  std::string cwd = WorkingDirectory();
  for (uint8_t d = 0; d < kDriveCount; ++d) {
    Drive& entry = table.drives[d];
    const char* value = getenv(Variable(d).c_str());
    if (value && value[0]) {
      entry.kind = DriveKind::kMapped;
      entry.root = Absolute(value, cwd);
    } else if (value) {
      entry.set_empty = true;
    } else if (d == 2) {
      entry.kind = DriveKind::kDefault;
      entry.root = DefaultDriveC();
    }
  }
  uint8_t start = 0;
  std::vector<std::string> below;
  if (FindStartDrive(cwd, start, below) && DosCanSpell(below)) {
    table.current = start;
    table.drives[start].directory = below;
    return;
  }
  // The working directory becomes the medium: A:, or the first letter after it that the
  // environment leaves free. So does one inside a drive that DOS cannot spell, whose root then
  // stands for it.
  uint8_t medium = 0;
  while (medium < kDriveCount - 1 &&
         (table.drives[medium].kind != DriveKind::kAbsent || table.drives[medium].set_empty))
    ++medium;
  table.drives[medium] = Drive{DriveKind::kMapped, false, cwd, {}};
  table.current = medium;
}

uint16_t OpenCurrentDirectory(UniqueFd& directory) {
  EnsureInitialised();
  DosPath here;
  static const uint8_t kDot = '.';
  if (uint16_t code = ResolveDosPath(TextView{&kDot, 1}, here)) return code;
  return OpenNamedDirectory(here, directory);
}

std::string CurrentHostDirectory() {
  UniqueFd directory;
  if (OpenCurrentDirectory(directory) != 0) return {};
  char buffer[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(directory.Get());
  ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

void ExportDrives() {
  EnsureInitialised();
  for (uint8_t d = 0; d < kDriveCount; ++d) {
    const Drive& entry = Table().drives[d];
    std::string name = Variable(d);
    if (entry.kind != DriveKind::kAbsent && !entry.root.empty()) {
      setenv(name.c_str(), entry.root.c_str(), 1);
    } else if (entry.set_empty) {
      setenv(name.c_str(), "", 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

bool DriveExists(uint8_t drive) {
  EnsureInitialised();
  return drive < kDriveCount && Table().drives[drive].kind != DriveKind::kAbsent;
}

uint16_t DriveRoot(uint8_t drive, std::string& root) {
  if (!DriveExists(drive)) return 15;
  const Drive& entry = Table().drives[drive];
  root = entry.root;
  if (root.empty()) return 152;
  if (entry.kind == DriveKind::kDefault) {
    std::error_code ignored;
    std::filesystem::create_directories(root, ignored);
  }
  struct stat info;
  if (stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || access(root.c_str(), X_OK) != 0) return 152;
  return 0;
}

uint8_t CurrentDrive() {
  EnsureInitialised();
  return Table().current;
}

void SetCurrentDrive(uint8_t drive) {
  if (DriveExists(drive)) Table().current = drive;
}

std::vector<std::string>& DriveDirectory(uint8_t drive) {
  EnsureInitialised();
  return Table().drives[drive < kDriveCount ? drive : 0].directory;
}

}  // namespace host
