// Helpers for the start-menu tests: menu data files, and program entries that run part of the
// program so that its last screen can be read after the run.
#pragma once
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "start/start_state.h"

namespace start_test {

struct Entry {
  std::string caption;
  std::string command;
  std::string directory;
};

// Title and entries, each line ended with CR LF, as the installer writes them.
inline std::string MenuFile(const std::string& title, const std::vector<Entry>& entries) {
  std::string out = title + "\r\n";
  for (const Entry& e : entries) out += e.caption + "\r\n" + e.command + "\r\n" + e.directory + "\r\n";
  return out;
}

// n entries "Programm k", command "CMDk", directory "C:\".
inline std::vector<Entry> NumberedEntries(int n) {
  std::vector<Entry> entries;
  for (int k = 1; k <= n; ++k) entries.push_back({"Programm " + std::to_string(k), "CMD" + std::to_string(k), "C:\\"});
  return entries;
}

// n overview lines "Zeile k".
inline std::string OverviewFile(int n) {
  std::string out;
  for (int k = 1; k <= n; ++k) out += "Zeile " + std::to_string(k) + "\r\n";
  return out;
}

inline std::string Str(TextView text) { return std::string(reinterpret_cast<const char*>(text.chars), text.length); }

inline std::string CurrentDos() {
  Text255 directory;
  platform::DosCurrentDirectory(0, directory);
  return std::string(1, static_cast<char>('A' + platform::DosCurrentDrive())) + ":\\" + Str(directory);
}

inline std::string DirectoryOf(char drive) {
  Text255 directory;
  platform::DosCurrentDirectory(static_cast<uint8_t>(drive - 'A' + 1), directory);
  return Str(directory);
}

// The commands of the recorded children, in order.
inline std::vector<std::string> ChildTails() {
  std::vector<std::string> tails;
  for (const auto& child : headless::Children()) tails.push_back(child.tail);
  return tails;
}

// A fresh machine, with the files of earlier runs closed as DOS closes them when a program
// ends (the printer channel stays open until then).
inline void FreshMachine() {
  headless::Reset();
  for (platform::FileHandle handle = 5; handle < 20; ++handle) platform::DosClose(handle);
}

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override { FreshMachine(); }
};

// The cells from (column, row) on, as many as expected has characters.
inline std::string CellsLike(int column, int row, const std::string& expected) {
  int characters = 0;
  for (unsigned char byte : expected)
    if ((byte & 0xC0) != 0x80) ++characters;
  return headless::Text(column, row, characters);
}

// The screen shows expected from (column, row) on.
#define EXPECT_CELLS(column, row, expected) EXPECT_EQ(::start_test::CellsLike(column, row, expected), expected)

// Background and foreground of a cell.
inline int Background(int column, int row) { return (headless::Attribute(column, row) >> 4) & 7; }
inline int Foreground(int column, int row) { return headless::Attribute(column, row) & 15; }

}  // namespace start_test

#include <gtest/gtest-spi.h>

namespace start_test {

inline void (*waiting_entry)() = nullptr;
inline std::vector<std::string> waiting_args;
inline int waiting_code = 0;

// Runs the program until it waits for a key that the script does not hold: that ends the run
// (the platform reports it, which is expected here), and the screen shows what the user sees
// while the program waits.
inline void RunUntilItWaits(void (*entry)(), std::vector<std::string> args) {
  waiting_entry = entry;
  waiting_args = std::move(args);
  EXPECT_NONFATAL_FAILURE(waiting_code = headless::RunProgram(waiting_entry, waiting_args), "waits for a key");
  EXPECT_EQ(waiting_code, headless::kOutOfKeys);
}

}  // namespace start_test
