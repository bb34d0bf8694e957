#include "platform/posix/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

using posix::KeyDecoder;

std::vector<int> Decode(const std::string& bytes, bool expire = false) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  if (expire) decoder.Expire();
  std::vector<int> codes;
  uint8_t code;
  while (decoder.Next(code)) codes.push_back(code);
  return codes;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

class EscapeSequence : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EscapeSequence, BecomesTheDosKey) { EXPECT_EQ(Decode(GetParam().bytes), GetParam().codes); }

const KeyCase kSequences[] = {
    // Arrows: normal (CSI) and application (SS3) cursor mode, with modifiers, rxvt's shifted.
    {"xterm_up", "\x1b[A", {0, 0x48}},
    {"xterm_down", "\x1b[B", {0, 0x50}},
    {"xterm_right", "\x1b[C", {0, 0x4D}},
    {"xterm_left", "\x1b[D", {0, 0x4B}},
    {"app_up", "\x1bOA", {0, 0x48}},
    {"app_down", "\x1bOB", {0, 0x50}},
    {"app_right", "\x1bOC", {0, 0x4D}},
    {"app_left", "\x1bOD", {0, 0x4B}},
    {"ctrl_up", "\x1b[1;5A", {0, 0x48}},
    {"rxvt_shift_down", "\x1b[b", {0, 0x50}},
    // Home and End in every spelling.
    {"xterm_home", "\x1b[H", {0, 0x47}},
    {"xterm_end", "\x1b[F", {0, 0x4F}},
    {"app_home", "\x1bOH", {0, 0x47}},
    {"app_end", "\x1bOF", {0, 0x4F}},
    {"vt220_home", "\x1b[1~", {0, 0x47}},
    {"vt220_end", "\x1b[4~", {0, 0x4F}},
    {"rxvt_home", "\x1b[7~", {0, 0x47}},
    {"rxvt_end", "\x1b[8~", {0, 0x4F}},
    {"rxvt_ctrl_home", "\x1b[7^", {0, 0x47}},
    // The editing keys.
    {"insert", "\x1b[2~", {0, 0x52}},
    {"delete", "\x1b[3~", {0, 0x53}},
    {"page_up", "\x1b[5~", {0, 0x49}},
    {"page_down", "\x1b[6~", {0, 0x51}},
    {"shift_page_down", "\x1b[6;2~", {0, 0x51}},
    // Function keys: xterm/VT220 SS3 for F1-F4, rxvt CSI numbers, the Linux console's own.
    {"ss3_f1", "\x1bOP", {0, 0x3B}},
    {"ss3_f2", "\x1bOQ", {0, 0x3C}},
    {"ss3_f3", "\x1bOR", {0, 0x3D}},
    {"ss3_f4", "\x1bOS", {0, 0x3E}},
    {"xterm_shift_f1", "\x1b[1;2P", {0, 0x3B}},
    {"rxvt_f1", "\x1b[11~", {0, 0x3B}},
    {"rxvt_f4", "\x1b[14~", {0, 0x3E}},
    {"f5", "\x1b[15~", {0, 0x3F}},
    {"f6", "\x1b[17~", {0, 0x40}},
    {"f7", "\x1b[18~", {0, 0x41}},
    {"f8", "\x1b[19~", {0, 0x42}},
    {"f9", "\x1b[20~", {0, 0x43}},
    {"f10", "\x1b[21~", {0, 0x44}},
    {"f11", "\x1b[23~", {0, 0x85}},
    {"f12", "\x1b[24~", {0, 0x86}},
    {"linux_f1", "\x1b[[A", {0, 0x3B}},
    {"linux_f5", "\x1b[[E", {0, 0x3F}},
    // The keypad in application mode.
    {"keypad_enter", "\x1bOM", {13}},
    {"keypad_seven", "\x1bOw", {'7'}},
    {"keypad_plus", "\x1bOk", {'+'}},
    // Sequences that are no keys vanish instead of turning into letters.
    {"unknown_number", "\x1b[99~", {}},
    {"cursor_report", "\x1b[?1;2c", {}},
    {"unknown_final", "\x1b[5z", {}},
    // A number of ten digits or more stays out of range rather than wrapping into a key
    // (2^32 + 24 would be F12); leading zeros are still the number they spell.
    {"number_past_32_bits", "\x1b[4294967320~", {}},
    {"twenty_digits", "\x1b[99999999999999999999~", {}},
    {"leading_zeros", "\x1b[0000000000024~", {0, 0x86}},
    // Keys in a row, and a sequence cut short by the next Escape.
    {"two_keys", "\x1b[A\x1b[B", {0, 0x48, 0, 0x50}},
    {"key_then_text", "\x1bOPab", {0, 0x3B, 'a', 'b'}},
    {"interrupted", "\x1b[1\x1b[D", {0, 0x4B}},
};

