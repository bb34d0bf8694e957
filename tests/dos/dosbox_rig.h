// Runs DOS programs unattended in a headless DOSBox: keys from a script, the text screen and
// the cursor read at marker keys, exit codes read back through ERRORLEVEL.
//
//   dosrig::Machine dos;                      // scratch drives C:, D: and A: (a diskette)
//   dos.WriteFile('A', "INSTALL.DAT", ...);
//   dos.Keys({dosrig::kMarker, 'q'});
//   dos.Line("A:");
//   dos.Program("INSTALL.EXE");              // its exit code is kept
//   dosrig::Result result = dos.Run();
//   result.screens[0].Char(1, 1);
//
// The feeder (KEYFEED.COM) is loaded high so that the programs find the conventional memory of
// DOSBox's default machine. With DOS_RIG_TRASH in the environment, every machine also loads the
// register trasher (TRASHREG.COM) in front of the programs, with that variable's value as its
// command line (ALL: every register after every interrupt it knows): the same tests then run against a BIOS and resident programs that change the
// upper halves of the 32-bit registers.
#pragma once
#include <stdint.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/kit/child_process.h"

namespace dosrig {

// The key word at which the feeder reads the screen; it is never handed to a program.
inline constexpr uint16_t kMarker = 0xFFFF;
// The exit code of a program that asks for a key after the last one.
inline constexpr int kOutOfKeys = 234;

// What int 16h AH=00h gives for a character code, and for an extended key (AL 0, AH the scan
// code). The scan code of a character is left 0: the programs read only AL for it.
constexpr uint16_t Character(uint8_t code) { return code; }
constexpr uint16_t Extended(uint8_t scan_code) { return static_cast<uint16_t>(scan_code << 8); }

// The text screen at a marker.
struct Screen {
  uint8_t mode = 0;
  int columns = 0;
  int rows = 0;
  int page = 0;
  int cursor_column = 0;  // from 1, as on the screen
  int cursor_row = 0;
  uint8_t cursor_start = 0;
  uint8_t cursor_end = 0;
  std::vector<uint8_t> cells;  // character, attribute, row by row
  // Columns and rows from 1.
  uint8_t Char(int column, int row) const { return cells[Index(column, row)]; }
  uint8_t Attribute(int column, int row) const { return cells[Index(column, row) + 1]; }
  // The row's characters (code page 437), trailing spaces removed.
  std::string RowText(int row) const;
  // All rows, for failure messages.
  std::string Text() const;

 private:
  size_t Index(int column, int row) const { return 2 * static_cast<size_t>((row - 1) * columns + column - 1); }
};

struct Result {
  bool finished = false;          // DOSBox ended by itself within the time limit
  std::vector<Screen> screens;    // one per marker that was reached
  std::vector<int> exit_codes;    // one per Program(), -1 when it did not end
  std::string log;                // DOSBox's own output
};

class Machine {
 public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The host folder of a drive: C: and D: are hard disks, A: a diskette, all empty at first.
  std::filesystem::path Drive(char letter) const;
  // Writes a file below a drive's folder (folders on the way are made).
  void WriteFile(char drive, const std::filesystem::path& relative, std::string_view bytes) const;
  // Reads a file that a DOS program wrote; DOS names are upper case, the lookup ignores case.
  std::string ReadFile(char drive, const std::filesystem::path& relative) const;
  bool Exists(char drive, const std::filesystem::path& relative) const;

  // Appends key words for the feeder.
  void Keys(const std::vector<uint16_t>& words);
  // Appends a batch line as it is, such as "A:" or "CD \\SAMMEL".
  void Line(const std::string& line);
  // Appends a batch line that runs a program; its exit code comes back in the result.
  void Program(const std::string& command_line);

  // Loads the register trasher with this command line ("" trashes every register after every
  // interrupt it knows), instead of what DOS_RIG_TRASH says.
  void Trash(const std::string& choice);

  // The settings of DOSBox's [cpu] section, one per line; "cycles=max" unless set (a
  // benchmark fixes the speed, as in "core=normal\ncycles=fixed 30000").
  void Cpu(const std::string& settings) { cpu_ = settings; }

  // Adds a line to a section of DOSBox's configuration, such as ("dos", "xms=false").
  void Configure(const std::string& section, const std::string& line);

  Result Run(std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  kit_test::ScratchDirectory root_;
  std::string cpu_ = "cycles=max";
  std::vector<uint16_t> keys_;
  std::vector<std::string> lines_;
  int programs_ = 0;
  std::optional<std::string> trash_;
  std::vector<std::pair<std::string, std::string>> settings_;
};

// The file at relative below base, its folders and name found in any case (DOS writes upper
// case); the path as given when there is none.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& base, const std::filesystem::path& relative);

}  // namespace dosrig
