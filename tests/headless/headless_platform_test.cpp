/*
 * These tests run small programs against the in-memory machine behind platform:: and read the
 * result back through headless::. A test queues keys with Key, Keys, Extended or Marker, starts a
 * program function through RunProgram or calls platform:: directly, then looks at the screen, the
 * event list, the child calls or the scratch drives. Queue, screen, memory blocks and drives are
 * shared state of the process, so keys and settings must be in place before the call that uses
 * them, and Reset brings the machine back to its start. Programs passed to RunProgram take no
 * parameters and return nothing; they report through exit codes or the namespace variables below.
 */
#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using headless::Event;
using headless::EventKind;

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class HeadlessPlatform : public headless::Fixture {};

// Filled by ProgramThatReturns and compared by the test once the run is over.
std::vector<std::string> seen_arguments;

// Asks for one argument more than there are: with two arguments i runs from 1 to 3, and the third
// entry shows that an argument past the end comes back empty. Without arguments the loop still
// runs once.
void ProgramThatReturns() {
  // The variable outlives a run, so without this the second run would append to the first one's
  // list.
  seen_arguments.clear();
  for (uint8_t i = 1; i <= platform::DosArgumentCount() + 1; ++i) {
    Text255 value;
    platform::DosArgument(i, value);
    seen_arguments.push_back(headless::Utf8(value));
  }
}

// Becomes true only if platform::Exit returns to its caller, which it must not do.
bool passed_exit;

void ProgramThatExits() {
  passed_exit = false;
  platform::Exit(42);
  passed_exit = true;
}

// Leaves a trace on the screen before it asks for keys: the question mark lands at column 3, row
// 2, and the cursor rests at column 4. Exit code 7 is reached only when both reads get a key.
void ProgramThatWaitsForTwoKeys() {
  platform::ConsoleGoto(3, 2);
  platform::ConsoleWrite('?');
  platform::KeyRead();
  platform::KeyRead();
  platform::Exit(7);
}

TEST_F(HeadlessPlatform, RunProgramReturnsTheExitCode) {
  EXPECT_EQ(headless::RunProgram(ProgramThatReturns, {"MENUE", "zwei wörter"}), 0);
  EXPECT_EQ(seen_arguments, (std::vector<std::string>{"MENUE", "zwei wörter", ""}));
  EXPECT_EQ(headless::RunProgram(ProgramThatReturns, {}), 0);
  EXPECT_EQ(seen_arguments, std::vector<std::string>{""});

  EXPECT_EQ(headless::RunProgram(ProgramThatExits, {}), 42);
  EXPECT_FALSE(passed_exit);

  headless::Key('j');
  headless::Key('n');
  EXPECT_EQ(headless::RunProgram(ProgramThatWaitsForTwoKeys, {}), 7);
}

// The single key serves the first KeyRead. The second finds the queue empty, which records a test
// failure and ends the run with kOutOfKeys instead of 7. The expected text "  ?" is row 2 of the
// screen: two blanks before the question mark in column 3, so the failure message must contain the
// screen.
TEST_F(HeadlessPlatform, RunningOutOfKeysFailsAndEndsTheRun) {
  headless::Key('j');
  int code = 0;
  EXPECT_NONFATAL_FAILURE(code = headless::RunProgram(ProgramThatWaitsForTwoKeys, {}), "  ?");
  EXPECT_EQ(code, headless::kOutOfKeys);
  // The machine is ready for the next run.
  headless::Keys("ab");
  EXPECT_EQ(headless::RunProgram(ProgramThatWaitsForTwoKeys, {}), 7);
}

// Markers keep the screen as it stood when the program asked for the key after them, also
// for a marker after the last key; they are not read as keys.
TEST_F(HeadlessPlatform, MarkersKeepTheScreenWhereTheProgramAsksForTheNextKey) {
  // The queue is marker, j, marker, marker, n, marker. The first KeyRead passes one marker on its
  // way to j, the second passes two on its way to n, and the last marker is reached only when the
  // run below asks for a key that is not there.
  headless::Marker();
  headless::Key('j');
  headless::Marker();
  headless::Marker();
  headless::Key('n');
  headless::Marker();
  EXPECT_EQ(headless::KeysLeft(), 2u);
  platform::ConsoleGoto(5, 4);
  platform::KeyRead();
  platform::ConsoleWrite('x');
  EXPECT_EQ(platform::KeyRead(), 'n');
  EXPECT_NONFATAL_FAILURE(headless::RunProgram(ProgramThatWaitsForTwoKeys, {}), "waits for a key");

  const auto& screens = headless::MarkerScreens();
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[0].cursor.column, 5);
  EXPECT_EQ(screens[0].cursor.row, 4);
  // A cell takes two bytes, character then attribute, in rows of 80. Column 5 of row 4 is
  // therefore cell 3 * 80 + 4 = 244, and its character lies at byte 488.
  EXPECT_EQ(screens[0].cells[2 * (3 * 80 + 4)], ' ');
  EXPECT_EQ(screens[1].cursor.column, 6);
  EXPECT_EQ(screens[1].cells[2 * (3 * 80 + 4)], 'x');
  // No output came between the two neighbouring markers, so both hold the same picture.
  EXPECT_EQ(screens[1].cells, screens[2].cells);
  EXPECT_EQ(screens[3].cursor.column, 4);  // after the run's "?" at 3,2
  EXPECT_EQ(screens[3].cursor.row, 2);
  EXPECT_EQ(screens[3].shape.start, headless::CursorShape().start);
}

