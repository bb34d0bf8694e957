// The host file of a program that a DOS path names, for starting it, and whether the host
// can run that file itself or it is a DOS program.
#pragma once
#include <stdint.h>

#include <string>

namespace posix {

// 0 with the host path of the file that the DOS path (at most 255 bytes, code page 437) names;
// else the DOS code: 2 where there is no such entry, 5 for a directory or anything but a file.
// With dos_path, also the path as a DOS machine with the same drives finds it (C:\SPIELE\X.EXE,
// the names in their host spelling).
uint16_t ResolveDosProgram(const std::string& path437, std::string& host_path, std::string* dos_path = nullptr);

enum class ProgramKind {
  kHost,  // an ELF, a "#!" script, or any other file the kernel (or /bin/sh) is given
  kDos,   // an MZ or ZM executable, a .COM, or a .BAT that does not start with "#!"
};

// What the file with this name and these first bytes is. An MZ file is never ELF, so the
// magic decides for .EXE; a .COM has no magic of its own and goes by its name, unless it
// starts as a host executable does.
ProgramKind KindOfProgram(const std::string& name, const char* head, size_t length);

}  // namespace posix
