// What the archive readers' targets check alike: the input as a file the readers can seek in,
// and every member a reader hands out read through.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

inline void Check(bool holds) {
  if (!holds) abort();
}

// The input in a file of its own; -1 when it cannot be made (the input is passed over).
inline int InputFile(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return -1;
  int fd = memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Every member of an opened reader: each name passes name_is_safe, and no member gives more
// data than it announces. A bomb is stopped at its announced size; one that announces much is
// cut short here.
template <typename Reader, typename Member, typename NameIsSafe>
void CheckEveryMember(Reader& reader, Member& member, std::string& error, NameIsSafe name_is_safe) {
  while (reader.Next(member, error)) {
    Check(name_is_safe(member.name));
    if (member.directory) continue;
    uint64_t seen = 0;
    bool whole = reader.ReadData(
        [&](const char*, size_t got) {
          seen += got;
          Check(seen <= member.size);
          return seen < (1u << 22);
        },
        error);
    if (whole) Check(seen == member.size);
    if (!whole) break;
  }
}
