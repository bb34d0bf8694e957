// Any bytes as a self-extracting archive for the host: the host unpacking program's reader (the
// ZIP directory checked first, then libarchive in step with it) hands out only members whose
// names are safe, never more data than a member announces, and always says why it stops.
#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include <string>

#include "fuzz/archive_fuzz.h"
#include "tools/pack/member_names.h"
#include "tools/pack/zip_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = InputFile(data, size);
  if (fd < 0) return 0;
  {
    zip_read::Reader reader;
    zip_read::Member member;
    std::string error;
    if (reader.Open(fd, member_names::Rules::kHost, error))
      CheckEveryMember(reader, member, error, [](const std::string& name) {
        return member_names::WhyUnsafe(name.data(), name.size(), member_names::Rules::kHost) == nullptr;
      });
    else
      Check(!error.empty());
  }
  close(fd);
  return 0;
}
