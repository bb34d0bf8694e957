#include "tools/codepage/utf8_cp437.h"

#include <cstdio>

#include "platform/cp437.h"

namespace codepage {
namespace {

constexpr uint32_t kControlPictures = 0x2400;

void AppendUtf8(uint32_t code, std::string& out) {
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

// Decodes one code point at text[pos]; advances pos. Returns false for malformed UTF-8.
bool DecodeUtf8(std::string_view text, size_t& pos, uint32_t& code) {
  auto lead = static_cast<uint8_t>(text[pos]);
  int extra = 0;
  uint32_t min = 0;
  if (lead < 0x80) {
    code = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    code = lead & 0x1F, extra = 1, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    code = lead & 0x0F, extra = 2, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    code = lead & 0x07, extra = 3, min = 0x10000;
  } else {
    return false;
  }
  if (pos + 1 + extra > text.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    auto next = static_cast<uint8_t>(text[pos + k]);
    if ((next & 0xC0) != 0x80) return false;
    code = (code << 6) | (next & 0x3F);
  }
  if (extra && code < min) return false;
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  pos += 1 + extra;
  return true;
}

}  // namespace

std::string ByteToUtf8(uint8_t byte) {
  std::string out;
  AppendUtf8(byte < 0x20 ? kControlPictures + byte : cp437::kGlyph[byte], out);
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
    if (!DecodeUtf8(utf8, pos, code)) {
      result.ok = false;
      result.error = "character " + std::to_string(character) + " is not valid UTF-8";
      return result;
    }
    auto byte = CodePointToByte(code);
    if (!byte) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
      std::string shown;
      AppendUtf8(code, shown);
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
