// Turns the bytes that a terminal sends for key presses into DOS key codes: a code page 437
// character, or 0 followed by the scan code of an extended key. Bytes in, codes out, no I/O,
// so that every terminal's sequences can be tested on their own.
#pragma once
#include <stdint.h>

#include <deque>
#include <string>

namespace posix {

class KeyDecoder {
 public:
  void Feed(uint8_t byte);
  void Feed(const std::string& bytes) {
    for (unsigned char b : bytes) Feed(b);
  }
  // True while the bytes so far may be the start of a longer sequence; the reader then waits a
  // moment for more before it calls Expire.
  bool Waiting() const { return !held_.empty(); }
  // No more bytes came in time: what is held counts as typed (a lone Escape is 27).
  void Expire();
  // The next decoded code, if any.
  bool Next(uint8_t& code);

 private:
  void Emit(uint8_t code) { codes_.push_back(code); }
  void EmitExtended(uint8_t scan) {
    codes_.push_back(0);
    codes_.push_back(scan);
  }
  void EmitAlt(uint8_t ch);
  void FeedGround(uint8_t byte);
  void FeedEscape(uint8_t byte);
  void FeedUtf8(uint8_t byte);
  void FinishCsi(uint8_t final_byte);
  void FinishSs3(uint8_t final_byte);

  std::string held_;  // an escape sequence or a UTF-8 character not yet complete
  size_t utf8_length_ = 0;
  std::deque<uint8_t> codes_;
};

}  // namespace posix
