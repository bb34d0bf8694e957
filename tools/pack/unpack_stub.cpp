// The program at the front of every self-extracting archive for the host: run with no
// arguments, it unpacks the ZIP archive appended to it into the current directory, asking
// before it replaces a file. Every name is checked before anything is written; every file is
// inflated beside its final name, its CRC-32 checked, and only then renamed into place.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "tools/pack/unpack_target.h"
#include "tools/pack/zip_read.h"

int main(int argc, char** argv) {
  // Member names are UTF-8 in the archive and on the host; libarchive converts through the locale.
  setlocale(LC_CTYPE, "C.UTF-8");
  if (argc > 1) {
    std::fprintf(stderr, "This self-extracting archive takes no arguments: run it in the directory to unpack into.\n");
    return 2;
  }
  unpack_target::SignalHandling signals;

  int self = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (self < 0 && argc > 0) self = open(argv[0], O_RDONLY | O_CLOEXEC);
  if (self < 0) {
    std::fprintf(stderr, "cannot read the archive itself: %s\n", std::strerror(errno));
    return 1;
  }
  // Every name first, so that an archive with one bad name unpacks nothing at all.
  std::string error;
  {
    zip_read::Reader reader;
    zip_read::Member member;
    if (reader.Open(self, member_names::Rules::kHost, error))
      while (reader.Next(member, error)) {
      }
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  int root = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    std::fprintf(stderr, "cannot open the current directory: %s\n", std::strerror(errno));
    return 1;
  }
  zip_read::Reader reader;
  zip_read::Member member;
  if (!reader.Open(self, member_names::Rules::kHost, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int failures = 0;
  bool damaged = false;
  while (!damaged && reader.Next(member, error)) {
    unpack_target::Member target;
    target.name = member.name;
    target.directory = member.directory;
    target.mode = static_cast<mode_t>(member.mode & 0777);
    unpack_target::Failure failure;
    if (!unpack_target::Unpack(
            target, [&](const auto& sink, std::string& data_error) { return reader.ReadData(sink, data_error); }, root,
            failure))
      ++failures;
    damaged = failure.broken;
  }
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  return failures || !error.empty() ? 1 : 0;
}
