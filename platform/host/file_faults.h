// Faults that tests inject into the host file layer, to see the programs' error paths.
#pragma once
#include <stdint.h>

#include <functional>

namespace host {

struct FileFaults {
  // Bytes that writes to files (not devices) may still store; then the disk is full and
  // writes come back short. Negative: no limit.
  int64_t write_capacity = -1;
  // After this many successful reads from files, every read fails with read_error.
  // Negative: never.
  int64_t reads_before_error = -1;
  uint16_t read_error = 0;
  // Runs once, at the next point where the layer has checked a path and is about to use it
  // (open, create, delete, make or change a directory, start a child), so that a test can
  // swap a component for a link at the worst moment.
  std::function<void()> between_check_and_use;
};

FileFaults& Faults();
inline void ResetFaults() { Faults() = FileFaults{}; }
void BetweenCheckAndUse();

}  // namespace host
