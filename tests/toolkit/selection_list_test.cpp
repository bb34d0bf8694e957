#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

using headless::Attribute;
using headless::Char;

// The program's array, 1-based; empty beyond its end.
std::vector<Text255> entries;

TextView EntryText(uint8_t index) {
  if (index < 1 || index > entries.size()) return TextView{nullptr, 0};
  return entries[index - 1];
}

std::string Name(int index) { return "Programm " + std::to_string(index); }

constexpr uint8_t kFrame = 0xB3;

class SelectionList : public headless::Fixture {
 protected:
  // A caller's list screen: yellow on blue, the box's frame in columns 2 and 79 and on rows
  // 2 and 15, the first page.
  void Show(std::vector<std::string> texts, uint8_t limit) {
    entries.clear();
    for (const auto& text : texts) entries.push_back(headless::Cp437Text(text));
    BindSelectionList(EntryText, limit);
    WriteMarkup(headless::Cp437Text("~1^E"));
    ClearScreen();
    DrawBox(2, 2, 78, 14, 0, 2);
    TopIndex = 1;
    CursorRow = 1;
    DrawListPage();
  }
  void ShowNumbered(int count, uint8_t limit) {
    std::vector<std::string> texts;
    for (int i = 1; i <= count; ++i) texts.push_back(Name(i));
    Show(texts, limit);
  }
};

std::string Expected(uint8_t index) {
  TextView text = EntryText(index);
  if (text.length > 75) text.length = 75;
  return headless::Utf8(text);
}

// Rows 3 to 14 show the entries from top on, the bar on bar_row, the frame unharmed.
void ExpectWindow(uint8_t top, uint8_t bar_row) {
  EXPECT_EQ(TopIndex, top);
  EXPECT_EQ(CursorRow, bar_row);
  for (uint8_t r = 1; r <= 12; ++r) {
    SCOPED_TRACE(::testing::Message() << "window row " << int{r});
    int row = r + 2;
    std::string text = Expected(static_cast<uint8_t>(top + r - 1));
    EXPECT_EQ(headless::Text(3, row, 76), " " + text + std::string(75 - headless::Cp437Text(text).length, ' '));
    uint8_t attribute = r == bar_row ? 0x4E : 0x1E;
    for (int column = 3; column <= 78; ++column) ASSERT_EQ(Attribute(column, row), attribute) << column;
    EXPECT_EQ(Char(2, row), kFrame);
    EXPECT_EQ(Char(79, row), kFrame);
  }
  EXPECT_EQ(Char(3, 2), 0xC4);
  EXPECT_EQ(Char(3, 15), 0xC4);
  EXPECT_EQ(HighlightedIndex(), top + bar_row - 1);
  // The contract with the callers: yellow on blue once the bar is drawn.
  EXPECT_EQ(headless::CurrentAttribute(), 0x1E);
}

void Repeat(int times, void (*move)()) {
  for (int i = 0; i < times; ++i) move();
}

TEST_F(SelectionList, OneEntryNeverMoves) {
  ShowNumbered(1, 20);
  ExpectWindow(1, 1);
  MoveDown();
  MoveUp();
  MoveUp();
  ExpectWindow(1, 1);
}

TEST_F(SelectionList, FiveEntriesLeaveTheRestOfTheWindowBlank) {
  ShowNumbered(5, 30);
  Repeat(10, MoveDown);
  ExpectWindow(1, 5);
  Repeat(2, MoveUp);
  ExpectWindow(1, 3);
}

TEST_F(SelectionList, ThirteenEntriesScrollOnceEachWay) {
  ShowNumbered(13, 20);
  Repeat(11, MoveDown);
  ExpectWindow(1, 12);
  MoveDown();
  ExpectWindow(2, 12);
  MoveDown();
  ExpectWindow(2, 12);
  Repeat(11, MoveUp);
  ExpectWindow(2, 1);
  MoveUp();
  ExpectWindow(1, 1);
  MoveUp();
  ExpectWindow(1, 1);
}

TEST_F(SelectionList, TheLimitStopsTheBar) {
  struct Case {
    int count;
    uint8_t limit;
    uint8_t top;
  };
  for (const Case c : {Case{25, 20, 9}, Case{30, 30, 19}, Case{20, 20, 9}}) {
    SCOPED_TRACE(::testing::Message() << c.count << " entries, limit " << int{c.limit});
    headless::Reset();
    ShowNumbered(c.count, c.limit);
    Repeat(40, MoveDown);
    ExpectWindow(c.top, 12);
    EXPECT_EQ(HighlightedIndex(), c.limit);
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(headless::RowText(row).find(Name(c.limit + 1)), std::string::npos) << "row " << row;
    Repeat(40, MoveUp);
    ExpectWindow(1, 1);
  }
}

TEST_F(SelectionList, AnEmptyEntryEndsTheList) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    uint8_t bar_after_moves;
  };
  const Case cases[] = {
      {"empty first entry, second not", {"", "Zwei", "Drei"}, 3},
      {"empty first entry alone", {"", ""}, 1},
      {"gap after the second", {"Eins", "Zwei", "", "Vier"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    Show(c.texts, 30);
    ExpectWindow(1, 1);
    Repeat(5, MoveDown);
    ExpectWindow(1, c.bar_after_moves);
  }
}

TEST_F(SelectionList, LongEntriesAreCutAtTheFrame) {
  std::string long_text(100, 'L');
  Show({long_text, "Kurz", std::string(75, 'M')}, 30);
  EXPECT_EQ(headless::Text(4, 3, 75), std::string(75, 'L'));
  EXPECT_EQ(Char(79, 3), kFrame);
  EXPECT_EQ(headless::Text(4, 4, 4), "Kurz");
  EXPECT_EQ(headless::Text(4, 5, 75), std::string(75, 'M'));
  ExpectWindow(1, 1);
  MoveDown();
  MoveUp();
  ExpectWindow(1, 1);
}

TEST_F(SelectionList, EntriesAreWrittenWithoutColourCodes) {
  Show({"^C~4Rot", "B"}, 30);
  EXPECT_EQ(headless::Text(4, 3, 7), "^C~4Rot");
  ExpectWindow(1, 1);
}

TEST_F(SelectionList, AnyWalkKeepsTheInvariants) {
  constexpr int kCount = 23;
  constexpr uint8_t kLimit = 20;
  ShowNumbered(kCount, kLimit);
  int expected_index = 1;
  uint32_t random = 12345;
  for (int step = 0; step < 300; ++step) {
    random = random * 1103515245u + 12345u;
    bool down = (random >> 16) % 3 != 0;  // drift down, so that the limit is reached too
    if (down) {
      MoveDown();
      if (expected_index < kLimit) ++expected_index;
    } else {
      MoveUp();
      if (expected_index > 1) --expected_index;
    }
    SCOPED_TRACE(::testing::Message() << "step " << step);
    ASSERT_EQ(HighlightedIndex(), expected_index);
    ASSERT_GE(CursorRow, 1);
    ASSERT_LE(CursorRow, 12);
    ASSERT_GE(TopIndex, 1);
    ExpectWindow(TopIndex, CursorRow);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
