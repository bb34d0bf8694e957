#include "install/file_replacement.h"

#include "install/install_state.h"

namespace {

// One more than the tries, as the final name's own extension may be one of them.
constexpr uint8_t kEndingCount = kPartialNameTries + 1;

// ".$$$", then ".$$0" to ".$$9".
Text<4> PartialEnding(uint8_t index) {
  Text<4> ending;
  ending.Append(Cp437(".$$"));
  ending.Append(index == 0 ? static_cast<uint8_t>('$') : static_cast<uint8_t>('0' + index - 1));
  return ending;
}

constexpr uint16_t kNameTaken = 80;
// A directory of that name refuses the create with access denied; so does a directory that
// may not be written, where every other name fails alike.
constexpr uint16_t kAccessDenied = 5;

void RemoveOurPartialFile(FileReplacement& file) {
  if (file.created) platform::DosDelete(file.partial_name);
  file.created = false;
}

}  // namespace

Text255 PartialFileName(TextView final_name, uint8_t attempt) {
  uint8_t start = LastComponentStart(final_name);
  Text255 partial;
  for (uint8_t k = 0; k < start; ++k) partial.Append(final_name.chars[k]);
  constexpr uint8_t kLongestBase = 8;
  uint8_t k = start;
  for (uint8_t taken = 0; k < final_name.length && final_name.chars[k] != '.' && taken < kLongestBase; ++k, ++taken)
    partial.Append(final_name.chars[k]);
  // A final name that ends in one of the partial endings gets one of the others.
  uint8_t dot = k;
  while (dot < final_name.length && final_name.chars[dot] != '.') ++dot;
  TextView extension{final_name.chars + dot, static_cast<uint8_t>(final_name.length - dot)};
  if (attempt >= kPartialNameTries) attempt = kPartialNameTries - 1;
  uint8_t passed = 0;
  for (uint8_t index = 0; index < kEndingCount; ++index) {
    Text<4> ending = PartialEnding(index);
    if (TextEquals(extension, ending)) continue;
    if (passed++ == attempt) {
      partial.Append(ending);
      break;
    }
  }
  return partial;
}

uint16_t BeginReplacement(FileReplacement& file, TextView final_name) {
  file.final_name.Assign(final_name);
  file.open = false;
  file.created = false;
  uint16_t code = kNameTaken;
  for (uint8_t attempt = 0; attempt < kPartialNameTries && (code == kNameTaken || code == kAccessDenied); ++attempt) {
    file.partial_name = PartialFileName(final_name, attempt);
    code = platform::DosCreateNew(file.partial_name, file.handle);
    // No other program writes a partial name: a file there was left by a run of ours that was
    // killed. One that cannot be removed (read-only, or still being written) keeps its name.
    if (code == kNameTaken && platform::DosDelete(file.partial_name) == 0)
      code = platform::DosCreateNew(file.partial_name, file.handle);
  }
  file.open = file.created = code == 0;
  return code;
}

uint16_t CloseReplacement(FileReplacement& file) {
  file.open = false;
  uint16_t code = platform::DosClose(file.handle);
  if (code != 0) RemoveOurPartialFile(file);
  return code;
}

uint16_t PutReplacementInPlace(FileReplacement& file) {
  uint16_t code = platform::DosReplaceFile(file.partial_name, file.final_name);
  if (code == 0) file.created = false;  // it is the final file now
  RemoveOurPartialFile(file);
  return code;
}

void AbandonReplacement(FileReplacement& file) {
  if (file.open) platform::DosClose(file.handle);
  file.open = false;
  RemoveOurPartialFile(file);
}
