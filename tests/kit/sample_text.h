// Text for archives and deflate streams: numbered lines that compress, but not to nothing.
#pragma once
#include <string>

namespace kit_test {

inline std::string NumberedLines(size_t bytes) {
  std::string text;
  for (unsigned i = 0; text.size() < bytes; ++i)
    text += "Zeile " + std::to_string(i * 2654435761u % 9973) + ": Sammeldisk entpackt sich selbst.\r\n";
  text.resize(bytes);
  return text;
}

}  // namespace kit_test
