// State shared by the pieces of the headless platform; not for tests.
#pragma once
#include <setjmp.h>
#include <stdint.h>

#include <deque>

#include "platform/headless/headless.h"

namespace headless::detail {

struct State {
  std::deque<uint8_t> keys;
  size_t keys_read = 0;
  std::deque<size_t> markers;  // each the number of keys read before it
  std::vector<ScreenShot> marker_screens;
  std::vector<Event> events;
  std::vector<ChildCall> children;
  ChildRunner child_runner;
  uint16_t child_return_code = 0;
  bool allocation_fails = false;
  // The run in progress: Exit and running out of keys jump back to RunProgram.
  bool running = false;
  jmp_buf run_end;
  int exit_code = 0;
};

State& Machine();
// Ends the current run with code; outside a run the test binary stops with message.
[[noreturn]] void EndRun(int code, const char* message);

}  // namespace headless::detail
