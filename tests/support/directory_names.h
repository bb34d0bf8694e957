// What a directory holds, as a test compares it: the names, sorted.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The names in a directory, sorted.
inline std::vector<std::string> DirectoryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file and folder below a directory, as names relative to it ("DATEN/LEVEL1.DAT"), sorted.
inline std::vector<std::string> TreeNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
    names.push_back(entry.path().lexically_relative(directory).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
