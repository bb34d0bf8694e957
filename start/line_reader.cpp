#include "start/line_reader.h"

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kEndOfFile = 26;  // Ctrl-Z

void Refill(LineReader& reader) {
  reader.position = 0;
  reader.filled = 0;
  if (reader.physical_end || reader.error != 0) return;
  uint16_t done = 0;
  if (reader.memory != nullptr) {
    uint32_t count = reader.memory_left < sizeof reader.buffer ? reader.memory_left : sizeof reader.buffer;
    for (uint32_t i = 0; i < count; ++i) reader.buffer[i] = reader.memory[i];
    reader.memory += count;
    reader.memory_left -= count;
    done = static_cast<uint16_t>(count);
  } else {
    uint16_t code = platform::DosRead(reader.handle, reader.buffer, sizeof reader.buffer, done);
    if (code != 0) {
      reader.error = code;
      return;
    }
    if (done > sizeof reader.buffer) done = sizeof reader.buffer;
  }
  if (done == 0) reader.physical_end = true;
  reader.filled = done;
}

// The next byte without taking it; false at the physical end or after an error.
bool Peek(LineReader& reader, uint8_t& ch) {
  if (reader.position >= reader.filled) Refill(reader);
  if (reader.position >= reader.filled) return false;
  ch = reader.buffer[reader.position];
  return true;
}

void Take(LineReader& reader) { ++reader.position; }

void Start(LineReader& reader) {
  reader.filled = 0;
  reader.position = 0;
  reader.physical_end = false;
  reader.error = 0;
}

}  // namespace

void StartLineReader(LineReader& reader, platform::FileHandle handle) {
  reader.handle = handle;
  reader.memory = nullptr;
  reader.memory_left = 0;
  Start(reader);
}

void StartLineReader(LineReader& reader, const uint8_t* bytes, uint32_t size) {
  reader.handle = -1;
  reader.memory = bytes;
  reader.memory_left = bytes != nullptr ? size : 0;
  Start(reader);
  if (bytes == nullptr) reader.physical_end = true;
}

bool LineReaderAtEnd(LineReader& reader) {
  uint8_t ch = 0;
  if (!Peek(reader, ch)) return true;
  return ch == kEndOfFile;
}

void ReadLine(LineReader& reader, uint8_t* out, uint8_t capacity, uint8_t& length) {
  length = 0;
  uint8_t ch = 0;
  while (Peek(reader, ch)) {
    if (ch == kEndOfFile) return;  // stays: the file ends here for every later read too
    Take(reader);
    if (ch == kCarriageReturn) {
      if (Peek(reader, ch) && ch == kLineFeed) Take(reader);
      return;
    }
    if (length < capacity) out[length++] = ch;
  }
}
