#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

using headless::Event;
using headless::EventKind;

class KeysAndSound : public headless::Fixture {};

TEST_F(KeysAndSound, WaitForKeyPressTakesTheWholePress) {
  headless::Extended(headless::kKeyDown);
  headless::Keys("ab");
  headless::Key(0);
  headless::Key(0);  // an extended key whose scan code is 0 is still one press
  headless::Key(27);
  WaitForKeyPress();
  EXPECT_EQ(ReadKey(), 'a');
  WaitForKeyPress();
  WaitForKeyPress();
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(headless::KeysLeft(), 0u);
}

TEST_F(KeysAndSound, ReadKeyDeliversExtendedKeysAsTwoCodes) {
  headless::Extended(headless::kKeyF10);
  headless::Keys("ä");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 0x44);
  EXPECT_EQ(ReadKey(), 0x84);
}

TEST_F(KeysAndSound, BeepIsToneDelayOff) {
  Beep(440, 150);
  Beep(1000, 0);
  const std::vector<Event> expected = {
      {EventKind::kTone, 440}, {EventKind::kDelay, 150}, {EventKind::kSpeakerOff, 0},
      {EventKind::kTone, 1000}, {EventKind::kDelay, 0},  {EventKind::kSpeakerOff, 0},
  };
  EXPECT_EQ(headless::Events(), expected);
}

}  // namespace
