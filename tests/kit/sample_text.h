// Data for archives and deflate streams: numbered lines that compress, but not to nothing;
// noise that does not compress; letters whose codes grow long.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>

namespace kit_test {

inline std::string NumberedLines(size_t bytes) {
  std::string text;
  for (unsigned i = 0; text.size() < bytes; ++i)
    text += "Zeile " + std::to_string(i * 2654435761u % 9973) + ": Sammeldisk entpackt sich selbst.\r\n";
  text.resize(bytes);
  return text;
}

inline std::string Noise(size_t bytes) {
  std::string noise(bytes, '\0');
  uint32_t state = 12345;
  for (char& ch : noise) ch = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  return noise;
}

// Letters of very uneven frequencies (as the Fibonacci numbers), shuffled: the rare ones get
// Huffman codes of more than nine bits.
inline std::string UnevenLetters() {
  std::string letters;
  uint32_t a = 1, b = 1;
  for (char letter = 'a'; letter < 'a' + 24; ++letter, b = a + b, a = b - a) letters.append(a, letter);
  uint32_t state = 4711;
  for (size_t i = letters.size() - 1; i > 0; --i) std::swap(letters[i], letters[(state = state * 1103515245 + 12345) % (i + 1)]);
  return letters;
}

}  // namespace kit_test
