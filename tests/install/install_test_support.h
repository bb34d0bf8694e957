// Helpers for the installer's tests: install.dat from a readable description, a scratch
// medium with drives, and the key scripts that lead through the installer's screens.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "install/catalogue.h"
#include "install/install_program.h"
#include "install/install_state.h"
#include "platform/headless/headless.h"
#include "tests/support/directory_names.h"
#include <gtest/gtest-spi.h>

namespace install_test {

// One catalogue slot; texts are code page 437 bytes (plain ASCII in most tests).
struct Slot {
  std::string target_dir;
  std::string description;
  int kind = 0;
  std::string archive;
  std::string start;
  std::string command;
  int menu_only = 0;
};

template <uint8_t N>
void Put(Text<N>& text, const std::string& bytes) {
  text.Clear();
  for (char ch : bytes) text.Append(static_cast<uint8_t>(ch));
}

inline std::string Str(TextView text) { return std::string(reinterpret_cast<const char*>(text.chars), text.length); }

// The 5121 bytes of a catalogue: slots given by number (1 to 30), the others empty.
inline std::string CatalogueBytes(const std::string& title, const std::vector<std::pair<int, Slot>>& slots) {
  static InstallCatalogue catalogue;
  catalogue = InstallCatalogue{};
  Put(catalogue.Title, title);
  for (const auto& [number, slot] : slots) {
    CatalogueEntry& entry = catalogue.Slot[number];
    Put(entry.TargetDir, slot.target_dir);
    Put(entry.Description, slot.description);
    entry.Kind = static_cast<int16_t>(slot.kind);
    Put(entry.ArchiveFile, slot.archive);
    Put(entry.StartCommand, slot.start);
    Put(entry.InstallCommand, slot.command);
    entry.MenuOnly = static_cast<int16_t>(slot.menu_only);
  }
  uint8_t record[kCatalogueRecordBytes];
  EncodeCatalogueRecord(catalogue, record);
  return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

// Slots numbered 1, 2, 3 ... in order.
inline std::string CatalogueBytes(const std::string& title, const std::vector<Slot>& slots) {
  std::vector<std::pair<int, Slot>> numbered;
  for (size_t k = 0; k < slots.size(); ++k) numbered.emplace_back(static_cast<int>(k + 1), slots[k]);
  return CatalogueBytes(title, numbered);
}

// A program run through the installer: the welcome box passed with ENTER, then the given
// keys on the program list, then Q.
inline void ListKeys(const std::string& keys_on_list) {
  headless::Key(13);
  headless::Keys(keys_on_list);
  headless::Keys("q");
}

// Runs the installer until it waits for a key that the script does not have, and leaves the
// screen as it stands at that wait. The missing key is the expected end of the run.
inline void RunUntilKeysRunOut() {
  EXPECT_NONFATAL_FAILURE(headless::RunProgram(InstallMain, {}), "waits for a key");
}

using test_support::DirectoryNames;

// The cells of a row that carry a red background (the bar, error dialogs).
inline int Background(int column, int row) { return (headless::Attribute(column, row) >> 4) & 7; }
inline int Foreground(int column, int row) { return headless::Attribute(column, row) & 15; }

// Which list row (1 to 12) shows the bar, 0 if none.
inline int BarRow() {
  for (int row = 1; row <= 12; ++row)
    if (Background(3, row + 2) == 4 && Background(78, row + 2) == 4) return row;
  return 0;
}

}  // namespace install_test
