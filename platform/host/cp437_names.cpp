#include "platform/host/cp437_names.h"

#include "platform/cp437.h"

namespace host {
namespace {

void AppendUtf8(uint32_t code, std::string& out) {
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

// One code point from utf8 at i; -1 when malformed.
int64_t NextCodePoint(std::string_view utf8, size_t& i) {
  uint8_t lead = static_cast<uint8_t>(utf8[i++]);
  if (lead < 0x80) return lead;
  int extra;
  uint32_t code;
  if (lead >= 0xF0 && lead < 0xF8) {
    extra = 3;
    code = lead & 0x07;
  } else if (lead >= 0xE0) {
    extra = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xC0) {
    extra = 1;
    code = lead & 0x1F;
  } else {
    return -1;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= utf8.size()) return -1;
    uint8_t next = static_cast<uint8_t>(utf8[i]);
    if ((next & 0xC0) != 0x80) return -1;
    code = (code << 6) | (next & 0x3F);
    ++i;
  }
  return code;
}

// Lower and upper forms of the 437 letters beyond ASCII.
constexpr uint8_t kCasePairs[][2] = {
    {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
    {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
};

}  // namespace

std::string Cp437ToUtf8(const uint8_t* chars, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = chars[i];
    AppendUtf8(byte < 0x80 ? byte : cp437::kGlyph[byte], out);
  }
  return out;
}

bool Utf8ToCp437(std::string_view utf8, std::string& out) {
  out.clear();
  size_t i = 0;
  bool complete = true;
  while (i < utf8.size()) {
    int64_t code = NextCodePoint(utf8, i);
    int16_t byte = code < 0 ? -1 : cp437::FromUnicode(static_cast<uint32_t>(code));
    if (byte < 0) {
      complete = false;
      out += '?';
    } else {
      out += static_cast<char>(byte);
    }
  }
  return complete;
}

void Utf8ToText(std::string_view utf8, Text255& out) {
  std::string bytes;
  Utf8ToCp437(utf8, bytes);
  out.Clear();
  for (char ch : bytes) out.Append(static_cast<uint8_t>(ch));
}

uint8_t FoldCase437(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 32);
  for (const auto& pair : kCasePairs)
    if (ch == pair[0]) return pair[1];
  return ch;
}

bool SameNameAnyCase(std::string_view a437, std::string_view b437) {
  if (a437.size() != b437.size()) return false;
  for (size_t i = 0; i < a437.size(); ++i)
    if (FoldCase437(static_cast<uint8_t>(a437[i])) != FoldCase437(static_cast<uint8_t>(b437[i]))) return false;
  return true;
}

}  // namespace host