INSTANTIATE_TEST_SUITE_P(Terminals, EscapeSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, PlainAndControlKeys) {
  const KeyCase cases[] = {
      {"enter_cr", "\r", {13}},
      {"enter_lf", "\n", {13}},
      {"backspace", "\x7f\b", {8, 8}},
      {"tab", "\t", {9}},
      {"ctrl_c_and_ctrl_z", "\x03\x1a", {3, 26}},
      {"ctrl_at", std::string(1, '\0'), {0, 3}},
      {"letters", "jN q", {'j', 'N', ' ', 'q'}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
}

TEST(KeyDecoder, Utf8BecomesCodePage437) {
  const KeyCase cases[] = {
      {"umlauts", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C", {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A}},
      {"sharp_s", "\xC3\x9F", {0xE1}},
      {"section_sign_is_a_control_code_in_437", "\xC2\xA7", {}},
      {"pound_and_shade", "\xC2\xA3\xE2\x96\x91", {0x9C, 0xB0}},
      {"euro_is_not_in_437", "\xE2\x82\xAC" "a", {'a'}},
      {"emoji_is_dropped", "\xF0\x9F\x98\x80" "b", {'b'}},
      {"broken_sequence", "\xC3" "a\x80\xFF", {'a'}},
      {"overlong_slash", "\xC0\xAF", {}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
}

TEST(KeyDecoder, AloneEscapeIsTheEscapeKeyOnceTheWaitIsOver) {
  KeyDecoder decoder;
  decoder.Feed(0x1b);
  uint8_t code;
  EXPECT_FALSE(decoder.Next(code)) << "it may still be the start of a sequence";
  EXPECT_TRUE(decoder.Waiting());
  decoder.Expire();
  ASSERT_TRUE(decoder.Next(code));
  EXPECT_EQ(code, 27);
  EXPECT_FALSE(decoder.Waiting());

  EXPECT_EQ(Decode("\x1b", true), (std::vector<int>{27}));
  EXPECT_EQ(Decode("\x1b\x1b", true), (std::vector<int>{27, 27}));
  EXPECT_EQ(Decode("\x1b\r"), (std::vector<int>{27, 13})) << "Escape, then a key that starts nothing";
  EXPECT_EQ(Decode("\x1b\xC3\xA4"), (std::vector<int>{27, 0x84}));
}

// Escape with a character right behind it is an Alt chord: one extended key, as on DOS.
TEST(KeyDecoder, AltChordsBecomeTheExtendedKey) {
  const KeyCase cases[] = {
      {"alt_q", "\x1bq", {0, 0x10}},
      {"alt_shift_q", "\x1bQ", {0, 0x10}},
      {"alt_u", "\x1bu", {0, 0x16}},
      {"alt_a_and_l", "\x1b" "a\x1bl", {0, 0x1E, 0, 0x26}},
      {"alt_z_and_m", "\x1bz\x1bm", {0, 0x2C, 0, 0x32}},
      {"alt_digits", "\x1b" "1\x1b" "0", {0, 0x78, 0, 0x81}},
      {"alt_minus_and_equals", "\x1b-\x1b=", {0, 0x82, 0, 0x83}},
      {"alt_shifted_digit", "\x1b!", {0, 0x78}},
      {"alt_punctuation", "\x1b;\x1b,\x1b/\x1b\\", {0, 0x27, 0, 0x33, 0, 0x35, 0, 0x2B}},
      {"alt_space_is_a_space", "\x1b ", {' '}},
      {"then_text", "\x1bxy", {0, 0x2D, 'y'}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
  // "ESC [" and "ESC O" with nothing after them: Alt-[ and Alt-O.
  EXPECT_EQ(Decode("\x1b[", true), (std::vector<int>{0, 0x1A}));
  EXPECT_EQ(Decode("\x1bO", true), (std::vector<int>{0, 0x18}));
}

TEST(KeyDecoder, SequencesSplitAcrossReadsStillDecode) {
  KeyDecoder decoder;
  std::vector<int> codes;
  for (char c : std::string("\x1b[24~\xC3\xA4")) {
    decoder.Feed(static_cast<uint8_t>(c));
    uint8_t code;
    while (decoder.Next(code)) codes.push_back(code);
  }
  EXPECT_EQ(codes, (std::vector<int>{0, 0x86, 0x84}));
}

// Whatever arrives, a 0 is always followed by the scan code of a key the programs know, so a
// reader that takes 0 as "extended key follows" never goes out of step.
TEST(KeyDecoder, RandomInputNeverBreaksTheExtendedKeyPairs) {
  std::set<int> scans = {0x03, 0x0F, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x47, 0x48,
                         0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x85, 0x86};
  for (int alt = 0x10; alt <= 0x35; ++alt)  // Alt chords: the three letter rows and their neighbours
    if (alt != 0x1C && alt != 0x1D && alt != 0x2A) scans.insert(alt);
  for (int alt = 0x78; alt <= 0x83; ++alt) scans.insert(alt);  // Alt with the digit row
  std::mt19937 random(437);
  const std::string alphabet = "\x1b[O~;0123456789ABCDHFPQRSabz\xC3\xA4\xE2\x80\r\x7f";
  KeyDecoder decoder;
  for (int i = 0; i < 200000; ++i) {
    decoder.Feed(random() % 3 ? static_cast<uint8_t>(alphabet[random() % alphabet.size()])
                              : static_cast<uint8_t>(random()));
    if (random() % 50 == 0) decoder.Expire();
    uint8_t code;
    while (decoder.Next(code)) {
      if (code != 0) continue;
      uint8_t scan = 0xFF;
      ASSERT_TRUE(decoder.Next(scan));
      ASSERT_TRUE(scans.count(scan)) << int(scan);
    }
  }
}

}  // namespace
