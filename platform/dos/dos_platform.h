// Start-up of a program on DOS.
#pragma once
#include <stdint.h>

namespace dos {

// Keeps the command tail, takes over the interrupt vectors, runs the program's entry and
// ends with exit code 0 when it returns. A divide error reports through the given run-time
// error report.
[[noreturn]] void RunProgram(void (*entry)(), void (*report_run_time_error)(uint16_t));

}  // namespace dos
