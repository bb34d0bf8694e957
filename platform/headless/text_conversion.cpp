#include "platform/headless/text_conversion.h"

#include "platform/cp437.h"
#include "platform/headless/headless.h"

namespace headless {
namespace detail {

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::vector<uint8_t> ToCp437(std::string_view utf8) {
  std::vector<uint8_t> bytes;
  size_t i = 0;
  while (i < utf8.size()) {
    uint8_t lead = static_cast<uint8_t>(utf8[i]);
    size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    uint32_t code = extra ? lead & (0x3Fu >> extra) : lead;
    for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
      code = (code << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3Fu);
    i += 1 + extra;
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
    detail::AppendUtf8(out, byte < 0x80 ? byte : cp437::kGlyph[byte]);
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
