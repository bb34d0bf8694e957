// Any bytes as a DOS program with an archive behind it: what the host finds there (ZIP or LHA)
// and reads through libarchive hands out only names that pass the DOS archive's rules, never
// more data than a member announces, and always says why it stops.
#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include <string>

#include "fuzz/archive_fuzz.h"
#include "platform/posix/dos_archive_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = InputFile(data, size);
  if (fd < 0) return 0;
  dos_archive::Location where = dos_archive::Locate(fd);
  if (where.format != dos_archive::Format::kNone) {
    dos_archive::Reader reader;
    dos_archive::Member member;
    std::string error;
    if (reader.Open(fd, where, error))
      CheckEveryMember(reader, member, error,
                       [](const std::string& name) { return dos_archive::WhyNameRefused(name) == nullptr; });
    else
      Check(!error.empty());
  }
  close(fd);
  return 0;
}
