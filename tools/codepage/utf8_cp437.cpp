#include "tools/codepage/utf8_cp437.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/host/utf8.h"

namespace codepage {
namespace {

constexpr uint32_t kControlPictures = 0x2400;

}  // namespace

std::string ByteToUtf8(uint8_t byte) {
  std::string out;
  utf8::Append(byte < 0x20 ? kControlPictures + byte : cp437::kGlyph[byte], out);
  return out;
}

std::string BytesToUtf8(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) out += ByteToUtf8(static_cast<uint8_t>(ch));
  return out;
}

std::optional<uint8_t> CodePointToByte(uint32_t code_point) {
  if (code_point < 0x80) return static_cast<uint8_t>(code_point);
  if (code_point >= kControlPictures && code_point < kControlPictures + 0x20)
    return static_cast<uint8_t>(code_point - kControlPictures);
  for (int byte = 1; byte < 0x100; ++byte) {
    if (byte == 0x20) byte = 0x7F;  // 20h to 7Eh are ASCII, handled above
    if (cp437::kGlyph[byte] == code_point) return static_cast<uint8_t>(byte);
  }
  return std::nullopt;
}

Conversion Utf8ToBytes(std::string_view utf8) {
  Conversion result;
  size_t pos = 0;
  size_t character = 0;
  while (pos < utf8.size()) {
    ++character;
    uint32_t code = 0;
    if (!utf8::Next(utf8, pos, code)) {
      result.ok = false;
      result.error = "character " + std::to_string(character) + " is not valid UTF-8";
      return result;
    }
    auto byte = CodePointToByte(code);
    if (!byte) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
      std::string shown;
      utf8::Append(code, shown);
      result.ok = false;
      result.error = "character " + std::to_string(character) + " '" + shown + "' (" + name +
                     ") is not in code page 437";
      return result;
    }
    result.bytes += static_cast<char>(*byte);
  }
  return result;
}

}  // namespace codepage
