// What kind of program a file is, from its first bytes.
#pragma once
#include <string>

namespace medium {

enum class ProgramKind { kDos, kHost, kOther };

// MZ: a DOS executable; ELF or "#!": a host program; anything else (a .COM image, a DOS batch
// file) has no mark of its own.
ProgramKind KindOfProgram(const std::string& path);

}  // namespace medium
