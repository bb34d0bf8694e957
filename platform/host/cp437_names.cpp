/*
 * Converts names and texts between code page 437 and UTF-8 and compares 437 names in any case. A
 * conversion to 437 always runs to the end, with '?' for each failure, and reports the loss in its
 * result; Utf8ToText drops that result. The comparison works byte by byte, so both names must
 * already be in 437.
 */
#include "platform/host/cp437_names.h"

#include "platform/cp437.h"
#include "platform/host/utf8.h"

namespace host {
namespace {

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
    utf8::Append(byte < 0x80 ? byte : cp437::kGlyph[byte], out);
  }
  return out;
}

bool Utf8ToCp437(std::string_view utf8, std::string& out) {
  out.clear();
  size_t i = 0;
  bool complete = true;
  while (i < utf8.size()) {
    uint32_t code = 0;
    // Malformed input and a character missing from 437 both end as -1: "a€b" becomes "a?b" with
    // the result false.
    int16_t byte = utf8::Next(utf8, i, code) ? cp437::FromUnicode(code) : -1;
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
  // The search goes from lower to upper case only. Capitals, and letters such as à whose capital
  // 437 lacks, come back unchanged.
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
