#include "install/file_replacement.h"

#include "install/install_state.h"

Text255 PartialFileName(TextView final_name) {
  uint8_t start = LastComponentStart(final_name);
  Text255 partial;
  for (uint8_t k = 0; k < start; ++k) partial.Append(final_name.chars[k]);
  constexpr uint8_t kLongestBase = 8;
  uint8_t k = start;
  for (uint8_t taken = 0; k < final_name.length && final_name.chars[k] != '.' && taken < kLongestBase; ++k, ++taken)
    partial.Append(final_name.chars[k]);
  // A final name that already ends in .$$$ gets a partial name of its own all the same.
  TextView extension{final_name.chars + k, static_cast<uint8_t>(final_name.length - k)};
  partial.Append(TextEquals(extension, Cp437(".$$$")) ? Cp437(".$$%") : Cp437(".$$$"));
  return partial;
}

uint16_t BeginReplacement(FileReplacement& file, TextView final_name) {
  file.final_name.Assign(final_name);
  file.partial_name = PartialFileName(final_name);
  file.open = false;
  uint16_t code = platform::DosCreate(file.partial_name, file.handle);
  file.open = code == 0;
  return code;
}

uint16_t CloseReplacement(FileReplacement& file) {
  file.open = false;
  uint16_t code = platform::DosClose(file.handle);
  if (code != 0) platform::DosDelete(file.partial_name);
  return code;
}

uint16_t PutReplacementInPlace(FileReplacement& file) {
  uint16_t code = platform::DosReplaceFile(file.partial_name, file.final_name);
  if (code != 0) platform::DosDelete(file.partial_name);
  return code;
}

void AbandonReplacement(FileReplacement& file) {
  if (file.open) platform::DosClose(file.handle);
  file.open = false;
  platform::DosDelete(file.partial_name);
}
