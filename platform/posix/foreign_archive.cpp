// A DOS self-extracting archive unpacked by the host, as its own program would unpack it on DOS:
// every member's name and data checked before anything is written, each file inflated beside
// its final name and renamed into place once it is whole, an existing file replaced only when
// the user says so.
#include "platform/posix/foreign_archive.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/dos_archive_reader.h"
#include "tools/pack/unpack_target.h"

namespace posix {
namespace {

using unpack_target::Say;

// Every member read once without writing: names, kinds, sizes and data (each CRC), so that an
// archive with one bad member leaves nothing behind.
bool CheckEveryMember(int fd, const dos_archive::Location& where, std::vector<dos_archive::Member>& members) {
  dos_archive::Reader reader;
  std::string error;
  dos_archive::Member member;
  if (reader.Open(fd, where, error))
    while (reader.Next(member, error)) {
      if (!member.directory && !reader.ReadData([](const char*, size_t) { return true; }, error)) {
        error = member.name + ": " + error;
        break;
      }
      members.push_back(member);
    }
  if (error.empty()) return true;
  Say(STDERR_FILENO, error + "\n");
  return false;
}

bool SameMember(const dos_archive::Member& a, const dos_archive::Member& b) {
  return a.name == b.name && a.directory == b.directory && a.size == b.size;
}

}  // namespace

bool IsUnpackableDosArchive(int fd) { return dos_archive::Locate(fd).format != dos_archive::Format::kNone; }

int UnpackDosArchive(int fd) {
  // Where there is none, the reader's Open says so.
  dos_archive::Location where = dos_archive::Locate(fd);
  unpack_target::SignalHandling signals;
  std::vector<dos_archive::Member> members;
  if (!CheckEveryMember(fd, where, members)) return 1;

  int root = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    Say(STDERR_FILENO, std::string("cannot open the current directory: ") + std::strerror(errno) + "\n");
    return 1;
  }
  dos_archive::Reader reader;
  dos_archive::Member member;
  std::string error;
  int failures = 0;
  bool stop = false;
  size_t index = 0;
  if (reader.Open(fd, where, error))
    while (!stop && reader.Next(member, error)) {
      if (index >= members.size() || !SameMember(member, members[index++])) {
        error = "the archive changed while it was unpacked";
        break;
      }
      unpack_target::Member target;
      target.name = member.name;
      target.directory = member.directory;
      target.has_time = member.has_time;
      target.time = member.time;
      unpack_target::Failure failure;
      if (!unpack_target::Unpack(
              target, [&](const auto& sink, std::string& data_error) { return reader.ReadData(sink, data_error); },
              root, failure))
        ++failures;
      stop = failure.broken || failure.write_errno == ENOSPC;
    }
  close(root);
  if (!error.empty()) Say(STDERR_FILENO, error + "\n");
  return failures || !error.empty() ? 1 : 0;
}

}  // namespace posix
