// The rig itself, on a program of its own: keys fed, screens read at markers, exit codes
// back, and no run that waits for a key nobody presses.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/dos/dosbox_rig.h"

namespace {

using dosrig::Character;
using dosrig::kMarker;

constexpr uint8_t kEchoAttribute = 0x1E;

TEST(DosRig, FeedsKeysAndReadsTheScreenAndCursorAtEachMarker) {
  dosrig::Machine dos;
  dos.Keys({Character('a'), Character('b'), kMarker, Character('c'), kMarker, Character('q')});
  dos.Program("R:\\KEYECHO.COM");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{7});
  ASSERT_EQ(result.screens.size(), 2u);
  const dosrig::Screen& first = result.screens[0];
  EXPECT_EQ(first.mode, 3);
  EXPECT_EQ(first.columns, 80);
  EXPECT_EQ(first.rows, 25);
  EXPECT_EQ(first.RowText(1), "ab") << first.Text();
  EXPECT_EQ(first.Attribute(1, 1), kEchoAttribute);
  EXPECT_EQ(first.Attribute(2, 1), kEchoAttribute);
  EXPECT_EQ(first.Attribute(3, 1), 0x07);
  EXPECT_EQ(first.cursor_column, 3);
  EXPECT_EQ(first.cursor_row, 1);
  EXPECT_EQ(result.screens[1].RowText(1), "abc");
  EXPECT_EQ(result.screens[1].cursor_column, 4);
}

TEST(DosRig, ReadsTheMonochromeScreen) {
  dosrig::Machine dos;
  dos.Keys({Character('m'), Character('x'), kMarker, Character('q')});
  dos.Program("R:\\KEYECHO.COM");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  ASSERT_EQ(result.screens.size(), 1u);
  EXPECT_EQ(result.screens[0].mode, 7);
  EXPECT_EQ(result.screens[0].RowText(1), "x");
  EXPECT_EQ(result.screens[0].Attribute(1, 1), kEchoAttribute);
  EXPECT_EQ(result.screens[0].cursor_column, 2);
}

// While DOS is busy no file can be written: a marker then reads nothing and the keys go on.
TEST(DosRig, MarkersWhileDosIsBusyAreSkipped) {
  dosrig::Machine dos;
  dos.Keys({Character('['), Character('x'), kMarker, Character(']'), Character('y'), kMarker, Character('q')});
  dos.Program("R:\\KEYECHO.COM");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{7});
  ASSERT_EQ(result.screens.size(), 1u);
  EXPECT_EQ(result.screens[0].RowText(1), "xy");
}

// The feeder serves the command interpreter too (PAUSE takes a fed key), and every program
// that asks after the last key ends with the feeder's own code instead of waiting.
TEST(DosRig, FeedsTheInterpreterAndEndsEveryProgramThatAsksAfterTheLastKey) {
  dosrig::Machine dos;
  dos.Keys({Character('q'), Character('x'), kMarker});
  dos.Program("R:\\KEYECHO.COM");
  dos.Line("PAUSE");
  dos.Program("R:\\KEYECHO.COM");
  dos.Program("R:\\KEYECHO.COM");
  dos.Line("ECHO done >C:\\DONE.TXT");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, (std::vector<int>{7, dosrig::kOutOfKeys, dosrig::kOutOfKeys}));
  EXPECT_EQ(result.screens.size(), 1u);
  EXPECT_TRUE(dos.Exists('C', "done.txt"));
}

TEST(DosRig, ExitCodesComeBackWholeFromZeroTo255) {
  const std::vector<int> codes = {0, 1, 99, 162, 254, 255};
  dosrig::Machine dos;
  for (int code : codes) dos.Program("R:\\EXITWITH.COM " + std::to_string(code));
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, codes);
}

// The trasher changes the upper halves of the registers it is told to after the interrupts it
// is told to, and nothing else: UPPERS.COM reports which upper halves changed across a failing
// int 21h, and 128 when a low half or a flag did.
struct TrashCase {
  const char* name;
  const char* choice;
  int changed_uppers;
};

class TrasherTest : public testing::TestWithParam<TrashCase> {};

TEST_P(TrasherTest, ChangesOnlyTheChosenUpperHalves) {
  dosrig::Machine dos;
  dos.Trash(GetParam().choice);
  dos.Program("R:\\UPPERS.COM");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{GetParam().changed_uppers});
}

INSTANTIATE_TEST_SUITE_P(Choices, TrasherTest,
                         testing::Values(TrashCase{"everything", "", 0x7F}, TrashCase{"one_register", "EBP", 0x40},
                                         TrashCase{"registers_after_int_21h", "ESI EDI 21", 0x30},
                                         TrashCase{"other_interrupts_only", "EAX EDX 10 16", 0},
                                         TrashCase{"among_two_interrupts", "EBX 21 2F", 0x02}),
                         [](const testing::TestParamInfo<TrashCase>& info) { return std::string(info.param.name); });

TEST(DosRig, WithoutTheTrasherTheUpperHalvesStay) {
  unsetenv("DOS_RIG_TRASH");
  dosrig::Machine dos;
  dos.Program("R:\\UPPERS.COM");
  dosrig::Result result = dos.Run();
  ASSERT_TRUE(result.finished) << result.log;
  EXPECT_EQ(result.exit_codes, std::vector<int>{0});
}

}  // namespace
