// A file's whole contents, read through its descriptor: a directory or a failing disk is an
// answer of false with errno saying why, not an exception.
#pragma once
#include <string>

namespace whole_file {

// Reads fd to its end; fd stays open.
bool ReadFrom(int fd, std::string& bytes);
bool Read(const std::string& path, std::string& bytes);

}  // namespace whole_file
