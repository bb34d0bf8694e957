#include "platform/posix/builtin_interpreter.h"

#include <stdlib.h>

#include "platform/host/cp437_names.h"
#include "platform/host/dos_paths.h"
#include "platform/posix/dos_program_file.h"
#include "platform/posix/search_path.h"

namespace posix {
namespace {

constexpr const char* kProgramEndings[] = {"", ".COM", ".EXE", ".BAT"};

bool HasDirectory(const std::string& word) {
  return (word.size() >= 2 && word[1] == ':') || word.find_first_of("\\/") != std::string::npos;
}

bool FindOnDrives(const std::string& word, std::string& host_path, std::string* dos_path) {
  for (const char* ending : kProgramEndings) {
    std::string name = word + ending;
    if (name.size() > 255) return false;
    if (ResolveDosProgram(name, host_path, dos_path) == 0) return true;
  }
  return false;
}

bool FindOnHostPath(const std::string& word, std::string& host_path) {
  const char* search = getenv("PATH");
  if (!search) return false;
  std::string utf8 = host::Cp437ToUtf8(reinterpret_cast<const uint8_t*>(word.data()), word.size());
  // No empty entry: the working directory is the DOS current directory, searched already.
  for (const std::string& directory : SearchDirectories(search)) {
    for (const char* ending : kProgramEndings) {
      std::string found;
      if (!host::FindAnyCase(directory, utf8 + ending, found)) continue;
      std::string candidate = directory + "/" + found;
      if (IsExecutableFile(candidate)) {
        host_path = candidate;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool IsBuiltinInterpreter(const std::string& program437) {
  return host::SameNameAnyCase(program437, "COMMAND.COM");
}

bool FindCommand(const std::string& word437, std::string& host_path, std::string* dos_path) {
  if (word437.empty()) return false;
  if (FindOnDrives(word437, host_path, dos_path)) return true;
  if (dos_path) dos_path->clear();
  return !HasDirectory(word437) && FindOnHostPath(word437, host_path);
}

std::vector<std::string> SplitWords(const std::string& text437) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text437.size()) {
    while (i < text437.size() && (text437[i] == ' ' || text437[i] == '\t')) ++i;
    size_t start = i;
    while (i < text437.size() && text437[i] != ' ' && text437[i] != '\t') ++i;
    if (i > start) words.push_back(text437.substr(start, i - start));
  }
  return words;
}

}  // namespace posix
