// The directories of a search list such as PATH, in its order, and what a search there takes.
#pragma once
#include <string>
#include <vector>

namespace posix {

// Empty entries are left out: they stand for the working directory, which a program looked up
// on the host's search list is never taken from.
std::vector<std::string> SearchDirectories(const std::string& list);

// A regular file (links followed) that this process may run.
bool IsExecutableFile(const std::string& path);

}  // namespace posix