// A death test runs its statement in a process of its own, so the ended process is not this one.
// Outside RunProgram there is no run that Exit or a missing key could end, hence the whole binary
// stops.
TEST_F(HeadlessPlatform, ExitOutsideARunStopsTheTestBinary) {
  EXPECT_DEATH(platform::Exit(3), "outside RunProgram");
  EXPECT_DEATH(platform::KeyRead(), "outside RunProgram");
}

TEST_F(HeadlessPlatform, KeysAreCodePage437) {
  headless::Keys("aÄ░");
  headless::Extended(headless::kKeyPageDown);
  // Each of the three characters is one byte in code page 437, though two of them take several in
  // UTF-8. The extended key adds two more, a zero and then its code 0x51, which makes five.
  EXPECT_EQ(headless::KeysLeft(), 5u);
  for (uint8_t expected : {0x61, 0x8E, 0xB0, 0x00, 0x51}) EXPECT_EQ(platform::KeyRead(), expected);
  EXPECT_NONFATAL_FAILURE(headless::Keys("€"), "not in code page 437");
}

TEST_F(HeadlessPlatform, ScreenReadersSeeTheConsole) {
  platform::ConsoleSetAttribute(0x1E);
  platform::ConsoleGoto(78, 1);
  // Writing starts at column 78, so the third character fills column 80 and the fourth wraps to
  // column 1 of row 2. Code 1 is shown as its glyph rather than obeyed.
  for (int ch : {0x61, 0x84, 0xC9, 0x01}) platform::ConsoleWrite(static_cast<uint8_t>(ch));
  EXPECT_EQ(headless::RowText(1), std::string(77, ' ') + "aä╔");
  EXPECT_EQ(headless::RowText(2), "☺");
  EXPECT_EQ(headless::Char(80, 1), 0xC9);
  EXPECT_EQ(headless::Attribute(80, 1), 0x1E);
  // Text keeps the trailing blanks of the range asked for, while RowText above drops them.
  EXPECT_EQ(headless::Text(1, 2, 3), "☺  ");
  EXPECT_EQ(headless::CursorPosition().column, 2);
  EXPECT_EQ(headless::CursorPosition().row, 2);
  // Code 7 rings the bell and takes no cell: the cursor is still at column 2 in the checks that
  // follow.
  platform::ConsoleWrite(7);
  EXPECT_EQ(headless::Events(), (std::vector<Event>{{EventKind::kBell, 0}}));
  // Each pair has one coordinate just outside columns 1 to 80 or rows 1 to 25. Such a move is
  // ignored as a whole, not clamped to the edge.
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
    platform::ConsoleGoto(static_cast<int16_t>(column), static_cast<int16_t>(row));
    EXPECT_EQ(headless::CursorPosition().column, 2);
  }
}

