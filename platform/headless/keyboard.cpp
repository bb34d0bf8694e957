// The scripted keyboard.
#include "platform/headless/headless_state.h"
#include "platform/headless/text_conversion.h"
#include "platform/host/printer.h"
#include "platform/host/screen_model.h"

namespace headless {

void Key(uint8_t code) { detail::Machine().keys.push_back(code); }

// The program needs two KeyRead calls to take in such a key, and KeysLeft counts it as two.
void Extended(uint8_t scan_code) {
  Key(0);
  Key(scan_code);
}

void Keys(std::string_view utf8) {
  for (uint8_t byte : detail::ToCp437(utf8)) Key(byte);
}

size_t KeysLeft() { return detail::Machine().keys.size(); }

void Marker() {
  detail::State& machine = detail::Machine();
  // A position counted from the first key read, so keys added later do not shift it: with 3 read
  // and 2 waiting, the marker is 5.
  machine.markers.push_back(machine.keys_read + machine.keys.size());
}

std::vector<ScreenShot>& MarkerScreens() { return detail::Machine().marker_screens; }

}  // namespace headless

namespace platform {

uint8_t KeyRead() {
  host::EndPrintouts();  // as on the POSIX platform: what was printed before a wait is complete
  headless::detail::State& machine = headless::detail::Machine();
  // Runs before the check for an empty script, so a marker after the last key still gets its
  // screen. Several markers at one position each get their own.
  while (!machine.markers.empty() && machine.markers.front() == machine.keys_read) {
    machine.markers.pop_front();
    const auto& colour = host::Screen().colour;
    machine.marker_screens.push_back(headless::ScreenShot{std::vector<uint8_t>(std::begin(colour), std::end(colour)),
                                                          headless::CursorPosition(), headless::CursorShape()});
  }
  auto& keys = machine.keys;
  if (keys.empty()) {
    ADD_FAILURE() << "The program waits for a key that the test did not script. Cursor at "
                  << headless::CursorPosition().column << "," << headless::CursorPosition().row
                  << "; the screen:\n"
                  << headless::ScreenText();
    // Does not return: it jumps back to RunProgram or aborts, so the code below always has a key
    // to take.
    headless::detail::EndRun(headless::kOutOfKeys, "out of scripted keys outside RunProgram");
  }
  uint8_t code = keys.front();
  keys.pop_front();
  ++machine.keys_read;
  return code;
}

}  // namespace platform
