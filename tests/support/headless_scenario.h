// A program run on the headless platform from a script of keys, with the files it finds on its
// drives, keeping the screen at each marker of the script and at its end. The menu and the
// overview that several tables of scenarios give the start menu are here too.
#pragma once
#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace headless_scenario {

// A script is DOS key words: a character in the low byte, or an extended key's scan code in
// the high byte; kMarker keeps the screen as the program reads up to it.
inline constexpr uint16_t kMarker = 0xFFFF;
constexpr uint16_t Extended(uint8_t scan_code) { return static_cast<uint16_t>(scan_code << 8); }

// The keys that the scenarios press.
inline constexpr uint16_t kEnter = 13;
inline constexpr uint16_t kEscape = 27;
inline constexpr uint16_t kUp = Extended(headless::kKeyUp);
inline constexpr uint16_t kDown = Extended(headless::kKeyDown);
inline constexpr uint16_t kPageUp = Extended(headless::kKeyPageUp);
inline constexpr uint16_t kPageDown = Extended(headless::kKeyPageDown);
inline constexpr uint16_t kHome = Extended(headless::kKeyHome);
inline constexpr uint16_t kEnd = Extended(headless::kKeyEnd);
inline constexpr uint16_t kF1 = Extended(headless::kKeyF1);

inline std::vector<uint16_t> Repeat(uint16_t key, int times) {
  return std::vector<uint16_t>(static_cast<size_t>(times), key);
}

inline std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct File {
  char drive;  // 'A' is the medium
  std::string path;
  std::string bytes;
};

// Where a file lies below a scratch root: the medium in medium/, drive C: in C/.
inline std::filesystem::path PathBelowRoot(const File& file) {
  return (file.drive == 'A' ? std::filesystem::path("medium") : std::filesystem::path(std::string(1, file.drive))) /
         file.path;
}

inline std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The menu: a program that runs in its own directory, then enough entries to scroll.
inline std::string MenuData(int entries = 16) {
  std::vector<std::string> lines = {"Testsammlung", "Hallo: schreibt eine Datei", "HALLO", "C:\\SPIELE\\HALLO"};
  for (int k = 2; k <= entries; ++k) {
    lines.push_back("Programm " + std::to_string(k));
    lines.push_back("CMD" + std::to_string(k));
    lines.push_back("C:\\");
  }
  return Crlf(lines);
}

inline std::string Overview(int lines) {
  std::vector<std::string> text;
  for (int k = 1; k <= lines; ++k) text.push_back("Zeile " + std::to_string(k) + " der \x9A" "bersicht");
  return Crlf(text);
}

struct Outcome {
  int exit_code = 0;            // the last program's
  std::vector<int> exit_codes;  // each program's, in the order they ran
  std::vector<headless::ScreenShot> screens;  // at each marker, then the exit screen
};

// A program of a script: its entry and its command-line arguments.
struct ProgramRun {
  void (*entry)();
  std::vector<std::string> args;
};

inline headless::ScreenShot ScreenNow() {
  headless::ScreenShot shot{{}, headless::CursorPosition(), headless::CursorShape()};
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      shot.cells.push_back(headless::Char(column, row));
      shot.cells.push_back(headless::Attribute(column, row));
    }
  return shot;
}

// Runs the programs one after another from start (below the root of drives), with the files
// given; the keys go on from one program to the next, as the user types on.
inline Outcome RunHeadless(const std::vector<ProgramRun>& programs, const std::vector<File>& files,
                           const std::vector<uint16_t>& keys, headless::ScratchDrives& drives,
                           const std::filesystem::path& start) {
  headless::Reset();
  for (const File& file : files) drives.WriteFile(PathBelowRoot(file), file.bytes);
  drives.Start(start);
  for (uint16_t word : keys) {
    if (word == kMarker) headless::Marker();
    else if (word & 0xFF) headless::Key(static_cast<uint8_t>(word));
    else headless::Extended(static_cast<uint8_t>(word >> 8));
  }
  Outcome outcome;
  for (const ProgramRun& program : programs) outcome.exit_codes.push_back(headless::RunProgram(program.entry, program.args));
  if (!outcome.exit_codes.empty()) outcome.exit_code = outcome.exit_codes.back();
  EXPECT_EQ(headless::KeysLeft(), 0u) << "the host program ended before its keys did";
  outcome.screens = headless::MarkerScreens();
  outcome.screens.push_back(ScreenNow());
  return outcome;
}

// Runs entry from start (below the root of drives) with the files and keys given.
inline Outcome RunHeadless(void (*entry)(), const std::vector<std::string>& args, const std::vector<File>& files,
                           const std::vector<uint16_t>& keys, headless::ScratchDrives& drives,
                           const std::filesystem::path& start) {
  return RunHeadless(std::vector<ProgramRun>{{entry, args}}, files, keys, drives, start);
}

}  // namespace headless_scenario
