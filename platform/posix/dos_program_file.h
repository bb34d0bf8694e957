// The host file of a program that a DOS path names, for starting it.
#pragma once
#include <stdint.h>

#include <string>

namespace posix {

// 0 with the host path of the file that the DOS path (at most 255 bytes, code page 437) names;
// else the DOS code: 2 where there is no such entry, 5 for a directory or anything but a file.
uint16_t ResolveDosProgram(const std::string& path437, std::string& host_path);

}  // namespace posix
