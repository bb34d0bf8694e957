// Runs a program for a test, with input, a working directory and a time limit.
#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kit_test {

struct ProcessResult {
  int exit_code = -1;     // -1 when it was killed or ended by a signal
  bool timed_out = false;
  std::string output;     // standard output and standard error together
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& directory = ".",
                         const std::string& input = "",
                         std::chrono::milliseconds limit = std::chrono::seconds(20));

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);

// A fresh directory under the system's temporary directory, removed with its contents at the end.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace kit_test
