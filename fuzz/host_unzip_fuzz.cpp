// Any bytes as a self-extracting archive for the host: the host unpacking program's reader (the
// ZIP directory checked first, then libarchive in step with it) hands out only members whose
// names are safe, never more data than a member announces, and always says why it stops.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "tools/pack/member_names.h"
#include "tools/pack/zip_read.h"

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
  {
    zip_read::Reader reader;
    zip_read::Member member;
    std::string error;
    if (reader.Open(fd, member_names::Rules::kHost, error)) {
      while (reader.Next(member, error)) {
        Check(member_names::WhyUnsafe(member.name.data(), member.name.size(), member_names::Rules::kHost) == nullptr);
        if (member.directory) continue;
        uint64_t seen = 0;
        // A bomb is stopped at its announced size; one that announces much is cut short here.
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
