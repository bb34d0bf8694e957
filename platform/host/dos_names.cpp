#include "platform/host/dos_names.h"

#include "platform/host/cp437_names.h"

namespace host {
namespace {

constexpr size_t kLongestBase = 8;
constexpr size_t kLongestExtension = 3;

bool RefusedCharacter(uint8_t ch) {
  if (ch < 0x20) return true;
  for (const char* p = "\"*+,:;<=>?[]|"; *p; ++p)
    if (ch == static_cast<uint8_t>(*p)) return true;
  return false;
}

}  // namespace

bool DosNamePart(std::string_view part, std::string& kept) {
  kept.clear();
  size_t dot = part.find('.');
  std::string_view base = part.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : part.substr(dot + 1);
  if (base.empty() || extension.find('.') != std::string_view::npos) return false;
  for (uint8_t ch : part)
    if (RefusedCharacter(ch)) return false;
  kept.assign(base.substr(0, kLongestBase));
  if (!extension.empty()) {
    kept += '.';
    kept.append(extension.substr(0, kLongestExtension));
  }
  return true;
}

DosDevice DeviceOfPart(std::string_view part) {
  std::string_view base = part.substr(0, part.find('.'));
  if (SameNameAnyCase(base, "NUL")) return DosDevice::kNull;
  if (SameNameAnyCase(base, "PRN") || SameNameAnyCase(base, "LPT1")) return DosDevice::kPrinter;
  for (const char* other : {"CON", "AUX", "COM1", "COM2", "COM3", "COM4", "LPT2", "LPT3", "CLOCK$"})
    if (SameNameAnyCase(base, other)) return DosDevice::kOther;
  return DosDevice::kNone;
}

DosDevice DeviceNamed(TextView name) {
  size_t end = name.length;
  for (size_t i = 0; i < end; ++i)
    if (name.chars[i] == 0) end = i;  // DOS names end at a NUL
  size_t start = end;
  while (start > 0 && name.chars[start - 1] != '\\' && name.chars[start - 1] != '/' && !(start == 2 && name.chars[1] == ':'))
    --start;
  std::string_view part(reinterpret_cast<const char*>(name.chars + start), end - start);
  if (!part.empty() && part.back() == ':') {
    part.remove_suffix(1);
    if (part.find('.') != std::string_view::npos) return DosDevice::kNone;
  }
  return DeviceOfPart(part);
}

}  // namespace host
