// DOS paths onto host paths: drive prefix, backslashes or slashes, "." and "..", names in any
// case, and never a step outside the drive's directory.
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/host/cp437_names.h"
#include "platform/host/dos_paths.h"

namespace host {
namespace {

bool IsSeparator(uint8_t ch) { return ch == '\\' || ch == '/'; }

bool Inside(const std::string& real, const std::string& real_root) {
  if (real_root == "/") return true;
  return real == real_root ||
         (real.size() > real_root.size() && real.compare(0, real_root.size(), real_root) == 0 &&
          real[real_root.size()] == '/');
}

// 0 when the entry at path stays inside the drive: a plain entry, or a link whose target
// exists and lies inside; 5 otherwise.
uint16_t CheckConfined(const std::string& path, const std::string& real_root) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return DosErrorFromErrno(errno);
  if (!S_ISLNK(info.st_mode)) return 0;
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return 5;
  return Inside(buffer, real_root) ? 0 : 5;
}

}  // namespace

std::string DosPath::HostPath() const {
  if (!existing.empty()) return directory + "/" + existing;
  if (!name.empty()) return directory + "/" + name;
  return directory;
}

bool FindAnyCase(const std::string& host_directory, const std::string& utf8_name, std::string& found) {
  struct stat info;
  if (utf8_name.empty() || utf8_name == "." || utf8_name == "..") return false;
  if (lstat((host_directory + "/" + utf8_name).c_str(), &info) == 0) {
    found = utf8_name;
    return true;
  }
  std::string wanted;
  if (!Utf8ToCp437(utf8_name, wanted)) return false;
  DIR* dir = opendir(host_directory.c_str());
  if (!dir) return false;
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string name437;
    if (Utf8ToCp437(name, name437) && SameNameAnyCase(name437, wanted)) matches.push_back(name);
  }
  closedir(dir);
  if (matches.empty()) return false;
  found = *std::min_element(matches.begin(), matches.end());
  return true;
}

uint16_t ResolveDosPath(TextView path, DosPath& out) {
  out = DosPath{};
  size_t length = path.length;
  for (size_t i = 0; i < length; ++i)
    if (path.chars[i] == 0) length = i;  // DOS names end at a NUL
  size_t i = 0;
  uint8_t drive = CurrentDrive();
  if (length >= 2 && path.chars[1] == ':') {
    uint8_t letter = FoldCase437(path.chars[0]);
    if (letter < 'A' || letter > 'Z') return 15;
    drive = static_cast<uint8_t>(letter - 'A');
    i = 2;
  }
  std::string root;
  if (uint16_t code = DriveRoot(drive, root)) return code;
  char buffer[PATH_MAX];
  if (!realpath(root.c_str(), buffer)) return 152;
  const std::string real_root = buffer;

  std::vector<std::string> logical;
  if (i >= length || !IsSeparator(path.chars[i])) logical = DriveDirectory(drive);
  bool ends_in_name = false;
  while (i < length) {
    size_t start = i;
    while (i < length && !IsSeparator(path.chars[i])) ++i;
    std::string token(reinterpret_cast<const char*>(path.chars + start), i - start);
    ends_in_name = false;
    if (i < length) ++i;  // the separator
    if (token.empty() || token == ".") continue;
    if (token == "..") {
      if (!logical.empty()) logical.pop_back();  // at the root ".." stays there
      continue;
    }
    logical.push_back(Cp437ToUtf8(reinterpret_cast<const uint8_t*>(token.data()), token.size()));
    ends_in_name = i == length && !IsSeparator(path.chars[length - 1]);
  }
  if (ends_in_name) {
    out.name = logical.back();
    logical.pop_back();
  }

  out.drive = drive;
  std::string directory = real_root == "/" ? std::string() : real_root;
  for (const auto& component : logical) {
    std::string found;
    if (!FindAnyCase(directory.empty() ? "/" : directory, component, found)) return 3;
    std::string next = directory + "/" + found;
    if (uint16_t code = CheckConfined(next, real_root)) return code;
    struct stat info;
    if (stat(next.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 3;
    directory = next;
    out.components.push_back(found);
  }
  out.directory = directory.empty() ? "/" : directory;
  if (!out.name.empty()) {
    std::string found;
    if (FindAnyCase(out.directory, out.name, found)) {
      if (uint16_t code = CheckConfined(out.directory + "/" + found, real_root)) return code;
      out.existing = found;
    }
  }
  return 0;
}

uint16_t DosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case EROFS:
      return 150;
    default:
      return 162;  // EIO, ENXIO, ENODEV and what else a device may answer
  }
}

}  // namespace host
