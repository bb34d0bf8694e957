// Which member names an archive may hold: names that stay inside the directory they are unpacked
// into and that the target system can create. Freestanding, so that the DOS unpacker shares it.
#pragma once
#include <stddef.h>

namespace member_names {

enum class Rules { kHost, kDos };

// Null when name (size bytes, levels separated by '/') is safe to unpack under the rules;
// otherwise the reason, as a short English phrase.
const char* WhyUnsafe(const char* name, size_t size, Rules rules);

// A letter, a digit or one of the few marks a DOS name may hold besides.
inline bool IsDosNameCharacter(char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  for (const char* p = "!#$%&'()-@^_`{}~"; *p; ++p)
    if (*p == ch) return true;
  return false;
}

}  // namespace member_names
