#include "platform/posix/search_path.h"

#include <sys/stat.h>
#include <unistd.h>

namespace posix {

std::vector<std::string> SearchDirectories(const std::string& list) {
  std::vector<std::string> directories;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) directories.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return directories;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace posix
