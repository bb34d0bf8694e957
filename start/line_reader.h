// Reads the lines of a DOS text file (the menu data file, the overview text): a line ends at a
// carriage return, and one line feed right after it belongs to the line end; a line feed
// anywhere else is an ordinary character. Ctrl-Z or the physical end ends the file.
// The bytes come from an open file or, for parsing in memory, from a block of bytes.
#pragma once
#include <stdint.h>

#include "platform/platform.h"

struct LineReader {
  platform::FileHandle handle;
  const uint8_t* memory;  // not null: read from here instead of the file
  uint32_t memory_left;
  uint8_t buffer[128];
  // The bytes at hand: the buffer, the memory, or (while the rest of a long line is skipped)
  // the one large skip buffer that readers share.
  const uint8_t* data;
  uint16_t filled;
  uint16_t position;
  bool physical_end;
  // The first DOS error of a read; once set, the file reads as ended.
  uint16_t error;
};

void StartLineReader(LineReader& reader, platform::FileHandle handle);
void StartLineReader(LineReader& reader, const uint8_t* bytes, uint32_t size);

// True at the physical end, before a Ctrl-Z, or after a read error.
bool LineReaderAtEnd(LineReader& reader);

// Reads the next line, keeps its first `capacity` characters in out (length in `length`) and
// skips the rest of the line and its line end. At the end of the file the line is empty.
void ReadLine(LineReader& reader, uint8_t* out, uint8_t capacity, uint8_t& length);

template <uint8_t N>
void ReadLine(LineReader& reader, Text<N>& out) {
  ReadLine(reader, out.chars, N, out.length);
}
