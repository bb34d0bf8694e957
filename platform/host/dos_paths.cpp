// DOS paths onto host directories held open: drive prefix, backslashes or slashes, "." and
// "..", names in any case and cut to 8.3 as DOS cuts them, and never a step outside the
// drive's directory. Each step opens
// the next name from the directory before it without following a link, so no path string is
// ever resolved again between the check and the use.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/host/cp437_names.h"
#include "platform/host/dos_names.h"
#include "platform/host/dos_paths.h"

namespace host {
namespace {

// As many links as the host itself follows in one path.
constexpr int kMostLinks = 40;

bool IsSeparator(uint8_t ch) { return ch == '\\' || ch == '/'; }

int OpenStep(int directory, const std::string& name) {
  return openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

bool ReadLink(int directory, const std::string& name, std::string& target) {
  char buffer[PATH_MAX];
  ssize_t length = readlinkat(directory, name.c_str(), buffer, sizeof buffer);
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
  target.assign(buffer, static_cast<size_t>(length));
  return true;
}

std::vector<std::string> SplitHostPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The part of an absolute link target below the drive's root; false when it lies elsewhere.
bool BelowRoot(const DosPath& path, const std::string& target, std::string& below) {
  for (const std::string& root : {path.real_root, path.named_root}) {
    if (root.empty()) continue;
    if (root == "/") {
      below = target;
      return true;
    }
    if (target.compare(0, root.size(), root) == 0 && (target.size() == root.size() || target[root.size()] == '/')) {
      below = target.substr(root.size());
      return true;
    }
  }
  return false;
}

uint16_t StepInto(DosPath& path, const std::string& name, int& links);

// Walks a link's target from the directory that holds the link. With leaf, the last name is
// not entered but handed back (empty when the target ends in a directory); without, the
// whole target must be a directory, and is entered. A step out of the root or onto nothing
// is 5.
uint16_t WalkLinkTarget(DosPath& path, const std::string& target, int& links, std::string* leaf) {
  if (target.empty()) return 5;
  std::string relative = target;
  if (target[0] == '/') {
    if (!BelowRoot(path, target, relative)) return 5;
    path.steps.resize(1);
  }
  std::vector<std::string> parts = SplitHostPath(relative);
  if (leaf) leaf->clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (path.steps.size() == 1) return 5;
      path.steps.pop_back();
      continue;
    }
    bool last = i + 1 == parts.size();
    if (leaf && last) {
      *leaf = part;
      return 0;
    }
    if (StepInto(path, part, links) != 0) return 5;
  }
  return 0;
}

// Enters the directory of that host name, following a link inside the drive.
uint16_t StepInto(DosPath& path, const std::string& name, int& links) {
  UniqueFd fd(OpenStep(path.Directory(), name));
  if (!fd.Valid()) return errno == ENOENT ? 3 : DosErrorFromErrno(errno);
  struct stat info;
  if (fstat(fd.Get(), &info) != 0) return DosErrorFromErrno(errno);
  if (S_ISLNK(info.st_mode)) {
    std::string target;
    if (--links < 0 || !ReadLink(path.Directory(), name, target)) return 5;
    return WalkLinkTarget(path, target, links, nullptr);
  }
  if (!S_ISDIR(info.st_mode)) return 3;
  path.steps.push_back(DosPath::Step{std::move(fd), name});
  return 0;
}

// Follows the entry's links with the given budget.
uint16_t Follow(DosPath& path, int& links) {
  while (!path.existing.empty()) {
    struct stat info;
    if (StatEntryItself(path, info) != 0) return 5;
    if (!S_ISLNK(info.st_mode)) return 0;
    std::string target, leaf;
    if (--links < 0 || !ReadLink(path.Directory(), path.existing, target)) return 5;
    if (WalkLinkTarget(path, target, links, &leaf) != 0) return 5;
    path.existing = leaf.empty() ? "." : leaf;
  }
  return 0;
}

}  // namespace

