#include "platform/posix/key_decoder.h"

#include "platform/cp437.h"

namespace posix {
namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr size_t kLongestSequence = 24;
constexpr int kNoKeyNumber = 10000;

enum Scan : uint8_t {
  kF1 = 0x3B,
  kHome = 0x47,
  kUp = 0x48,
  kPageUp = 0x49,
  kLeft = 0x4B,
  kRight = 0x4D,
  kEnd = 0x4F,
  kDown = 0x50,
  kPageDown = 0x51,
  kInsert = 0x52,
  kDelete = 0x53,
  kF11 = 0x85,
  kF12 = 0x86,
  kShiftTab = 0x0F,
};

// Final bytes shared by CSI and SS3: arrows, Home, End (xterm, and rxvt's shifted arrows).
uint8_t CursorKeyScan(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': case 'a': return kUp;
    case 'B': case 'b': return kDown;
    case 'C': case 'c': return kRight;
    case 'D': case 'd': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
    default: return 0;
  }
}

// The VT220 numbered keys, "CSI n ~" (rxvt ends modified ones in ^, $ or @).
uint8_t NumberedKeyScan(int number) {
  switch (number) {
    case 1: case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4: case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(kF1 + number - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(kF1 + 5 + number - 17);
    case 23: return kF11;
    case 24: return kF12;
    default: return 0;
  }
}

// The scan code of Alt with the key that types ch on a US keyboard (shifted or not, as DOS
// reports Alt-Shift-Q as Alt-Q); 0 for a character without one.
uint8_t AltScan(uint8_t ch) {
  static const char kRows[][14] = {"1234567890-=", "QWERTYUIOP[]", "ASDFGHJKL;'`", "\\ZXCVBNM,./"};
  static const uint8_t kFirstScan[] = {0x78, 0x10, 0x1E, 0x2B};
  static const char kShifted[] = "!@#$%^&*()_+{}:\"~|<>?";
  static const char kUnshifted[] = "1234567890-=[];'`\\,./";
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
  for (size_t i = 0; kShifted[i]; ++i)
    if (ch == static_cast<uint8_t>(kShifted[i])) ch = static_cast<uint8_t>(kUnshifted[i]);
  for (size_t row = 0; row < 4; ++row)
    for (size_t i = 0; kRows[row][i]; ++i)
      if (ch == static_cast<uint8_t>(kRows[row][i])) return static_cast<uint8_t>(kFirstScan[row] + i);
  return 0;
}

size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool KeyDecoder::Next(uint8_t& code) {
  if (codes_.empty()) return false;
  code = codes_.front();
  codes_.pop_front();
  return true;
}

void KeyDecoder::Feed(uint8_t byte) {
  if (held_.empty()) {
    FeedGround(byte);
  } else if (static_cast<uint8_t>(held_[0]) == kEscape) {
    FeedEscape(byte);
  } else {
    FeedUtf8(byte);
  }
}

void KeyDecoder::FeedGround(uint8_t byte) {
  if (byte == kEscape) {
    held_.assign(1, static_cast<char>(byte));
    return;
  }
  if (byte >= 0x80) {
    utf8_length_ = Utf8Length(byte);
    if (utf8_length_) held_.assign(1, static_cast<char>(byte));
    return;  // a stray continuation or invalid lead byte is no key
  }
  switch (byte) {
    case 10: case 13: Emit(13); return;
    case 127: Emit(8); return;
    case 0: EmitExtended(3); return;  // Ctrl-@, as DOS reports it; a bare 0 would start a key
    default: Emit(byte); return;
  }
}

void KeyDecoder::FeedEscape(uint8_t byte) {
  if (held_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      held_.push_back(static_cast<char>(byte));
      return;
    }
    held_.clear();
    // Escape with a character right behind it is how terminals send an Alt chord.
    if (byte >= 0x20 && byte < 0x7F) {
      EmitAlt(byte);
      return;
    }
    // Escape, then a key that starts no sequence: both count as typed.
    Emit(27);
    FeedGround(byte);
    return;
  }
  const bool ss3 = held_[1] == 'O';
  if (byte == kEscape || byte < 0x20 || byte >= 0x7F || held_.size() >= kLongestSequence) {
    // Not a sequence we know after all: drop what was held and start over with this byte.
    held_.clear();
    FeedGround(byte);
    return;
  }
  if (ss3) {
    if ((byte >= '0' && byte <= '9') || byte == ';') {  // modifier digits of old xterms
      held_.push_back(static_cast<char>(byte));
      return;
    }
    FinishSs3(byte);
    held_.clear();
    return;
  }
  // CSI. The Linux console sends F1 to F5 as "ESC [ [ A" to "ESC [ [ E".
  if (held_ == "\x1b[[") {
    if (byte >= 'A' && byte <= 'E') EmitExtended(static_cast<uint8_t>(kF1 + byte - 'A'));
    held_.clear();
    return;
  }
  if (byte == '[' && held_.size() == 2) {
    held_.push_back(static_cast<char>(byte));
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) {  // parameters and intermediates
    held_.push_back(static_cast<char>(byte));
    return;
  }
  FinishCsi(byte);
  held_.clear();
}

