/*
 * Reads up to four bytes from the start of a file and compares them with the marks of known
 * program formats.
 */
#include "tools/medium/program_kind.h"

#include <fstream>

namespace medium {

ProgramKind KindOfProgram(const std::string& path) {
  char start[4] = {};
  std::ifstream file(path, std::ios::binary);
  file.read(start, sizeof start);
  // The count is 0 when the file cannot be opened, which gives kOther; the tests below need it so
  // that a short file is not matched on missing bytes.
  std::streamsize got = file.gcount();
  if (got >= 2 && start[0] == 'M' && start[1] == 'Z') return ProgramKind::kDos;
  if (got >= 2 && start[0] == '#' && start[1] == '!') return ProgramKind::kHost;
  if (got == 4 && start[0] == '\x7f' && start[1] == 'E' && start[2] == 'L' && start[3] == 'F') return ProgramKind::kHost;
  return ProgramKind::kOther;
}

}  // namespace medium
