// The 12-row list window with the red bar: screen rows 3 to 14, texts from column 4, the bar
// over columns 3 to 78.
#include "platform/platform.h"
#include "toolkit/toolkit.h"

uint8_t TopIndex = 1;
uint8_t CursorRow = 1;

namespace {

constexpr uint8_t kWindowRows = 12;
constexpr int16_t kFirstScreenRow = 3;
constexpr int16_t kBarColumn = 3;
constexpr int16_t kBarWidth = 76;
constexpr int16_t kTextColumn = 4;
// Longer texts would run over the list box's right frame line and wrap into the next row.
constexpr uint8_t kLongestText = 75;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kRed = 4;
constexpr uint8_t kFreedRowAttribute = 0x1E;  // yellow on blue
// The window for the BIOS scroll, 0-based inclusive corners.
constexpr uint8_t kScrollTop = 2, kScrollLeft = 2, kScrollBottom = 13, kScrollRight = 77;

ListEntryText entry_text = nullptr;
uint8_t limit = 0;

TextView EntryText(uint8_t index) {
  if (!entry_text) return TextView{nullptr, 0};
  return entry_text(index);
}

void WriteEntry(uint8_t index, int16_t screen_row) {
  TextView text = EntryText(index);
  if (text.length > kLongestText) text.length = kLongestText;
  GotoXY(kTextColumn, screen_row);
  WriteShown(text);
}

// The row of the bar, blank in the current colours, with the entry in the current foreground.
void DrawBarRow() {
  int16_t screen_row = static_cast<int16_t>(CursorRow + kFirstScreenRow - 1);
  GotoXY(kBarColumn, screen_row);
  for (int16_t i = 0; i < kBarWidth; ++i) platform::ConsoleWrite(' ');
  WriteEntry(HighlightedIndex(), screen_row);
}

}  // namespace

void BindSelectionList(ListEntryText text_of_entry, uint8_t highest_index) {
  entry_text = text_of_entry;
  limit = highest_index;
}

void Highlight() {
  SetBackground(kRed);
  DrawBarRow();
  SetBackground(kBlue);
}

void Unhighlight() {
  SetBackground(kBlue);
  DrawBarRow();
}

void DrawListPage() {
  for (uint8_t r = 1; r <= kWindowRows; ++r) {
    SetForeground(kYellow);
    SetBackground(kBlue);
    WriteEntry(static_cast<uint8_t>(TopIndex + r - 1), static_cast<int16_t>(r + kFirstScreenRow - 1));
  }
  Highlight();
}

void MoveDown() {
  uint8_t n = HighlightedIndex();
  if (n >= limit) return;
  // Only the next entry is looked at: an empty one ends the list.
  if (EntryText(static_cast<uint8_t>(n + 1)).length == 0) return;
  Unhighlight();
  if (CursorRow < kWindowRows) {
    ++CursorRow;
  } else {
    platform::BiosScrollUp(kFreedRowAttribute, kScrollTop, kScrollLeft, kScrollBottom, kScrollRight);
    ++TopIndex;
  }
  Highlight();
}

void MoveUp() {
  uint8_t n = HighlightedIndex();
  if (CursorRow > 1) {
    Unhighlight();
    --CursorRow;
    Highlight();
    return;
  }
  if (n <= 1) return;
  Unhighlight();
  platform::BiosScrollDown(kFreedRowAttribute, kScrollTop, kScrollLeft, kScrollBottom, kScrollRight);
  --TopIndex;
  Highlight();
}
