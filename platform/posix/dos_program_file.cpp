#include "platform/posix/dos_program_file.h"

#include <sys/stat.h>

#include "platform/host/dos_paths.h"

namespace posix {

uint16_t ResolveDosProgram(const std::string& path437, std::string& host_path) {
  host::DosPath path;
  TextView view{reinterpret_cast<const uint8_t*>(path437.data()), static_cast<uint8_t>(path437.size())};
  if (uint16_t code = host::ResolveDosPath(view, path)) return code;
  if (path.name.empty()) return 5;
  if (!path.Exists()) return 2;
  struct stat info;
  if (uint16_t code = host::StatEntry(path, info)) return code;
  if (!S_ISREG(info.st_mode)) return 5;
  host_path = path.ProgramPath();
  return 0;
}

}  // namespace posix
