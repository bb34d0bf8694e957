/*
 * Tells DOS programs by the ending of their name, and makes an open file executable for those who
 * may read it.
 */
#include "platform/host/program_mode.h"

#include <sys/stat.h>

#include <algorithm>

namespace host {

void MakeRunnable(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return;
  // The umask can only be read by setting it, so the second call puts it back.
  mode_t mask = umask(0);
  umask(mask);
  // Each read bit moves down to its execute bit: mode 0644 gives 0111, and a umask of 077 leaves
  // 0100.
  mode_t runnable = ((status.st_mode & 0444) >> 2) & ~mask;
  fchmod(fd, (status.st_mode & 07777) | runnable);
}

bool IsProgramName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ending = name.substr(name.size() - 4);
  std::transform(ending.begin(), ending.end(), ending.begin(), [](char ch) {
    return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  });
  return ending == ".exe" || ending == ".com" || ending == ".bat";
}

}  // namespace host