DosPath CopyDosPath(const DosPath& path) {
  DosPath copy;
  copy.drive = path.drive;
  copy.components = path.components;
  copy.name = path.name;
  copy.existing = path.existing;
  copy.real_root = path.real_root;
  copy.named_root = path.named_root;
  for (const auto& step : path.steps) copy.steps.push_back(DosPath::Step{UniqueFd(fcntl(step.fd.Get(), F_DUPFD_CLOEXEC, 0)), step.name});
  return copy;
}

std::string DosPath::ProgramPath() const {
  std::string host = real_root == "/" ? std::string() : real_root;
  for (size_t i = 1; i < steps.size(); ++i) host += "/" + steps[i].name;
  if (!existing.empty() && existing != ".") host += "/" + existing;
  return host.empty() ? "/" : host;
}

bool FindAnyCaseAt(int directory, const std::string& utf8_name, std::string& found) {
  struct stat info;
  if (utf8_name.empty() || utf8_name == "." || utf8_name == "..") return false;
  if (fstatat(directory, utf8_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    found = utf8_name;
    return true;
  }
  std::string wanted;
  if (!Utf8ToCp437(utf8_name, wanted)) return false;
  int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return false;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return false;
  }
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

bool FindAnyCase(const std::string& host_directory, const std::string& utf8_name, std::string& found) {
  UniqueFd directory(open(host_directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return directory.Valid() && FindAnyCaseAt(directory.Get(), utf8_name, found);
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
  UniqueFd root_fd(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  char buffer[PATH_MAX];
  if (!root_fd.Valid() || !realpath(root.c_str(), buffer)) return 152;
  out.real_root = buffer;
  out.named_root = root;
  out.steps.push_back(DosPath::Step{std::move(root_fd), std::string()});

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
    // The name DOS would look for, never the one the host would take as it stands.
    std::string kept;
    if (!DosNamePart(token, kept)) return kRefusedName;
    ends_in_name = i == length && !IsSeparator(path.chars[length - 1]);
    if (!ends_in_name && DeviceOfPart(kept) != DosDevice::kNone) return kRefusedName;
    logical.push_back(Cp437ToUtf8(reinterpret_cast<const uint8_t*>(kept.data()), kept.size()));
  }
  if (ends_in_name) {
    out.name = logical.back();
    logical.pop_back();
  }

  out.drive = drive;
  int links = kMostLinks;
  for (const auto& component : logical) {
    std::string found;
    if (!FindAnyCaseAt(out.Directory(), component, found)) return 3;
    if (uint16_t code = StepInto(out, found, links)) return code;
    out.components.push_back(found);
  }
  if (!out.name.empty()) {
    std::string found;
    if (FindAnyCaseAt(out.Directory(), out.name, found)) {
      out.existing = found;
      // A link here must lead somewhere inside, whether or not the caller follows it.
      DosPath check = CopyDosPath(out);
      if (Follow(check, links) != 0) return 5;
    }
  }
  return 0;
}

int StatEntryItself(const DosPath& path, struct stat& info) {
  return fstatat(path.Directory(), path.existing.c_str(), &info, AT_SYMLINK_NOFOLLOW);
}

uint16_t StatEntry(DosPath& path, struct stat& info) {
  if (!path.Exists()) return 2;
  int links = kMostLinks;
  if (Follow(path, links) != 0) return 5;
  if (StatEntryItself(path, info) != 0) return DosErrorFromErrno(errno);
  return 0;
}

int OpenEntry(DosPath& path, int flags) {
  int links = kMostLinks;
  for (;;) {
    if (Follow(path, links) != 0) {
      errno = EACCES;
      return -1;
    }
    int fd = openat(path.Directory(), path.existing.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    // A link put in place since: follow it, and check it, like any other.
    if (fd < 0 && errno == ELOOP && links-- > 0) continue;
    return fd;
  }
}

uint16_t OpenNamedDirectory(DosPath& path, UniqueFd& directory) {
  if (path.name.empty()) {
    directory.Reset(fcntl(path.Directory(), F_DUPFD_CLOEXEC, 0));
    return directory.Valid() ? 0 : DosErrorFromErrno(errno);
  }
  if (!path.Exists()) return 3;
  directory.Reset(OpenEntry(path, O_PATH | O_DIRECTORY));
  return directory.Valid() ? 0 : 3;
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
