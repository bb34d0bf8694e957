// A program running in a pseudo-terminal of 80 x 25, its output kept as a screen by libvterm,
// so that a test can wait for text to appear where a user would see it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kit_test {

class PtySession {
 public:
  // environment: variables to set (an empty value sets the variable empty); unset: to remove.
  PtySession(const std::vector<std::string>& argv, const std::string& directory,
             const std::map<std::string, std::string>& environment, const std::vector<std::string>& unset);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Type(const std::string& keys);
  // Reads output until the screen shows text, or the time is up. Returns whether it appeared.
  bool WaitFor(const std::string& utf8_text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Waits for the program's end; returns its exit code, or -1 when it did not end in time.
  int WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));

  std::string Screen() const;  // 25 lines of UTF-8, trailing blanks removed

 private:
  bool Pump(int timeout_ms);
  pid_t pid_ = -1;
  int master_ = -1;
  int exit_code_ = -1;
  bool ended_ = false;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

}  // namespace kit_test
