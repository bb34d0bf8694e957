// The red box that tells the user why something the user asked for did not happen; the
// installer goes on afterwards.
#include "install/install_state.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

void ShowNotice(TextView title, const TextView (&lines)[3]) {
  for (uint8_t k = 0; k < 3; ++k) {
    Beep(300, 50);
    platform::Delay(50);
  }
  SaveScreen();
  SetForeground(15);
  SetBackground(4);
  uint8_t top = OpenDialog(50, 9, 1, kFrameDouble);
  SetForeground(14);
  WriteCentered(top, title, 80);
  SetForeground(15);
  for (uint8_t k = 0; k < 3; ++k) WriteCentered(static_cast<uint8_t>(top + 2 + k), lines[k], 80);
  SetForeground(0);
  WriteCentered(static_cast<uint8_t>(top + 6), Cp437(" Bitte eine Taste drücken "), 80);
  WaitForKeyPress();
  RestoreScreen();
  WriteMarkup(Cp437("~1^E"));
}
