// Any bytes as a DOS program with an archive behind it: what the host finds there (ZIP or LHA)
// and reads through libarchive hands out only names that pass the DOS archive's rules, never
// more data than a member announces, and always says why it stops.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "platform/posix/dos_archive_reader.h"

namespace {

void Check(bool holds) {
  if (!holds) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  int fd = memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  dos_archive::Location where = dos_archive::Locate(fd);
  if (where.format != dos_archive::Format::kNone) {
    dos_archive::Reader reader;
    dos_archive::Member member;
    std::string error;
    if (reader.Open(fd, where, error)) {
      while (reader.Next(member, error)) {
        Check(dos_archive::WhyNameRefused(member.name) == nullptr);
        if (member.directory) continue;
        uint64_t seen = 0;
        // A member that announces much is cut short here.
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
    } else {
      Check(!error.empty());
    }
  }
  close(fd);
  return 0;
}
