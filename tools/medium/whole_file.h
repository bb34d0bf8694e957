// A file's whole contents, read through its descriptor: a directory or a failing disk is an
// answer of false, not an exception.
#pragma once
#include <string>

namespace medium {

bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace medium
