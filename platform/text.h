// Length-prefixed texts of fixed capacity, the one string type of the programs.
// An assignment to a smaller text keeps its first characters; nothing allocates.
#pragma once
#include <stdint.h>

#include "platform/cp437.h"

// A read-only window onto code page 437 bytes; every text converts to one.
struct TextView {
  const uint8_t* chars;
  uint8_t length;
};

template <uint8_t Capacity>
struct Text {
  uint8_t length = 0;
  uint8_t chars[Capacity] = {};

  static constexpr uint8_t kCapacity = Capacity;

  constexpr operator TextView() const { return TextView{chars, length}; }
  constexpr TextView View() const { return TextView{chars, length}; }

  constexpr void Clear() { length = 0; }
  constexpr bool Empty() const { return length == 0; }

  // 1-based, as the programs count; 0 outside the text.
  constexpr uint8_t At(uint16_t position) const {
    return (position >= 1 && position <= length) ? chars[position - 1] : 0;
  }
  constexpr uint8_t Last() const { return length ? chars[length - 1] : 0; }

  constexpr void Assign(TextView text) {
    length = 0;
    Append(text);
  }
  constexpr void Append(uint8_t ch) {
    if (length < Capacity) chars[length++] = ch;
  }
  constexpr void Append(TextView text) {
    for (uint8_t i = 0; i < text.length; ++i) Append(text.chars[i]);
  }
  // Drops the last character, if any.
  constexpr void Chop() {
    if (length) --length;
  }
  // Keeps at most count characters.
  constexpr void Truncate(uint8_t count) {
    if (count < length) length = count;
  }
};

using Text255 = Text<255>;

// A text literal written in UTF-8 in the source and stored as code page 437 at compile time;
// a character that the code page lacks does not compile.
template <uint16_t N>
struct Cp437Literal {
  uint8_t length = 0;
  uint8_t chars[N] = {};
  constexpr operator TextView() const { return TextView{chars, length}; }
  constexpr TextView View() const { return TextView{chars, length}; }
};

namespace text_detail {
void CharacterMissingFromCodePage437();  // never defined: reaching it stops constant evaluation
}

template <uint16_t N>
consteval Cp437Literal<N> Cp437(const char (&utf8)[N]) {
  Cp437Literal<N> out;
  uint16_t i = 0;
  while (i + 1 < N) {
    uint8_t lead = static_cast<uint8_t>(utf8[i]);
    uint32_t code = lead;
    uint16_t extra = 0;
    if (lead >= 0xF0) {
      code = lead & 0x07u;
      extra = 3;
    } else if (lead >= 0xE0) {
      code = lead & 0x0Fu;
      extra = 2;
    } else if (lead >= 0xC0) {
      code = lead & 0x1Fu;
      extra = 1;
    }
    for (uint16_t k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3Fu);
    i = static_cast<uint16_t>(i + 1 + extra);
    int16_t byte = cp437::FromUnicode(code);
    if (byte < 0) text_detail::CharacterMissingFromCodePage437();
    out.chars[out.length++] = static_cast<uint8_t>(byte);
  }
  return out;
}

constexpr bool TextEquals(TextView a, TextView b) {
  if (a.length != b.length) return false;
  for (uint8_t i = 0; i < a.length; ++i)
    if (a.chars[i] != b.chars[i]) return false;
  return true;
}

// Upper-cases a to z only; umlauts and all other bytes stay.
constexpr uint8_t UpCase(uint8_t ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32) : ch; }
