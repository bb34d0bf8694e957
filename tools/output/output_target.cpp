#include "tools/output/output_target.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tools/output/ending_signals.h"
#include "tools/pack/write_all.h"

namespace fs = std::filesystem;

namespace output_target {

Plan PlanFor(const struct stat* own, const struct stat* end) {
  Plan plan;
  if (!own) return plan;
  mode_t type = (end ? end->st_mode : own->st_mode) & S_IFMT;
  const char* refusal = nullptr;
  if (type == S_IFBLK)
    plan.way = Way::kIntoDevice;
  else if (type == S_IFCHR)
    refusal = "a character device";
  else if (type == S_IFIFO)
    refusal = "a FIFO";
  else if (type == S_IFSOCK)
    refusal = "a socket";
  else if (S_ISDIR(own->st_mode))
    refusal = "a directory";
  if (refusal) plan.way = Way::kRefused, plan.refusal = refusal;
  return plan;
}

Plan PlanFor(const std::string& target) {
  struct stat own, end;
  bool exists = lstat(target.c_str(), &own) == 0;
  bool leads_somewhere = exists && stat(target.c_str(), &end) == 0;
  return PlanFor(exists ? &own : nullptr, leads_somewhere ? &end : nullptr);
}

std::string Refusal(const Plan& plan, const std::string& target, const std::string& what) {
  return "refusing " + target + ": it is " + plan.refusal + ", and " + what +
         " goes only into a file or onto a block device; nothing written";
}

int CreateTemporary(const Plan& plan, const std::string& target, std::string& temporary, std::string& error) {
  fs::path directory;
  std::string name;
  if (plan.way == Way::kIntoDevice) {
    std::error_code code;
    directory = fs::temp_directory_path(code);
    if (code) directory = "/tmp";
    name = "sammeldisk-" + fs::path(target).filename().string();
  } else {
    directory = fs::path(target).parent_path();
    if (directory.empty()) directory = ".";
    name = "." + fs::path(target).filename().string();
  }
  temporary = (directory / name).string() + ".XXXXXX";
  ending_signals::Hold hold;
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = (plan.way == Way::kIntoDevice ? "cannot create a file in " + directory.string()
                                          : "cannot create a file beside " + target) +
            ": " + std::strerror(errno);
    return -1;
  }
  if (!ending_signals::SetTemporaryFile(temporary)) {
    unlink(temporary.c_str());
    close(fd);
    error = "the name " + target + " is too long";
    return -1;
  }
  return fd;
}

bool CopyIntoDevice(int source, int device, std::string& error) {
  char buffer[65536];
  off_t at = 0;
  if (lseek(device, 0, SEEK_SET) != 0) {
    error = std::strerror(errno);
    return false;
  }
  while (true) {
    ssize_t got = pread(source, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    errno = 0;
    if (!WriteAll(device, buffer, static_cast<size_t>(got))) {
      // A device that ends before the output does says so with a short write, not an error.
      error = errno ? std::strerror(errno) : "the device is too small";
      return false;
    }
    at += got;
  }
  if (fsync(device) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

namespace {

bool SizeOf(int fd, uint64_t& size) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool WriteIntoDevice(const std::string& temporary, const std::string& target, std::string& error) {
  int source = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) {
    error = "cannot read " + temporary + ": " + std::strerror(errno);
    return false;
  }
  // O_EXCL on a block device: not while it is mounted or otherwise in use.
  int device = open(target.c_str(), O_WRONLY | O_EXCL | O_NOCTTY | O_CLOEXEC);
  struct stat info;
  bool ok = false;
  if (device < 0) {
    error = "cannot open " + target + ": " + std::strerror(errno);
  } else if (fstat(device, &info) != 0 || !S_ISBLK(info.st_mode)) {
    error = "refusing " + target + ": it is no longer a block device; nothing written";
  } else if (uint64_t room = 0, size = 0; ioctl(device, BLKGETSIZE64, &room) == 0 && SizeOf(source, size) && room < size) {
    error = "refusing " + target + ": it holds " + std::to_string(room) + " bytes, fewer than the " +
            std::to_string(size) + " to go on it; nothing written";
  } else {
    std::string why;
    ok = CopyIntoDevice(source, device, why);
    if (close(device) != 0 && ok) ok = false, why = std::strerror(errno);
    device = -1;
    if (!ok) error = "cannot write " + target + ": " + why + "; what is on it now is incomplete";
  }
  if (device >= 0) close(device);
  close(source);
  return ok;
}

}  // namespace

void Discard(const std::string& temporary) {
  ending_signals::Hold hold;
  unlink(temporary.c_str());
  ending_signals::SetTemporaryFile("");
}

bool Finish(const Plan& plan, const std::string& temporary, const std::string& target, std::string& error) {
  bool ok;
  if (plan.way == Way::kIntoDevice) {
    ok = WriteIntoDevice(temporary, target, error);
  } else {
    ending_signals::Hold hold;
    ok = std::rename(temporary.c_str(), target.c_str()) == 0;
    if (ok) ending_signals::SetTemporaryFile("");
    if (!ok) error = "cannot write " + target + ": " + std::strerror(errno);
  }
  if (!ok || plan.way == Way::kIntoDevice) Discard(temporary);
  return ok;
}

bool SetNewFileMode(int fd, mode_t mode) {
  mode_t mask = umask(0);
  umask(mask);
  return fchmod(fd, mode & ~mask) == 0;
}

bool WriteWhole(const std::string& target, const std::string& what, std::initializer_list<std::string_view> pieces,
                mode_t mode, std::string& error) {
  Plan plan = PlanFor(target);
  if (plan.way == Way::kRefused) {
    error = Refusal(plan, target, what);
    return false;
  }
  std::string temporary;
  int fd = CreateTemporary(plan, target, temporary, error);
  if (fd < 0) return false;
  bool ok = true;
  for (std::string_view piece : pieces) ok = ok && WriteAll(fd, piece.data(), piece.size());
  ok = ok && SetNewFileMode(fd, mode);
  int saved_errno = errno;
  if (close(fd) != 0 && ok) ok = false, saved_errno = errno;
  if (!ok) {
    Discard(temporary);
    error = "cannot write " + target + ": " + std::strerror(saved_errno);
    return false;
  }
  return Finish(plan, temporary, target, error);
}

}  // namespace output_target
