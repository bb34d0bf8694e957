// Console, text video memory and video BIOS over the screen model, for both host platforms.
#include "platform/host/screen_model.h"
#include "platform/platform.h"

namespace platform {

void ConsoleWrite(uint8_t ch) { host::ScreenWrite(ch); }
void ConsoleGoto(int16_t column, int16_t row) { host::ScreenGoto(column, row); }
int16_t ConsoleColumn() { return host::Screen().column; }
int16_t ConsoleRow() { return host::Screen().row; }
void ConsoleClear() { host::ScreenClear(); }
uint8_t ConsoleAttribute() { return host::Screen().attribute; }
// Only later writes, clears and scrolls at the bottom use the new colours; cells already on the
// screen keep theirs.
void ConsoleSetAttribute(uint8_t attribute) { host::Screen().attribute = attribute; }

uint8_t VideoRead(VideoBuffer buffer, uint16_t offset) {
  // Offsets 0 to 3999 are the cells; a read beyond them gives 0 and a write there is dropped, so
  // neither leaves the arrays.
  if (offset >= kVideoBytes) return 0;
  return buffer == VideoBuffer::kColour ? host::Screen().colour[offset] : host::Screen().monochrome[offset];
}

void VideoWrite(VideoBuffer buffer, uint16_t offset, uint8_t value) {
  if (offset >= kVideoBytes) return;
  if (buffer == VideoBuffer::kColour) {
    // Goes through the model so that the cell is also marked as touched; the monochrome buffer has
    // no such marks and is stored directly.
    host::ScreenVideoWrite(offset, value);
  } else {
    host::Screen().monochrome[offset] = value;
  }
}

// Colour text mode 3 on page 0, as on the PCs the programs were made for.
VideoMode BiosVideoMode() { return VideoMode{3, 0}; }

// The model holds one cursor shape, so the page makes no difference.
CursorLines BiosCursorShape(uint8_t /*page*/) {
  return CursorLines{host::Screen().cursor_start, host::Screen().cursor_end};
}

void BiosSetCursorShape(uint8_t start, uint8_t end) {
  host::Screen().cursor_start = start;
  host::Screen().cursor_end = end;
}

// The corners count from 0, unlike ConsoleGoto's positions, and are passed on unchanged; the model
// clips them.
void BiosScrollUp(uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  host::ScreenScrollUp(fill_attribute, top, left, bottom, right);
}

void BiosScrollDown(uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  host::ScreenScrollDown(fill_attribute, top, left, bottom, right);
}

}  // namespace platform
