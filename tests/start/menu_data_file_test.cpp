// Reading menu data files: line ends, capacities, the entry limit and the end test.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless.h"
#include "start/menu_data_file.h"
#include "start_test_support.h"

namespace {

using namespace start_test;

// The length comes from the string, not from a terminator, so a case may hold 0x1A or a zero byte
// in its middle.
std::unique_ptr<MenuData> Parse(const std::string& bytes) {
  auto menu = std::make_unique<MenuData>();
  ParseMenuData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), *menu);
  return menu;
}

TEST(MenuDataReader, ReadsTitleAndEntriesInOrder) {
  // Entries are counted from 1: the two groups land in entries[1] and entries[2], and entries[3],
  // for which the file has no lines, must read as empty.
  auto menu = Parse(MenuFile("Spiele", {{"Tetris", "TETRIS", "D:\\SPIELE\\TETRIS\\"}, {"Kalender", "KAL /X", "C:\\"}}));
  EXPECT_EQ(Str(menu->title), "Spiele");
  EXPECT_EQ(menu->groups_read, 2);
  EXPECT_EQ(Str(menu->entries[1].Caption), "Tetris");
  EXPECT_EQ(Str(menu->entries[1].Command), "TETRIS");
  EXPECT_EQ(Str(menu->entries[1].Directory), "D:\\SPIELE\\TETRIS\\");
  EXPECT_EQ(Str(menu->entries[2].Command), "KAL /X");
  EXPECT_EQ(Str(menu->entries[3].Caption), "");
}

TEST(MenuDataReader, LineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string title;
    std::string caption;
    std::string command;
    std::string directory;
    int groups;
  };
  // A CR ends a line and takes one directly following LF with it; any other LF stays in the text.
  // 0x1A ends the input even inside a line: the B before it is kept as the command and the
  // directory stays empty. That literal is split because a C right after \x1A would be read as
  // another hex digit.
  const Case cases[] = {
      {"CR alone", "T\rA\rB\rC\r", "T", "A", "B", "C", 1},
      {"lone LF is a character", "T\nX\r\nA\r\nB\r\nC", "T\nX", "A", "B", "C", 1},
      {"one LF after CR only", "T\r\n\nA\r\nB\r\nC\r\n", "T", "\nA", "B", "C", 1},
      {"CR CR is an empty line", "T\r\r\nB\r\nC\r\n", "T", "", "B", "C", 1},
      {"Ctrl-Z ends the file", "T\r\nA\r\nB\x1A" "C\r\nD\r\nE\r\nF\r\n", "T", "A", "B", "", 1},
      {"Ctrl-Z before a group", "T\r\nA\r\nB\r\nC\r\n\x1A" "D\r\nE\r\nF\r\n", "T", "A", "B", "C", 1},
      {"missing last line", "T\r\nA\r\nB\r\n", "T", "A", "B", "", 1},
      {"missing last line end", "T\r\nA\r\nB\r\nC", "T", "A", "B", "C", 1},
      {"title only", "T\r\n", "T", "", "", "", 0},
      {"empty file", "", "", "", "", "", 0},
      // One more line end after the last entry makes one more, empty, entry.
      {"line end after the last entry", "T\r\nA\r\nB\r\nC\r\n\r\n", "T", "A", "B", "C", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto menu = Parse(c.bytes);
    EXPECT_EQ(Str(menu->title), c.title);
    EXPECT_EQ(Str(menu->entries[1].Caption), c.caption);
    EXPECT_EQ(Str(menu->entries[1].Command), c.command);
    EXPECT_EQ(Str(menu->entries[1].Directory), c.directory);
    // A group counts once there is input at its start, even if lines are missing:
    // "T\r\nA\r\nB\r\n" counts 1, the title alone 0.
    EXPECT_EQ(menu->groups_read, c.groups);
    EXPECT_EQ(Str(menu->entries[2].Caption), "");
  }
}

