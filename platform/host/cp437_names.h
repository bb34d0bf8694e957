// DOS names and texts (code page 437 bytes) against host names and texts (UTF-8).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "platform/text.h"

namespace host {

// Every 437 byte has a UTF-8 form: below 80h the byte itself, above it the PC glyph.
std::string Cp437ToUtf8(const uint8_t* chars, size_t length);
inline std::string Cp437ToUtf8(TextView text) { return Cp437ToUtf8(text.chars, text.length); }

// False when the UTF-8 is malformed or holds a character that 437 lacks.
bool Utf8ToCp437(std::string_view utf8, std::string& out);
// As Utf8ToCp437, with '?' for what cannot be converted; at most 255 characters are kept.
void Utf8ToText(std::string_view utf8, Text255& out);

// The upper-case form of a 437 letter: a to z and the accented letters that have one
// (ä to Ä, ö to Ö, ü to Ü and so on), as the DOS case map of the code page.
uint8_t FoldCase437(uint8_t ch);
// Names equal in any case.
bool SameNameAnyCase(std::string_view a437, std::string_view b437);

}  // namespace host
