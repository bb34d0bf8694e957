#include "platform/posix/dos_program_file.h"

#include <string.h>
#include <sys/stat.h>

#include "platform/host/cp437_names.h"
#include "platform/host/dos_paths.h"

namespace posix {
namespace {

bool StartsWith(const char* head, size_t length, const char* magic) {
  size_t size = strlen(magic);
  return length >= size && memcmp(head, magic, size) == 0;
}

bool EndsWithAnyCase(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() && host::SameNameAnyCase(name.substr(name.size() - ending.size()), ending);
}

}  // namespace

uint16_t ResolveDosProgram(const std::string& path437, std::string& host_path, std::string* dos_path) {
  host::DosPath path;
  TextView view{reinterpret_cast<const uint8_t*>(path437.data()), static_cast<uint8_t>(path437.size())};
  if (uint16_t code = host::ResolveDosPath(view, path)) return code;
  if (path.name.empty()) return 5;
  if (!path.Exists()) return 2;
  struct stat info;
  if (uint16_t code = host::StatEntry(path, info)) return code;
  if (!S_ISREG(info.st_mode)) return 5;
  host_path = path.ProgramPath();
  if (dos_path) {
    *dos_path = std::string(1, static_cast<char>('A' + path.drive)) + ":";
    for (const std::string& component : path.components) *dos_path += "\\" + component;
    *dos_path += "\\" + path.name;
  }
  return 0;
}

ProgramKind KindOfProgram(const std::string& name, const char* head, size_t length) {
  if (StartsWith(head, length, "\x7F" "ELF") || StartsWith(head, length, "#!")) return ProgramKind::kHost;
  if (StartsWith(head, length, "MZ") || StartsWith(head, length, "ZM")) return ProgramKind::kDos;
  if (EndsWithAnyCase(name, ".COM") || EndsWithAnyCase(name, ".BAT")) return ProgramKind::kDos;
  return ProgramKind::kHost;
}

}  // namespace posix
