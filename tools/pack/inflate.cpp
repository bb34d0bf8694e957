#include "tools/pack/inflate.h"

namespace inflate {
namespace {

// Must stay a power of two, because Codes wraps positions with kWindowBytes - 1 as a mask.
constexpr uint16_t kWindowBytes = 32768;
constexpr uint8_t kMaxBits = 15;

// Base lengths and extra bits of the length symbols 257 to 285, and of the distance symbols.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Index 9, symbol 266, has base 13 and one extra bit: length 13 or 14.
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
// Index 4 has base 5 and one extra bit: distance 5 or 6. The last one reaches 24577 + 8191 =
// 32768, exactly the window.
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the code lengths of the code-length alphabet.
constexpr uint8_t kLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

}  // namespace

const char* Describe(Result result) {
  switch (result) {
    case Result::kOk: return "intact";
    case Result::kInputEnded: return "the compressed data ends too early";
    case Result::kBadBlockType: return "a block of an unknown type";
    case Result::kBadStoredLength: return "a stored block with a damaged length";
    case Result::kBadCodeLengths: return "a block with damaged code tables";
    case Result::kBadCode: return "a damaged code in the compressed data";
    case Result::kBadDistance: return "a reference before the start of the data";
    case Result::kTooLong: return "more data than the archive announces";
    case Result::kWriteFailed: return "the data cannot be written";
  }
  return "damaged";
}

namespace {

// The CRC-32 of every byte value, worked out on the first use rather than carried in the
// DOS program's file.
struct CrcTable {
  uint32_t entry[256];
  CrcTable() {
    for (uint16_t n = 0; n < 256; ++n) {
      uint32_t crc = n;
      for (uint8_t bit = 0; bit < 8; ++bit) crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
      entry[n] = crc;
    }
  }
};

}  // namespace

uint32_t UpdateCrc32(uint32_t crc, const uint8_t* data, uint32_t size) {
  static const CrcTable table;
  crc = ~crc;
  // Four bytes a round, which saves the DOS program two instructions of seven per byte.
  for (; size >= 4; size -= 4, data += 4) {
    crc = table.entry[(crc ^ data[0]) & 0xFF] ^ (crc >> 8);
    crc = table.entry[(crc ^ data[1]) & 0xFF] ^ (crc >> 8);
    crc = table.entry[(crc ^ data[2]) & 0xFF] ^ (crc >> 8);
    crc = table.entry[(crc ^ data[3]) & 0xFF] ^ (crc >> 8);
  }
  for (; size > 0; --size, ++data) crc = table.entry[(crc ^ *data) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool Inflater::ReadInput() {
  input_at_ = 0;
  input_size_ = input_ended_ ? 0 : read_(context_, input_, sizeof input_);
  if (input_size_ == 0) input_ended_ = true;
  return input_size_ != 0;
}

// Tops the bit buffer up to 25 bits or more, as far as the input goes. Where four bytes are
// there, they go in at once; the bits above the count are then those of the next input byte,
// which the next top-up puts in again at the same place.
inline void Inflater::Refill() {
  if (input_size_ - input_at_ >= 4) {
    const uint8_t* in = input_ + input_at_;
    uint32_t word = in[0] | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
                    static_cast<uint32_t>(in[3]) << 24;
    bit_buffer_ |= word << bit_count_;
    input_at_ = static_cast<uint16_t>(input_at_ + ((31 - bit_count_) >> 3));
    bit_count_ |= 24;
    if (bit_count_ > 24) return;
  }
  while (bit_count_ <= 24) {
    if (input_at_ == input_size_ && !ReadInput()) return;
    bit_buffer_ |= static_cast<uint32_t>(input_[input_at_++]) << bit_count_;
    bit_count_ = static_cast<uint8_t>(bit_count_ + 8);
  }
}

bool Inflater::NeedBits(uint8_t bits) {
  if (bit_count_ < bits) Refill();
  return bit_count_ >= bits;
}

// The caller has made sure of the bits with NeedBits.
uint32_t Inflater::Bits(uint8_t bits) {
  // For 0 bits the mask is 0 and so is the result, so symbols without extra bits need no special
  // case.
  uint32_t value = bit_buffer_ & ((static_cast<uint32_t>(1) << bits) - 1);
  bit_buffer_ >>= bits;
  bit_count_ = static_cast<uint8_t>(bit_count_ - bits);
  return value;
}

// False when the input ends inside the code; a code that no symbol has gives 0xFFFF.
inline bool Inflater::Decode(const Huffman& table, uint16_t& symbol) {
  if (bit_count_ < kMaxBits) {
    Refill();
    if (bit_count_ < kMaxBits) return DecodeLong(table, symbol);  // the input's last bits
  }
  uint16_t entry = table.fast[bit_buffer_ & ((1 << kFastBits) - 1)];
  uint8_t length = entry & 15;
  if (length == 0) return DecodeLong(table, symbol);
  bit_buffer_ >>= length;
  bit_count_ = static_cast<uint8_t>(bit_count_ - length);
  symbol = static_cast<uint16_t>(entry >> 4);
  return true;
}

// Canonical codes, one bit at a time: the code of each length is compared with the range of
// codes that length holds.
[[gnu::cold]] bool Inflater::DecodeLong(const Huffman& table, uint16_t& symbol) {
  int32_t code = 0, first = 0, index = 0;
  uint32_t bits = bit_buffer_;
  for (uint8_t length = 1; length <= kMaxBits; ++length) {
    if (length > bit_count_) return false;
    code |= static_cast<int32_t>(bits & 1);
    bits >>= 1;
    int32_t count = table.count[length];
    if (code - first < count) {
      symbol = table.symbol[index + code - first];
      Bits(length);
      return true;
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  symbol = 0xFFFF;
  return true;
}

// False for an oversubscribed set of lengths, or an incomplete one of more than one code.
[[gnu::cold]] bool Inflater::Build(Huffman& table, const uint8_t* lengths, uint16_t count) {
  for (uint8_t length = 0; length <= kMaxBits; ++length) table.count[length] = 0;
  for (uint16_t symbol = 0; symbol < count; ++symbol) ++table.count[lengths[symbol]];
  int32_t left = 1;
  for (uint8_t length = 1; length <= kMaxBits; ++length) {
    left = (left << 1) - table.count[length];
    if (left < 0) return false;
  }
  uint16_t offsets[kMaxBits + 1];
  offsets[1] = 0;
  for (uint8_t length = 1; length < kMaxBits; ++length)
    offsets[length + 1] = static_cast<uint16_t>(offsets[length] + table.count[length]);
  for (uint16_t symbol = 0; symbol < count; ++symbol)
    if (lengths[symbol]) table.symbol[offsets[lengths[symbol]]++] = symbol;

  // Each short code, its bits reversed as the stream sends them, fills every entry whose low
  // bits it is.
  for (uint16_t& entry : table.fast) entry = 0;
  uint16_t code = 0, index = 0;
  for (uint8_t length = 1; length <= kFastBits; ++length, code = static_cast<uint16_t>(code << 1)) {
    for (uint16_t n = table.count[length]; n > 0; --n, ++code) {
      uint16_t reversed = 0;
      for (uint8_t bit = 0; bit < length; ++bit) reversed = static_cast<uint16_t>(reversed | ((code >> bit) & 1) << (length - 1 - bit));
      uint16_t entry = static_cast<uint16_t>(table.symbol[index++] << 4 | length);
      for (uint16_t at = reversed; at < (1 << kFastBits); at = static_cast<uint16_t>(at + (1 << length))) table.fast[at] = entry;
    }
  }
  uint16_t used = static_cast<uint16_t>(count - table.count[0]);
  return left == 0 || used <= 1;
}

// Writes the window's bytes from the last flush up to end.
bool Inflater::FlushTo(uint16_t end) {
  if (end > window_flushed_) {
    uint16_t size = static_cast<uint16_t>(end - window_flushed_);
    crc_ = UpdateCrc32(crc_, window_ + window_flushed_, size);
    if (!write_(context_, window_ + window_flushed_, size)) {
      write_failed_ = true;
      return false;
    }
  }
  window_flushed_ = end;
  return true;
}

// At the end of the room: a full window is written out and begun again. False when the limit
// is reached or the write fails.
[[gnu::cold]] bool Inflater::MakeRoom() {
  if (window_at_ == kWindowBytes) {
    if (!FlushTo(kWindowBytes)) return false;
    window_start_ += kWindowBytes;
    window_at_ = window_flushed_ = 0;
    wrapped_ = true;
  }
  uint32_t room = limit_ - window_start_ - window_at_;
  window_end_ = room < static_cast<uint32_t>(kWindowBytes - window_at_) ? static_cast<uint16_t>(window_at_ + room) : kWindowBytes;
  return window_at_ < window_end_;
}

Result Inflater::Stopped() const { return write_failed_ ? Result::kWriteFailed : Result::kTooLong; }

// length bytes from distance back; false when the limit or a failed write stops it.
inline bool Inflater::Copy(uint16_t distance, uint16_t length) {
  uint16_t from = static_cast<uint16_t>((window_at_ - distance) & (kWindowBytes - 1));
  if (length <= window_end_ - window_at_ && length <= kWindowBytes - from) {
    // Byte by byte, forwards: a distance shorter than the length repeats what it has copied.
    uint8_t* out = window_ + window_at_;
    const uint8_t* in = window_ + from;
    window_at_ = static_cast<uint16_t>(window_at_ + length);
    do *out++ = *in++;
    while (--length);
    return true;
  }
  for (; length > 0; --length) {
    if (window_at_ == window_end_ && !MakeRoom()) return false;
    window_[window_at_] = window_[(window_at_ - distance) & (kWindowBytes - 1)];
    ++window_at_;
  }
  return true;
}

[[gnu::cold]] Result Inflater::Stored() {
  Bits(bit_count_ & 7);  // to the byte boundary
  if (!NeedBits(32)) return Result::kInputEnded;
  uint16_t length = static_cast<uint16_t>(Bits(16)), complement = static_cast<uint16_t>(Bits(16));
  if (length != static_cast<uint16_t>(~complement)) return Result::kBadStoredLength;
  // The four bytes of the length took the whole bit buffer: the data follows in the input.
  while (length > 0) {
    if (input_at_ == input_size_ && !ReadInput()) return Result::kInputEnded;
    if (window_at_ == window_end_ && !MakeRoom()) return Stopped();
    uint16_t count = length;
    if (count > input_size_ - input_at_) count = static_cast<uint16_t>(input_size_ - input_at_);
    if (count > window_end_ - window_at_) count = static_cast<uint16_t>(window_end_ - window_at_);
    const uint8_t* in = input_ + input_at_;
    uint8_t* out = window_ + window_at_;
    input_at_ = static_cast<uint16_t>(input_at_ + count);
    window_at_ = static_cast<uint16_t>(window_at_ + count);
    length = static_cast<uint16_t>(length - count);
    do *out++ = *in++;
    while (--count);
  }
  return Result::kOk;
}

Result Inflater::Codes(const Huffman& lengths, const Huffman& distances) {
  while (true) {
    uint16_t symbol;
    if (!Decode(lengths, symbol)) return Result::kInputEnded;
    if (symbol < 256) {
      if (window_at_ == window_end_ && !MakeRoom()) return Stopped();
      window_[window_at_++] = static_cast<uint8_t>(symbol);
      continue;
    }
    if (symbol == 256) return Result::kOk;
    symbol = static_cast<uint16_t>(symbol - 257);
    if (symbol >= 29) return Result::kBadCode;
    if (!NeedBits(kLengthExtra[symbol])) return Result::kInputEnded;
    uint16_t length = static_cast<uint16_t>(kLengthBase[symbol] + Bits(kLengthExtra[symbol]));
    if (!Decode(distances, symbol)) return Result::kInputEnded;
    if (symbol >= 30) return Result::kBadCode;
    if (!NeedBits(kDistanceExtra[symbol])) return Result::kInputEnded;
    uint16_t distance = static_cast<uint16_t>(kDistanceBase[symbol] + Bits(kDistanceExtra[symbol]));
    if (distance > window_at_ && !wrapped_) return Result::kBadDistance;
    if (!Copy(distance, length)) return Stopped();
  }
}

[[gnu::cold]] Result Inflater::Fixed() {
  uint8_t lengths[288];
  uint16_t symbol = 0;
  for (; symbol < 144; ++symbol) lengths[symbol] = 8;
  for (; symbol < 256; ++symbol) lengths[symbol] = 9;
  for (; symbol < 280; ++symbol) lengths[symbol] = 7;
  for (; symbol < 288; ++symbol) lengths[symbol] = 8;
  Build(lengths_, lengths, 288);
  for (symbol = 0; symbol < 30; ++symbol) lengths[symbol] = 5;
  Build(distances_, lengths, 30);
  return Codes(lengths_, distances_);
}

[[gnu::cold]] Result Inflater::Dynamic() {
  if (!NeedBits(14)) return Result::kInputEnded;
  uint16_t literal_count = static_cast<uint16_t>(Bits(5) + 257);
  uint16_t distance_count = static_cast<uint16_t>(Bits(5) + 1);
  uint16_t code_count = static_cast<uint16_t>(Bits(4) + 4);
  if (literal_count > 286 || distance_count > 30) return Result::kBadCodeLengths;
  uint8_t lengths[320];
  for (uint16_t i = 0; i < 19; ++i) lengths[kLengthOrder[i]] = 0;
  for (uint16_t i = 0; i < code_count; ++i) {
    if (!NeedBits(3)) return Result::kInputEnded;
    lengths[kLengthOrder[i]] = static_cast<uint8_t>(Bits(3));
  }
  if (!Build(lengths_, lengths, 19)) return Result::kBadCodeLengths;
  for (uint16_t at = 0; at < literal_count + distance_count;) {
    uint16_t symbol;
    if (!Decode(lengths_, symbol)) return Result::kInputEnded;
    if (symbol < 16) {
      lengths[at++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t repeated = 0;
    uint32_t times;
    if (symbol == 16) {
      if (at == 0) return Result::kBadCodeLengths;
      repeated = lengths[at - 1];
      if (!NeedBits(2)) return Result::kInputEnded;
      times = 3 + Bits(2);
    } else if (symbol == 17) {
      if (!NeedBits(3)) return Result::kInputEnded;
      times = 3 + Bits(3);
    } else if (symbol == 18) {
      if (!NeedBits(7)) return Result::kInputEnded;
      times = 11 + Bits(7);
    } else {
      return Result::kBadCodeLengths;
    }
    if (at + times > static_cast<uint32_t>(literal_count + distance_count)) return Result::kBadCodeLengths;
    while (times--) lengths[at++] = repeated;
  }
  if (lengths[256] == 0) return Result::kBadCodeLengths;  // no end of the block
  if (!Build(lengths_, lengths, literal_count)) return Result::kBadCodeLengths;
  if (!Build(distances_, lengths + literal_count, distance_count)) return Result::kBadCodeLengths;
  return Codes(lengths_, distances_);
}

[[gnu::cold]] Result Inflater::Blocks() {
  bool last = false;
  while (!last) {
    if (!NeedBits(3)) return Result::kInputEnded;
    last = Bits(1) == 1;
    uint32_t type = Bits(2);
    Result result = type == 0 ? Stored() : type == 1 ? Fixed() : type == 2 ? Dynamic() : Result::kBadBlockType;
    if (result != Result::kOk) return result;
  }
  return FlushTo(window_at_) ? Result::kOk : Result::kWriteFailed;
}

[[gnu::cold]] Result Inflater::Run(ReadFunction read, WriteFunction write, void* context, uint32_t limit) {
  read_ = read;
  write_ = write;
  context_ = context;
  limit_ = limit;
  crc_ = 0;
  bit_buffer_ = 0;
  bit_count_ = 0;
  input_ended_ = write_failed_ = wrapped_ = false;
  input_at_ = input_size_ = 0;
  window_start_ = 0;
  window_at_ = window_flushed_ = 0;
  MakeRoom();
  Result result = Blocks();
  total_ = window_start_ + window_at_;
  return result;
}

}  // namespace inflate
