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
    call.result = 2;  // not reported to the caller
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
