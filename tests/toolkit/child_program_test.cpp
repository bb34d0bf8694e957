#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "toolkit/toolkit.h"

namespace {

using headless::Event;
using headless::EventKind;

class ChildProgram : public headless::Fixture {};

TEST_F(ChildProgram, RunsBetweenHandingBackAndTakingOver) {
  headless::ScratchDrives drives("C");
  std::filesystem::create_directories(drives.Drive('C') / "SPIELE");
  drives.Start("C/SPIELE");
  headless::SetChildRunner([](headless::ChildCall& call) {
    // The machine is the child's while it runs.
    EXPECT_EQ(headless::Events().back(), (Event{EventKind::kChild, 0}));
    EXPECT_EQ(call.program, "C:\\COMMAND.COM");
  });
  RunChildProgram(headless::Cp437Text("C:\\COMMAND.COM"), headless::Cp437Text(" /C spiel.exe"));
  const std::vector<Event> expected = {{EventKind::kHandBack, 0}, {EventKind::kChild, 0}, {EventKind::kTakeOver, 0}};
  EXPECT_EQ(headless::Events(), expected);
  ASSERT_EQ(headless::Children().size(), 1u);
  const headless::ChildCall& call = headless::Children()[0];
  EXPECT_EQ(call.tail, " /C spiel.exe");
  EXPECT_EQ(call.drive, 2);
  EXPECT_EQ(call.directory, "SPIELE");
  EXPECT_EQ(std::filesystem::path(call.host_directory), drives.Drive('C') / "SPIELE");
}

TEST_F(ChildProgram, TellsWhetherTheChildStartedAndEndedWell) {
  struct Case {
    uint16_t start_result;
    uint16_t return_code;
    bool well;
  };
  const Case cases[] = {{0, 0, true}, {0, 3, false}, {0, 0x10F, false}, {2, 0, false}, {11, 0, false}};
  headless::ScratchDrives drives("C");
  drives.Start("C");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start_result << " " << c.return_code);
    headless::Reset();
    headless::SetChildRunner([c](headless::ChildCall& call) {
      call.result = c.start_result;
      call.return_code = c.return_code;
    });
    EXPECT_EQ(RunChildProgram(headless::Cp437Text("A.EXE"), TextView{nullptr, 0}), c.well);
  }
}

TEST_F(ChildProgram, HeaderShowsControlCharactersAsSpaces) {
  DrawChildHeader(headless::Cp437Text(" Entpacke: "), headless::Cp437Text("Eins\r\nZwei\a\b"));
  EXPECT_EQ(headless::Text(1, 1, 80), " Entpacke: Eins  Zwei  " + std::string(57, ' '));
  EXPECT_EQ(headless::RowText(2), "");
  EXPECT_EQ(headless::CursorPosition().column, 24);
  EXPECT_TRUE(headless::Events().empty());
}

TEST_F(ChildProgram, TailIsCutToWhatDosHolds) {
  headless::ScratchDrives drives("C");
  drives.Start("C");
  for (size_t length : {0u, 1u, 126u, 127u, 255u}) {
    SCOPED_TRACE(length);
    headless::Reset();
    std::string tail(length, 'x');
    RunChildProgram(headless::Cp437Text("A.EXE"), headless::Cp437Text(tail));
    ASSERT_EQ(headless::Children().size(), 1u);
    EXPECT_EQ(headless::Children()[0].tail, tail.substr(0, 126));
  }
}

}  // namespace
