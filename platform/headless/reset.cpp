// The machine's state and its reset between tests.
#include "platform/headless/headless_state.h"
#include "platform/host/dos_paths.h"
#include "platform/host/file_faults.h"
#include "platform/host/memory_blocks.h"
#include "platform/host/screen_model.h"

namespace headless {
namespace detail {

// The object is built on the first call, so code that runs during static initialization in another
// file also gets a finished one.
State& Machine() {
  static State machine;
  return machine;
}

}  // namespace detail

namespace {

// Bells go into the same list as tones and delays, so a test can check their order.
void RingBell() { detail::Machine().events.push_back(Event{EventKind::kBell, 0}); }

}  // namespace

void Reset() {
  detail::State& machine = detail::Machine();
  host::ScreenReset();
  host::Screen().ring_bell = RingBell;
  host::ResetFaults();
  // Ends printouts still open and empties the handle table, so the next test's first file gets
  // handle 5 again.
  host::CloseAllHandles();
  machine.keys.clear();
  machine.keys_read = 0;
  machine.markers.clear();
  machine.marker_screens.clear();
  machine.events.clear();
  machine.children.clear();
  machine.child_runner = nullptr;
  machine.child_return_code = 0;
  machine.allocation_fails = false;
  host::FreeAllBlocks();
}

}  // namespace headless
