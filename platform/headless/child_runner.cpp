// DosExecute as a recorded child: the call and where the program stood, then the test's runner.
#include "platform/headless/headless_state.h"
#include "platform/host/drives.h"

namespace platform {

uint16_t DosExecute(TextView program, TextView tail) {
  auto& machine = headless::detail::Machine();
  headless::ChildCall call;
  call.program = headless::Utf8(program);
  call.tail = headless::Utf8(tail);
  call.drive = DosCurrentDrive();
  Text255 directory;
  DosCurrentDirectory(0, directory);
  call.directory = headless::Utf8(directory);
  call.host_directory = host::CurrentHostDirectory();
  // The runner may itself start nothing that logs, so the index is the call's own.
  size_t index = machine.children.size();
  machine.children.push_back(call);
  machine.events.push_back(headless::Event{headless::EventKind::kChild, static_cast<uint16_t>(index)});
  if (machine.child_runner) machine.child_runner(machine.children[index]);
  const headless::ChildCall& done = machine.children[index];
  machine.child_return_code = done.result == 0 ? done.return_code : 0;
  return done.result;
}

uint16_t DosChildReturnCode() { return headless::detail::Machine().child_return_code; }

}  // namespace platform

namespace headless {

void SetChildRunner(ChildRunner runner) { detail::Machine().child_runner = std::move(runner); }

}  // namespace headless
