// Faults that tests inject into the host file layer, to see the programs' error paths.
#pragma once
#include <stdint.h>

namespace host {

struct FileFaults {
  // Bytes that writes to files (not devices) may still store; then the disk is full and
  // writes come back short. Negative: no limit.
  int64_t write_capacity = -1;
  // After this many successful reads from files, every read fails with read_error.
  // Negative: never.
  int64_t reads_before_error = -1;
  uint16_t read_error = 0;
};

FileFaults& Faults();
inline void ResetFaults() { Faults() = FileFaults{}; }

}  // namespace host
