#include "start/line_reader.h"

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kEndOfFile = 26;  // Ctrl-Z

// The rest of a line longer than the caller keeps is skipped in reads of this size; one
// reader at a time holds the buffer.
uint8_t skip_buffer[4096];
const LineReader* skip_holder = nullptr;

void Refill(LineReader& reader, bool skipping) {
  reader.position = 0;
  reader.filled = 0;
  if (skip_holder == &reader) skip_holder = nullptr;
  if (reader.physical_end || reader.error != 0) return;
  uint16_t done = 0;
  if (reader.memory != nullptr) {
    uint32_t count = reader.memory_left < 0xFFFF ? reader.memory_left : 0xFFFF;
    reader.data = reader.memory;
    reader.memory += count;
    reader.memory_left -= count;
    done = static_cast<uint16_t>(count);
  } else {
    uint8_t* into = reader.buffer;
    uint16_t size = sizeof reader.buffer;
    if (skipping && skip_holder == nullptr) {
      skip_holder = &reader;
      into = skip_buffer;
      size = sizeof skip_buffer;
    }
    uint16_t code = platform::DosRead(reader.handle, into, size, done);
    if (code != 0) {
      reader.error = code;
      return;
    }
    if (done > size) done = size;
    reader.data = into;
  }
  if (done == 0) reader.physical_end = true;
  reader.filled = done;
}

// The next byte without taking it; false at the physical end or after an error.
bool Peek(LineReader& reader, uint8_t& ch, bool skipping = false) {
  if (reader.position >= reader.filled) Refill(reader, skipping);
  if (reader.position >= reader.filled) return false;
  ch = reader.data[reader.position];
  return true;
}

void Take(LineReader& reader) { ++reader.position; }

void Start(LineReader& reader) {
  if (skip_holder == &reader) skip_holder = nullptr;
  reader.data = reader.buffer;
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
  while (Peek(reader, ch, length == capacity)) {
    if (ch == kEndOfFile) return;  // stays: the file ends here for every later read too
    Take(reader);
    if (ch == kCarriageReturn) {
      if (Peek(reader, ch) && ch == kLineFeed) Take(reader);
      return;
    }
    if (length < capacity) out[length++] = ch;
  }
}
