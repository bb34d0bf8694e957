// The frame that the start menu and the installer's program list share.
#include "toolkit/settings.h"
#include "toolkit/toolkit.h"

void WriteMarkupAt(int16_t column, int16_t row, TextView text) {
  GotoXY(column, row);
  WriteMarkup(text);
}

void DrawListScreenFrame(TextView screen_title, int16_t key_box_height) {
  SetForeground(7);
  SetBackground(1);
  ClearScreen();
  DrawBox(1, 1, 80, 24, 0, kFrameDouble);
  DrawBox(2, 2, 78, 16, 0, kFrameSingle);
  DrawBox(2, 18, 78, key_box_height, 0, kFrameSingle);
  WriteCentered(1, screen_title, 80);
  WriteMarkupAt(1, 25, StatusBanner());
  WriteMarkupAt(4, 2, Cp437(" ^BVerfügbare Programme:"));
  WriteMarkupAt(4, 18, Cp437(" ^BTastatur-Bedienung:"));
}

void WriteCollectionTitle(TextView title) {
  Text<50> shown;
  AssignShown(shown, title);
  Text255 line;
  line.Assign(Cp437(" ^B"));
  line.Append(shown);
  WriteMarkupAt(static_cast<int16_t>(77 - shown.length), 17, line);
}
