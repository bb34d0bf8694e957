// Runs a program's entry and catches its Exit. The core keeps no objects with destructors on
// its stack, so jumping out of it loses nothing.
#include <cstdio>
#include <cstdlib>

#include "platform/headless/headless_state.h"
#include "platform/host/arguments.h"
#include "platform/host/dos_paths.h"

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
  std::vector<std::string> storage = std::move(args);
  storage.insert(storage.begin(), "PROGRAM");
  std::vector<char*> argv;
  for (auto& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  host::SetArguments(static_cast<int>(storage.size()), argv.data());

  detail::State& machine = detail::Machine();
  if (machine.running) {
    ADD_FAILURE() << "RunProgram inside a program run";
    return kOutOfKeys;
  }
  // A new program starts with no files open, whatever the last run left open.
  host::CloseAllHandles();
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