void KeyDecoder::EmitAlt(uint8_t ch) {
  // Alt-Space is a space on DOS as well.
  if (const uint8_t scan = AltScan(ch)) {
    EmitExtended(scan);
  } else {
    Emit(ch);
  }
}

void KeyDecoder::FinishCsi(uint8_t final_byte) {
  int number = 0;
  bool private_parameters = false;
  for (size_t i = 2; i < held_.size() && held_[i] != ';'; ++i) {
    const char c = held_[i];
    if (c >= '0' && c <= '9') {
      // Far beyond every key number: it stays there, however many digits follow.
      if (number < kNoKeyNumber) number = number * 10 + (c - '0');
    } else {
      private_parameters = true;
    }
  }
  if (private_parameters) return;  // reports and mouse events, not keys
  uint8_t scan = 0;
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    scan = NumberedKeyScan(number);
  } else if (final_byte == 'Z') {
    scan = kShiftTab;
  } else {
    scan = CursorKeyScan(final_byte);
  }
  if (scan) EmitExtended(scan);
}

void KeyDecoder::FinishSs3(uint8_t final_byte) {
  if (const uint8_t scan = CursorKeyScan(final_byte)) {
    EmitExtended(scan);
    return;
  }
  // The numeric keypad in application mode.
  if (final_byte == 'M') {
    Emit(13);
  } else if (final_byte >= 'p' && final_byte <= 'y') {
    Emit(static_cast<uint8_t>('0' + final_byte - 'p'));
  } else if (final_byte >= 'j' && final_byte <= 'o') {
    Emit(static_cast<uint8_t>("*+,-./"[final_byte - 'j']));
  } else if (final_byte == 'X') {
    Emit('=');
  }
}

void KeyDecoder::FeedUtf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    held_.clear();
    Feed(byte);
    return;
  }
  held_.push_back(static_cast<char>(byte));
  if (held_.size() < utf8_length_) return;
  uint32_t code_point = static_cast<uint8_t>(held_[0]) & (0x7F >> utf8_length_);
  for (size_t i = 1; i < held_.size(); ++i) code_point = (code_point << 6) | (static_cast<uint8_t>(held_[i]) & 0x3F);
  held_.clear();
  const int16_t ch = cp437::FromUnicode(code_point);
  if (code_point >= 0x80 && ch >= 0x80) Emit(static_cast<uint8_t>(ch));
}

void KeyDecoder::Expire() {
  if (held_.empty()) return;
  if (held_.size() == 2 && static_cast<uint8_t>(held_[0]) == kEscape) {
    // "ESC [" or "ESC O" and nothing after it: Alt-[ or Alt-O, no sequence.
    EmitAlt(static_cast<uint8_t>(held_[1]));
  } else if (static_cast<uint8_t>(held_[0]) == kEscape) {
    Emit(27);
    for (size_t i = 1; i < held_.size(); ++i) Emit(static_cast<uint8_t>(held_[i]));
  }
  held_.clear();  // an unfinished UTF-8 character is dropped
}

}  // namespace posix
