// Converting between UTF-8 (the host's files and terminals) and code page 437 (the DOS side).
// Control bytes 00h to 1Fh appear as the Unicode control pictures U+2400 to U+241F, so that a
// text that holds one stays visible and survives the trip back.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codepage {

// The UTF-8 form of one code page 437 byte.
std::string ByteToUtf8(uint8_t byte);
std::string BytesToUtf8(std::string_view cp437);

// The byte for a code point: ASCII as it is, the control pictures and the glyphs of the
// table (the smileys and suits of 01h to 1Fh, the house of 7Fh, everything above 7Fh).
std::optional<uint8_t> CodePointToByte(uint32_t code_point);

struct Conversion {
  std::string bytes;  // code page 437
  bool ok = true;
  std::string error;  // what went wrong and at which character, when !ok
};
Conversion Utf8ToBytes(std::string_view utf8);

}  // namespace codepage
