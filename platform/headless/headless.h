// The headless platform: the machine of platform.h on a virtual 80 x 25 screen, for tests.
// Keys come from a script, tones, delays and children are logged, and Exit returns to the
// test through RunProgram. The DOS file and drive calls are the host layer's, used for real
// against scratch directories (ScratchDrives).
//
// A typical test:
//
//   #include "platform/headless/headless.h"
//
//   class InstallFlow : public headless::Fixture {};   // Reset() before each test
//
//   TEST_F(InstallFlow, QuitsWithQ) {
//     headless::ScratchDrives drives("C");              // root/C is C:, root/medium is A:
//     drives.WriteFile("medium/install.dat", catalogue);
//     drives.Start();                                   // into medium, read the mapping
//     headless::Key(13);                                // Enter
//     headless::Extended(headless::kKeyDown);           // 0, 50h
//     headless::Keys("q");
//     EXPECT_EQ(headless::RunProgram(InstallMain, {}), 0);
//     EXPECT_EQ(headless::RowText(25), "...");
//     EXPECT_TRUE(headless::CursorHidden());
//     ASSERT_EQ(headless::Children().size(), 1u);
//     EXPECT_EQ(headless::Children()[0].program, "...");
//   }
//
// Running out of scripted keys is a test failure (the message shows the screen) and ends the
// program run: RunProgram then returns kOutOfKeys.
#pragma once
#include <stdint.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace headless {

// Fresh machine: blank screen (light grey on black, cursor 1,1, shape 6-7), no keys, empty
// logs, no child runner, no file faults, no files open, all memory blocks given back,
// allocation succeeding.
void Reset();

// A gtest fixture that calls Reset() before each test.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
};

// ---- Program runs ----------------------------------------------------------------------------
// What RunProgram returns when the program asked for a key that the script did not have.
inline constexpr int kOutOfKeys = -1;
// Sets the command-line arguments (args are the arguments after the program name), runs entry
// until it returns (exit code 0) or calls platform::Exit (its code), and returns the code.
// Like a new DOS process, each run starts with no files open.
int RunProgram(void (*entry)(), std::vector<std::string> args);

// ---- Keys ------------------------------------------------------------------------------------
inline constexpr uint8_t kKeyUp = 0x48;
inline constexpr uint8_t kKeyDown = 0x50;
inline constexpr uint8_t kKeyPageUp = 0x49;
inline constexpr uint8_t kKeyPageDown = 0x51;
inline constexpr uint8_t kKeyHome = 0x47;
inline constexpr uint8_t kKeyEnd = 0x4F;
inline constexpr uint8_t kKeyF1 = 0x3B;
inline constexpr uint8_t kKeyF2 = 0x3C;
inline constexpr uint8_t kKeyF10 = 0x44;
// Appends the characters of a UTF-8 text, as code page 437 bytes ("ä" is 84h).
void Keys(std::string_view utf8);
// Appends one character code (13 Enter, 27 Escape, ...).
void Key(uint8_t code);
// Appends an extended key: 0 and then the scan code.
void Extended(uint8_t scan_code);
// Scripted codes not read yet.
size_t KeysLeft();
// A marker in the script: when the program reads up to it, the screen as it stands then is
// kept in MarkerScreens(). Markers are never read as keys.
void Marker();

// ---- Screen ----------------------------------------------------------------------------------
// Columns and rows from 1, as on the screen; always the colour buffer.
uint8_t Char(int column, int row);
uint8_t Attribute(int column, int row);
// The row as UTF-8, trailing spaces removed.
std::string RowText(int row);
// length cells from (column, row) as UTF-8, spaces kept.
std::string Text(int column, int row, int length);
// All 25 rows (as RowText) joined with line ends; for failure messages.
std::string ScreenText();
struct Position {
  int column;
  int row;
};
Position CursorPosition();
platform::CursorLines CursorShape();
// The BIOS hides the cursor when the start line has bit 5 set.
bool CursorHidden();
// The console's current attribute.
uint8_t CurrentAttribute();
// A code page 437 text as UTF-8, and back (for texts made at run time; a character that the
// code page lacks fails the test).
std::string Utf8(TextView text);
Text255 Cp437Text(std::string_view utf8);

// The whole screen at a marker: cells as character, attribute pairs, row by row.
struct ScreenShot {
  std::vector<uint8_t> cells;
  Position cursor;
  platform::CursorLines shape;
};
std::vector<ScreenShot>& MarkerScreens();

// ---- Logs ------------------------------------------------------------------------------------
struct ChildCall {
  std::string program;  // UTF-8, as the program passed it
  std::string tail;
  uint8_t drive;              // DOS current drive at the call, 0 = A
  std::string directory;      // its DOS current directory, "" for the root
  std::string host_directory; // the host directory a child would start in
  uint16_t result = 0;        // what DosExecute returns; a runner may change it
  uint16_t return_code = 0;   // what DosChildReturnCode gives afterwards; a runner may set it
};
enum class EventKind : uint8_t { kTone, kDelay, kSpeakerOff, kBell, kHandBack, kTakeOver, kChild };
struct Event {
  EventKind kind;
  // kTone: hertz; kDelay: milliseconds; kChild: index into Children(); else 0.
  uint16_t value;
  bool operator==(const Event&) const = default;
};
std::vector<Event>& Events();
std::vector<ChildCall>& Children();
// Called inside DosExecute with the call record: may create files, write to the screen,
// change the DOS directory, set call.result to report that the child could not start, or
// call.return_code for how a started child ended.
using ChildRunner = std::function<void(ChildCall& call)>;
void SetChildRunner(ChildRunner runner);

// ---- Memory ----------------------------------------------------------------------------------
// While set, DosAllocate fails with 8 (not enough memory).
void SetAllocationFails(bool fails);
// Blocks allocated and not freed yet.
size_t LiveBlocks();

// ---- Scratch drives --------------------------------------------------------------------------
// A temporary directory with one folder per drive letter and a "medium" folder (the start
// directory, which the host layer mounts as A:). Clears every DOSDRIVE_x, maps the letters
// given, points DOSPRINTER at root/printer.txt and XDG_DATA_HOME into the root; the
// destructor changes back, restores the environment and removes the tree.
class ScratchDrives {
 public:
  explicit ScratchDrives(std::string_view letters = "C");
  ~ScratchDrives();
  ScratchDrives(const ScratchDrives&) = delete;
  ScratchDrives& operator=(const ScratchDrives&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Drive(char letter) const;  // root/C for 'C' or 'c'
  std::filesystem::path Medium() const { return root_ / "medium"; }
  std::filesystem::path Printer() const { return root_ / "printer.txt"; }
  // Sets DOSDRIVE_x to any value ("" = no such drive), for a later Start().
  void MapDrive(char letter, const std::string& host_directory);
  // Changes into start (relative to the root; default the medium) and reads the mapping.
  void Start(const std::filesystem::path& start = "medium");
  // Files relative to the root; folders on the way are made.
  void WriteFile(const std::filesystem::path& relative, std::string_view bytes) const;
  std::string ReadFile(const std::filesystem::path& relative) const;
  bool Exists(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_directory_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_environment_;
};

}  // namespace headless
