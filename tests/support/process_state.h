// The state of a process as /proc shows it, for tests that watch a process stop or end.
#pragma once
#include <stdio.h>
#include <string.h>
#include <sys/types.h>

namespace test_support {

// The state letter in /proc (R, S, T, Z, ...), 0 where it cannot be read.
inline char ProcessState(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* file = fopen(path, "r");
  if (!file) return 0;
  char text[512] = {};
  const size_t n = fread(text, 1, sizeof text - 1, file);
  fclose(file);
  const char* close_paren = strrchr(text, ')');
  return n && close_paren && close_paren[1] ? close_paren[2] : 0;
}

}  // namespace test_support
