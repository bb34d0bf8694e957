#include "tools/output/whole_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace whole_file {

bool ReadFrom(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) bytes.append(buffer, static_cast<size_t>(got));
  return got == 0;
}

bool Read(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool read = ReadFrom(fd, bytes);
  int saved_errno = errno;
  close(fd);
  errno = saved_errno;
  return read;
}

}  // namespace whole_file
