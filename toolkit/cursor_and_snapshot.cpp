// The cursor shape that the program found at start-up, and the one screen snapshot.
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

// Until SaveCursorShape: the usual underline of a colour text mode.
platform::CursorLines saved_cursor = {6, 7};

struct ScreenSnapshot {
  uint8_t colour[platform::kVideoBytes];
  uint8_t monochrome[platform::kVideoBytes];
};
ScreenSnapshot snapshot;

}  // namespace

void SaveCursorShape() {
  platform::VideoMode mode = platform::BiosVideoMode();
  saved_cursor = platform::BiosCursorShape(mode.page);
}

// Bit 5 of the start line switches the cursor off.
void HideCursor() { platform::BiosSetCursorShape(0x20, 0x00); }

void RestoreCursor() { platform::BiosSetCursorShape(saved_cursor.start, saved_cursor.end); }

void SaveScreen() {
  for (uint16_t i = 0; i < platform::kVideoBytes; ++i)
    snapshot.colour[i] = platform::VideoRead(platform::VideoBuffer::kColour, i);
  for (uint16_t i = 0; i < platform::kVideoBytes; ++i)
    snapshot.monochrome[i] = platform::VideoRead(platform::VideoBuffer::kMonochrome, i);
}

void RestoreScreen() {
  for (uint16_t i = 0; i < platform::kVideoBytes; ++i)
    platform::VideoWrite(platform::VideoBuffer::kColour, i, snapshot.colour[i]);
  for (uint16_t i = 0; i < platform::kVideoBytes; ++i)
    platform::VideoWrite(platform::VideoBuffer::kMonochrome, i, snapshot.monochrome[i]);
}
