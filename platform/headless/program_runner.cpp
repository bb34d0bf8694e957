// Runs a program's entry and catches its Exit. The core keeps no objects with destructors on
// its stack, so jumping out of it loses nothing.
#include <cstdio>
#include <cstdlib>

#include "platform/headless/headless_state.h"
#if __has_include("platform/host/arguments.h")
#include "platform/host/arguments.h"
#define SAMMELDISK_HAVE_ARGUMENTS 1
#endif

namespace headless {
namespace detail {

void EndRun(int code, const char* message) {
  State& machine = Machine();
  if (!machine.running) {
    std::fprintf(stderr, "headless: %s\n", message);
    std::fflush(stderr);
    std::abort();
  }
  machine.exit_code = code;
  longjmp(machine.run_end, 1);
}

}  // namespace detail

int RunProgram(void (*entry)(), std::vector<std::string> args) {
  // Kept for the whole run and after it: the host layer may keep the pointers.
  static std::vector<std::string> storage;
  static std::vector<char*> argv;
  storage = std::move(args);
  storage.insert(storage.begin(), "PROGRAM");
  argv.clear();
  for (auto& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
#ifdef SAMMELDISK_HAVE_ARGUMENTS
  host::SetArguments(static_cast<int>(storage.size()), argv.data());
#endif

  detail::State& machine = detail::Machine();
  if (machine.running) {
    ADD_FAILURE() << "RunProgram inside a program run";
    return kOutOfKeys;
  }
  machine.running = true;
  machine.exit_code = 0;
  if (setjmp(machine.run_end) == 0) {
    entry();
    machine.exit_code = 0;
  }
  machine.running = false;
  return machine.exit_code;
}

}  // namespace headless

namespace platform {

void Exit(uint8_t code) { headless::detail::EndRun(code, "platform::Exit outside RunProgram"); }

}  // namespace platform
