// mtools for a test, on an image file, without the user's configuration.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit/child_process.h"

namespace kit_test {

// Runs /usr/bin/<args[0]> with the rest; expects success and returns what it printed.
inline std::string Mtools(const std::vector<std::string>& args) {
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  setenv("MTOOLSRC", "/dev/null", 1);
  std::vector<std::string> argv{"/usr/bin/" + args[0]};
  argv.insert(argv.end(), args.begin() + 1, args.end());
  ProcessResult result = RunProcess(argv);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  return result.output;
}

// A 360 KB diskette image with 300 KB of it taken by one file: filler, written on the host and
// copied onto the diskette under its name.
inline void NearlyFullDiskette(const std::string& image, const std::string& filler) {
  Mtools({"mformat", "-C", "-i", image, "-f", "360", "::"});
  WriteFile(filler, std::string(300 * 1024, 'x'));
  Mtools({"mcopy", "-i", image, filler, "::"});
}

}  // namespace kit_test
