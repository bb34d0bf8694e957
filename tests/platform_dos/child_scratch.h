// A scratch tree for the tests that start children: their program files, what a child recorded,
// and what a start wrote on standard output.
#pragma once
#include "tests/platform_dos/scratch.h"

namespace dos_test {

class ChildScratch : public Scratch {
 protected:
  // A program file below the root, runnable unless mode says otherwise.
  void Program(const fs::path& relative, std::string_view text, fs::perms mode = fs::perms(0755)) {
    Write(relative, text);
    fs::permissions(Path(relative), mode);
  }

  // The child's record (RECORD_FILE points there): its lines, or nothing when no child wrote one.
  std::vector<std::string> Record() {
    std::vector<std::string> lines;
    std::ifstream in(Path("record.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    fs::remove(Path("record.txt"));
    return lines;
  }

  // Runs with standard output caught.
  uint16_t ExecuteCatching(std::string_view program, std::string_view tail, std::string& output) {
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int file = open(Path("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, STDOUT_FILENO);
    close(file);
    uint16_t code = platform::DosExecute(Dos(program), Dos(tail));
    dup2(saved, STDOUT_FILENO);
    close(saved);
    output = Read("stdout.txt");
    return code;
  }
};

}  // namespace dos_test