TEST_F(HeadlessPlatform, VideoMemoryAndBios) {
  // Byte 2 * 81 = 162 is cell 81 counted from 0, that is column 2 of row 2. The odd byte after it
  // is the cell's attribute.
  platform::VideoWrite(platform::VideoBuffer::kColour, 2 * 81, 'X');
  platform::VideoWrite(platform::VideoBuffer::kColour, 2 * 81 + 1, 0x4F);
  platform::VideoWrite(platform::VideoBuffer::kMonochrome, 0, 'M');
  // The screen takes 80 * 25 * 2 = 4000 bytes, so offset 4000 is the first one behind it. The
  // write is dropped and reading there gives 0.
  platform::VideoWrite(platform::VideoBuffer::kColour, 4000, 'Y');
  EXPECT_EQ(headless::Char(2, 2), 'X');
  EXPECT_EQ(headless::Attribute(2, 2), 0x4F);
  // The M went into the monochrome buffer, which is separate from the colour screen that Char
  // reads here.
  EXPECT_EQ(headless::Char(1, 1), ' ');
  EXPECT_EQ(platform::VideoRead(platform::VideoBuffer::kMonochrome, 0), 'M');
  EXPECT_EQ(platform::VideoRead(platform::VideoBuffer::kColour, 4000), 0);

  platform::BiosScrollUp(0x1E, 0, 1, 1, 2);  // row 2 moves up within columns 2 and 3
  EXPECT_EQ(headless::Char(2, 1), 'X');
  // The row vacated by the scroll is filled with the attribute passed in.
  EXPECT_EQ(headless::Attribute(2, 2), 0x1E);
  platform::BiosScrollDown(0x07, 0, 1, 1, 2);
  EXPECT_EQ(headless::Char(2, 2), 'X');

  platform::VideoMode mode = platform::BiosVideoMode();
  EXPECT_EQ(platform::BiosCursorShape(mode.page).start, 6);
  EXPECT_FALSE(headless::CursorHidden());
  // Bit 5 of the start line switches the cursor off, and the value reads back unchanged.
  platform::BiosSetCursorShape(0x20, 0);
  EXPECT_TRUE(headless::CursorHidden());
  EXPECT_EQ(platform::BiosCursorShape(mode.page).start, 0x20);
}

TEST_F(HeadlessPlatform, MemoryBlocksAndTheirShortage) {
  platform::MemoryBlock block = platform::kNoMemoryBlock;
  // Sizes are in paragraphs of 16 bytes: 4096 of them make 65536 bytes, a single one makes 16.
  ASSERT_EQ(platform::DosAllocate(4096, block), 0);
  ASSERT_NE(block, platform::kNoMemoryBlock);
  platform::MemoryBlock second = platform::kNoMemoryBlock;
  ASSERT_EQ(platform::DosAllocate(1, second), 0);
  EXPECT_NE(second, block);
  // The last bytes of the 64 KB block, across the 16-bit boundary of the offset, and the
  // second block kept apart from the first.
  const uint8_t in[4] = {1, 2, 3, 4};
  platform::BlockCopyIn(block, 4096u * 16 - 4, in, 4);
  platform::BlockCopyIn(second, 0, in + 2, 2);
  uint8_t out[4] = {};
  platform::BlockCopyOut(block, 4096u * 16 - 4, out, 4);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(in, in + 4));
  platform::BlockCopyOut(second, 0, out, 2);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 4);
  EXPECT_EQ(headless::LiveBlocks(), 2u);
  // The second block holds bytes 0 to 15, so two bytes from offset 15 reach one past its end.
  EXPECT_DEATH(platform::BlockCopyOut(second, 15, out, 2), "outside");

  platform::MemoryBlock other = platform::kNoMemoryBlock;
  headless::SetAllocationFails(true);
  // 8 is the DOS code for insufficient memory; the block variable keeps its old value. Freeing
  // still works during the shortage, and a second free of the same block gives 9, an invalid
  // block.
  EXPECT_EQ(platform::DosAllocate(1, other), 8);
  EXPECT_EQ(other, platform::kNoMemoryBlock);
  EXPECT_EQ(platform::DosFree(block), 0);
  EXPECT_EQ(platform::DosFree(block), 9);
  EXPECT_DEATH(platform::BlockCopyIn(block, 0, in, 1), "outside");
  EXPECT_EQ(headless::LiveBlocks(), 1u);
  // Reset releases the block still alive and also ends the shortage, as the next allocation shows.
  headless::Reset();
  EXPECT_EQ(headless::LiveBlocks(), 0u);
  EXPECT_EQ(platform::DosAllocate(1, other), 0);
  headless::Reset();
  EXPECT_EQ(headless::LiveBlocks(), 0u);
}

