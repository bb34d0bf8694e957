// The scripted keyboard.
#include "platform/headless/headless_state.h"
#include "platform/headless/text_conversion.h"

namespace headless {

void Key(uint8_t code) { detail::Machine().keys.push_back(code); }

void Extended(uint8_t scan_code) {
  Key(0);
  Key(scan_code);
}

void Keys(std::string_view utf8) {
  for (uint8_t byte : detail::ToCp437(utf8)) Key(byte);
}

size_t KeysLeft() { return detail::Machine().keys.size(); }

}  // namespace headless

namespace platform {

uint8_t KeyRead() {
  auto& keys = headless::detail::Machine().keys;
  if (keys.empty()) {
    ADD_FAILURE() << "The program waits for a key that the test did not script. Cursor at "
                  << headless::CursorPosition().column << "," << headless::CursorPosition().row
                  << "; the screen:\n"
                  << headless::ScreenText();
    headless::detail::EndRun(headless::kOutOfKeys, "out of scripted keys outside RunProgram");
  }
  uint8_t code = keys.front();
  keys.pop_front();
  return code;
}

}  // namespace platform
