// The scripted keyboard.
#include <string>

#include "platform/cp437.h"
#include "platform/headless/headless_state.h"

namespace headless {

void Key(uint8_t code) { detail::Machine().keys.push_back(code); }

void Extended(uint8_t scan_code) {
  Key(0);
  Key(scan_code);
}

void Keys(std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    uint8_t lead = static_cast<uint8_t>(utf8[i]);
    uint32_t code = lead;
    size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra) code = lead & (0x3Fu >> extra);
    for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
      code = (code << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3Fu);
    i += 1 + extra;
    int16_t byte = cp437::FromUnicode(code);
    if (byte < 0) {
      ADD_FAILURE() << "Keys: U+" << std::hex << code << " is not in code page 437";
      continue;
    }
    Key(static_cast<uint8_t>(byte));
  }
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
