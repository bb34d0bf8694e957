// A block device for a test: a loop device over a file (of whole 512-byte sectors), detached at
// the end. Needs root and a working losetup; where there is none, path() is empty and why()
// says so.
#pragma once
#include <string>
#include <utility>

#include <unistd.h>

#include "tests/kit/child_process.h"

namespace kit_test {

class LoopDevice {
 public:
  explicit LoopDevice(const std::string& backing_file) {
    if (geteuid() != 0) {
      why_ = "a loop device needs root";
      return;
    }
    // Warnings come first; the device's name is the line of its own.
    ProcessResult attached = RunProcess({"/usr/sbin/losetup", "--find", "--show", backing_file});
    size_t line = attached.output.rfind("/dev/");
    if (line != std::string::npos && (line == 0 || attached.output[line - 1] == '\n'))
      path_ = attached.output.substr(line, attached.output.find('\n', line) - line);
    if (attached.exit_code != 0 || path_.empty()) why_ = "losetup cannot attach a loop device here: " + attached.output;
  }
  ~LoopDevice() {
    if (!path_.empty()) RunProcess({"/usr/sbin/losetup", "--detach", path_});
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& path() const { return path_; }
  const std::string& why() const { return why_; }

 private:
  std::string path_, why_;
};

}  // namespace kit_test
