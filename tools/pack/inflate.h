// A small inflater for deflate streams (stored, fixed and dynamic Huffman blocks), freestanding:
// no heap and no library, so that the DOS unpacking program carries it. The caller supplies
// the compressed bytes and takes the output through callbacks; the inflater keeps the 32 KB
// window and the CRC-32 of everything it has put out.
#pragma once
#include <stdint.h>

namespace inflate {

// Fills buffer with up to size bytes; returns how many (0 at the end of the input).
using ReadFunction = uint16_t (*)(void* context, uint8_t* buffer, uint16_t size);
// Takes size bytes of output; false stops the inflater (a full disk, say).
using WriteFunction = bool (*)(void* context, const uint8_t* data, uint16_t size);

enum class Result : uint8_t {
  kOk,
  kInputEnded,       // the stream stops before its last block
  kBadBlockType,
  kBadStoredLength,  // a stored block's length and its complement differ
  kBadCodeLengths,   // a dynamic block's code descriptions are incomplete or oversubscribed
  kBadCode,          // a code that no symbol has, or a length or distance symbol out of range
  kBadDistance,      // a distance back beyond the start of the output
  kTooLong,          // more output than the caller allowed
  kWriteFailed,
};

// A short English phrase for a result.
const char* Describe(Result result);

// The CRC-32 of ZIP (and gzip), updated with size more bytes.
uint32_t UpdateCrc32(uint32_t crc, const uint8_t* data, uint32_t size);

class Inflater {
 public:
  // Inflates one whole stream, writing at most limit bytes. Trivially constructible, so that
  // it can be a global of a program whose start-up runs no constructors.
  Result Run(ReadFunction read, WriteFunction write, void* context, uint32_t limit);

  uint32_t output_bytes() const { return total_; }
  uint32_t crc32() const { return crc_; }

 private:
  // A code of up to kFastBits bits is found by one look-up of the next kFastBits bits of the
  // stream; a longer one bit by bit through the canonical counts.
  static constexpr uint8_t kFastBits = 9;
  struct Huffman {
    uint16_t count[16];    // codes of each length
    uint16_t symbol[288];  // symbols in canonical order
    uint16_t fast[1 << kFastBits];  // symbol << 4 | the code's length; 0 for a longer code or none
  };

  bool ReadInput();
  void Refill();
  bool NeedBits(uint8_t bits);
  uint32_t Bits(uint8_t bits);
  bool Decode(const Huffman& table, uint16_t& symbol);
  bool DecodeLong(const Huffman& table, uint16_t& symbol);
  bool Build(Huffman& table, const uint8_t* lengths, uint16_t count);
  bool MakeRoom();
  bool Copy(uint16_t distance, uint16_t length);
  bool FlushTo(uint16_t end);
  Result Stopped() const;
  Result Blocks();
  Result Stored();
  Result Codes(const Huffman& lengths, const Huffman& distances);
  Result Fixed();
  Result Dynamic();

  ReadFunction read_;
  WriteFunction write_;
  void* context_;
  uint32_t limit_, total_, crc_;
  uint32_t bit_buffer_;
  uint8_t bit_count_;
  bool input_ended_, write_failed_, wrapped_;
  uint16_t input_at_, input_size_;
  uint32_t window_start_;    // the output before the window's first byte
  uint16_t window_at_;       // the next byte of the window to fill
  uint16_t window_end_;      // where the window is full or the limit is reached
  uint16_t window_flushed_;  // the bytes of the window already written out
  Huffman lengths_, distances_;
  uint8_t input_[8192];
  uint8_t window_[32768];
};

}  // namespace inflate
