// Writes all of a buffer to a file descriptor, through short writes and interruptions.
#pragma once
#include <cerrno>
#include <cstddef>

#include <unistd.h>

inline bool WriteAll(int fd, const void* data, size_t size) {
  auto* bytes = static_cast<const char*>(data);
  while (size) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put, size -= static_cast<size_t>(put);
  }
  return true;
}
