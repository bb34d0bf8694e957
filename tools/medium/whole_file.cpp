#include "tools/medium/whole_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace medium {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) bytes.append(buffer, static_cast<size_t>(got));
  close(fd);
  return got == 0;
}

}  // namespace medium
