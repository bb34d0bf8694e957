/*
 * Converts test texts between UTF-8 and code page 437. On the way to 437, a character that cannot
 * be converted records a test failure and is skipped, and the rest is still converted, so one run
 * reports every bad character.
 */
#include "platform/headless/text_conversion.h"

#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/host/utf8.h"

namespace headless {
namespace detail {

std::vector<uint8_t> ToCp437(std::string_view utf8) {
  std::vector<uint8_t> bytes;
  size_t i = 0;
  while (i < utf8.size()) {
    uint32_t code = 0;
    if (!utf8::Next(utf8, i, code)) {
      ADD_FAILURE() << "malformed UTF-8 in a test text";
      // Going on without a byte relies on Next having moved i past the malformed part; otherwise
      // the loop would not end.
      continue;
    }
    int16_t byte = cp437::FromUnicode(code);
    if (byte < 0) {
      ADD_FAILURE() << "U+" << std::hex << code << " is not in code page 437";
      continue;
    }
    bytes.push_back(static_cast<uint8_t>(byte));
  }
  return bytes;
}

}  // namespace detail

std::string Utf8(TextView text) {
  std::string out;
  for (uint8_t i = 0; i < text.length; ++i) {
    uint8_t byte = text.chars[i];
    // Bytes below 80h bypass the glyph table, so a line feed stays a line feed here, while Text
    // shows its picture.
    utf8::Append(byte < 0x80 ? byte : cp437::kGlyph[byte], out);
  }
  return out;
}

Text255 Cp437Text(std::string_view utf8) {
  std::vector<uint8_t> bytes = detail::ToCp437(utf8);
  if (bytes.size() > Text255::kCapacity) ADD_FAILURE() << "text longer than 255 characters";
  Text255 text;
  for (uint8_t byte : bytes) text.Append(byte);
  return text;
}

}  // namespace headless