TEST_F(HeadlessPlatform, ChildCallsAreRecordedWithWhereTheProgramStood) {
  headless::ScratchDrives drives("CD");
  std::filesystem::create_directories(drives.Drive('D') / "Spiele");
  drives.Start("medium");
  ASSERT_EQ(platform::DosChangeDirectory(headless::Cp437Text("D:\\SPIELE")), 0);
  // Drives count from 0 here, so 3 is D:. Changing the directory on D: does not by itself make D:
  // the current drive.
  platform::DosSelectDrive(3);
  // The runner stands in for the started program. Whatever it puts in call.result is what
  // DosExecute returns. It captures drives by reference, so it must not be called after they are
  // gone.
  headless::SetChildRunner([&](headless::ChildCall& call) {
    drives.WriteFile("D/Spiele/neu.txt", "vom Kind");
    if (call.tail == "fehlt") call.result = 2;
  });
  platform::HandBackInterruptVectors();
  EXPECT_EQ(platform::DosExecute(headless::Cp437Text("PACKER.EXE"), headless::Cp437Text("")), 0);
  EXPECT_EQ(platform::DosExecute(headless::Cp437Text("X"), headless::Cp437Text("fehlt")), 2);
  platform::TakeOverInterruptVectors();
  platform::SpeakerOn(880);
  platform::Delay(200);
  platform::SpeakerOff();

  // The second value depends on the kind: the index into Children() for a child, the frequency for
  // a tone, the length for a delay.
  const std::vector<Event> expected = {{EventKind::kHandBack, 0}, {EventKind::kChild, 0}, {EventKind::kChild, 1},
                                       {EventKind::kTakeOver, 0}, {EventKind::kTone, 880}, {EventKind::kDelay, 200},
                                       {EventKind::kSpeakerOff, 0}};
  EXPECT_EQ(headless::Events(), expected);
  ASSERT_EQ(headless::Children().size(), 2u);
  const headless::ChildCall& call = headless::Children()[0];
  EXPECT_EQ(call.program, "PACKER.EXE");
  EXPECT_EQ(call.tail, "");
  EXPECT_EQ(call.drive, 3);
  // The directory is reported as it is spelled on the host, not as the program typed it.
  EXPECT_EQ(call.directory, "Spiele");
  EXPECT_EQ(std::filesystem::path(call.host_directory), drives.Drive('D') / "Spiele");
  EXPECT_EQ(drives.ReadFile("D/Spiele/neu.txt"), "vom Kind");
  EXPECT_EQ(headless::Children()[1].result, 2);
}

// Opens files until the table is full, never closes them, and ends with how many it opened.
void ProgramThatLeavesItsFilesOpen() {
  uint8_t opened = 0;
  platform::FileHandle handle;
  while (platform::DosOpen(Cp437("DATEN.TXT"), platform::AccessMode::kRead, handle) == 0) ++opened;
  // The count leaves the run as its exit code.
  platform::Exit(opened);
}

TEST_F(HeadlessPlatform, NoRunInheritsTheFilesOfTheLastOne) {
  headless::ScratchDrives drives("C");
  drives.WriteFile("medium/DATEN.TXT", "abc");
  drives.Start();
  const int table = headless::RunProgram(ProgramThatLeavesItsFilesOpen, {});
  EXPECT_GT(table, 0);
  // The first run ended with its table full. An equal count now means none of those files still
  // holds an entry; otherwise fewer would open.
  EXPECT_EQ(headless::RunProgram(ProgramThatLeavesItsFilesOpen, {}), table);
  headless::Reset();
  platform::FileHandle handle;
  EXPECT_EQ(platform::DosOpen(Cp437("DATEN.TXT"), platform::AccessMode::kRead, handle), 0);
}

TEST_F(HeadlessPlatform, ScratchDrivesLeaveNothingBehind) {
  // One variable is set and one removed beforehand, so that the checks after the block can tell
  // restoring a value from merely clearing it.
  setenv("DOSDRIVE_Q", "/nowhere", 1);
  unsetenv("DOSDRIVE_C");
  std::filesystem::path root;
  std::filesystem::path before = std::filesystem::current_path();
  {
    // The letters may be given in either case: the lower-case d creates D: as well.
    headless::ScratchDrives drives("Cd");
    root = drives.Root();
    EXPECT_EQ(std::string(getenv("DOSDRIVE_C")), drives.Drive('C').string());
    EXPECT_EQ(std::string(getenv("DOSDRIVE_D")), drives.Drive('D').string());
    EXPECT_EQ(getenv("DOSDRIVE_Q"), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(drives.Medium()));
    drives.MapDrive('E', "");
    drives.Start();
    EXPECT_EQ(std::filesystem::current_path(), drives.Medium());
    EXPECT_EQ(platform::DosCurrentDrive(), 0);  // the medium is A:
    // Selecting 4 asks for E:. A refused selection leaves the current drive as it was.
    platform::DosSelectDrive(4);
    EXPECT_EQ(platform::DosCurrentDrive(), 0);  // E: set but empty: no such drive
    drives.WriteFile("medium/sub/a.txt", "abc");
    EXPECT_TRUE(drives.Exists("medium/sub/a.txt"));
  }
  // The destructor has run at the end of the block, so the tree, the working directory and the
  // variables must all be back, including E:, which was mapped later.
  EXPECT_FALSE(std::filesystem::exists(root));
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(std::string(getenv("DOSDRIVE_Q")), "/nowhere");
  EXPECT_EQ(getenv("DOSDRIVE_C"), nullptr);
  EXPECT_EQ(getenv("DOSDRIVE_E"), nullptr);
  unsetenv("DOSDRIVE_Q");
}

}  // namespace
