#include "tools/pack/member_names.h"

namespace member_names {
namespace {

char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool SameUpper(const char* a, size_t size, const char* upper) {
  size_t i = 0;
  for (; i < size && upper[i]; ++i)
    if (Upper(a[i]) != upper[i]) return false;
  return i == size && !upper[i];
}

// DOS opens a device for its name with any extension, in every directory.
bool IsDeviceName(const char* level, size_t size) {
  size_t base = 0;
  while (base < size && level[base] != '.') ++base;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* device : kDevices)
    if (SameUpper(level, base, device)) return true;
  if (base == 4 && (SameUpper(level, 3, "COM") || SameUpper(level, 3, "LPT")) && level[3] >= '1' && level[3] <= '9')
    return true;
  return false;
}

// At most eight characters, then at most one dot and at most three more.
bool IsEightDotThree(const char* level, size_t size) {
  size_t base = 0;
  while (base < size && level[base] != '.') ++base;
  if (base == 0 || base > 8) return false;
  if (base == size) return true;
  size_t extension = size - base - 1;
  if (extension == 0 || extension > 3) return false;
  for (size_t i = base + 1; i < size; ++i)
    if (level[i] == '.') return false;
  return true;
}

const char* WhyLevelUnsafe(const char* level, size_t size, Rules rules) {
  if (size == 0) return "it has an empty level";
  if ((size == 1 && level[0] == '.') || (size == 2 && level[0] == '.' && level[1] == '.'))
    return "it leaves the directory";
  for (size_t i = 0; i < size; ++i) {
    unsigned char ch = static_cast<unsigned char>(level[i]);
    if (ch < 0x20 || ch == 0x7F) return "it holds a control character";
    if (ch == '\\') return "it holds a backslash";
    if (ch == ':') return "it names a drive";
  }
  if (IsDeviceName(level, size)) return "it is the name of a DOS device";
  if (rules == Rules::kDos) {
    for (size_t i = 0; i < size; ++i)
      if (level[i] != '.' && !IsDosNameCharacter(level[i])) return "DOS cannot hold a character of it";
    if (!IsEightDotThree(level, size)) return "it is not a DOS name of 8.3 characters";
  }
  return nullptr;
}

}  // namespace

const char* WhyUnsafe(const char* name, size_t size, Rules rules) {
  if (size == 0) return "it is empty";
  if (size > 4096) return "it is too long";
  if (name[0] == '/') return "it is absolute";
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && name[i] != '/') continue;
    if (const char* why = WhyLevelUnsafe(name + start, i - start, rules)) return why;
    start = i + 1;
  }
  return nullptr;
}

}  // namespace member_names
