// UTF-8, the host's encoding of text, for everything on the host side that meets code page 437.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

namespace utf8 {

// How many bytes Append writes for the code point.
constexpr size_t Length(uint32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

inline void Append(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes the code point at text[pos] and moves pos past it. False for malformed UTF-8
// (a stray or missing continuation byte, an overlong form, a surrogate); pos then moves by one.
inline bool Next(std::string_view text, size_t& pos, uint32_t& code) {
  const auto lead = static_cast<uint8_t>(text[pos]);
  int extra = 0;
  uint32_t least = 0;
  if (lead < 0x80) {
    code = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    code = lead & 0x1F, extra = 1, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    code = lead & 0x0F, extra = 2, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    code = lead & 0x07, extra = 3, least = 0x10000;
  } else {
    ++pos;
    return false;
  }
  if (pos + 1 + static_cast<size_t>(extra) > text.size()) {
    ++pos;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<uint8_t>(text[pos + static_cast<size_t>(k)]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    code = (code << 6) | (next & 0x3F);
  }
  pos += 1 + static_cast<size_t>(extra);
  return !(extra && code < least) && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

}  // namespace utf8