TEST(MenuDataReader, LongLinesAreCutAndTheirRestSkipped) {
  const std::string title(70, 't');
  const std::string caption(300, 'c');
  // The title is cut from 70 characters to 50, the caption from 300 and the command from 257 to
  // 255. A cut-off rest taken as a line of its own would shift the fields after it, which the
  // directory and the second entry would show.
  auto menu = Parse(MenuFile(title, {{caption, std::string(256, 'k') + "X", "D:\\"}, {"Zwei", "Z", ""}}));
  EXPECT_EQ(Str(menu->title), title.substr(0, 50));
  EXPECT_EQ(Str(menu->entries[1].Caption), caption.substr(0, 255));
  EXPECT_EQ(Str(menu->entries[1].Command), std::string(255, 'k'));
  EXPECT_EQ(Str(menu->entries[1].Directory), "D:\\");
  EXPECT_EQ(Str(menu->entries[2].Caption), "Zwei");
}

TEST(MenuDataReader, TakesAtMostThirtyEntries) {
  auto menu = Parse(MenuFile("Viele", NumberedEntries(35)));
  EXPECT_EQ(menu->groups_read, 30);
  EXPECT_EQ(Str(menu->entries[30].Caption), "Programm 30");
  EXPECT_EQ(Str(menu->entries[30].Command), "CMD30");
}

class MenuDataFile : public start_test::Fixture {};

TEST_F(MenuDataFile, LoadsANamedFileThroughTheDrives) {
  headless::ScratchDrives drives("CD");
  drives.WriteFile("D/MENUS/SPIELE.DAT", MenuFile("Spiele", NumberedEntries(2)));
  drives.Start("C");
  auto menu = std::make_unique<MenuData>();

  EXPECT_EQ(LoadMenuData(Cp437("D:\\MENUS\\SPIELE.DAT"), *menu), 0);
  EXPECT_EQ(Str(menu->title), "Spiele");
  EXPECT_EQ(menu->groups_read, 2);
  EXPECT_EQ(Str(menu->entries[2].Caption), "Programm 2");
  // The object still holds the first menu: a missing file returns 2 and must also clear the title
  // and count, or the old menu would remain.
  EXPECT_EQ(LoadMenuData(Cp437("D:\\MENUS\\FEHLT.DAT"), *menu), 2);
  EXPECT_EQ(menu->groups_read, 0);
  EXPECT_EQ(Str(menu->title), "");
}

// Long lines are skipped in large reads: the lines after them must come out whole, whichever
// read their line end falls into.
TEST_F(MenuDataFile, LargeFilesReadAcrossBufferBoundaries) {
  headless::ScratchDrives drives("C");
  std::vector<Entry> entries;
  for (int k = 1; k <= 30; ++k) {
    // Every third caption has 3000 + 1111 * k characters, from 6333 at k = 3 to 36330 at k = 30,
    // so line ends fall at uneven distances. The others, with 200, stay below the 255-character
    // cut.
    const size_t length = k % 3 == 0 ? 3000 + 1111 * static_cast<size_t>(k) : 200;
    // The letter changes with k, so a caption taken from a neighbouring entry would not match.
    entries.push_back({std::string(length, static_cast<char>('A' + k % 26)), "CMD" + std::to_string(k), "C:\\X" + std::to_string(k)});
  }
  drives.WriteFile("C/GROSS.DAT", MenuFile("Gross", entries));
  drives.Start("C");
  auto menu = std::make_unique<MenuData>();

  ASSERT_EQ(LoadMenuData(Cp437("GROSS.DAT"), *menu), 0);
  for (int k = 1; k <= 30; ++k) {
    EXPECT_EQ(Str(menu->entries[k].Caption), entries[k - 1].caption.substr(0, 255));
    EXPECT_EQ(Str(menu->entries[k].Command), entries[k - 1].command);
    EXPECT_EQ(Str(menu->entries[k].Directory), entries[k - 1].directory);
  }
}

}  // namespace
