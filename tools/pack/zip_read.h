// Reads the ZIP archive at the end of a self-extracting archive as the host's unpacking program
// does: the whole directory checked first by the same reader as the DOS program's, then the
// data through libarchive, which checks every member's CRC-32 as its data is read.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/pack/member_names.h"

struct archive;

namespace zip_read {

struct Member {
  std::string name;  // '/' between levels, no trailing slash
  bool directory = false;
  uint32_t mode = 0;
  uint64_t size = 0;
};

class Reader {
 public:
  Reader() = default;
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads from fd (which stays open and must be seekable): the whole directory, each name
  // checked against the rules, before any member is handed out. False with error saying why.
  bool Open(int fd, member_names::Rules rules, std::string& error);
  // The next member, as libarchive finds it in step with the directory: false at the end
  // (error empty) or when the two disagree (error says why).
  bool Next(Member& member, std::string& error);
  // The current member's data, chunk by chunk; false when the data is damaged (its CRC-32
  // does not match, it cannot be inflated, or it is longer or shorter than announced) or the
  // sink refuses a chunk (error empty then).
  bool ReadData(const std::function<bool(const char*, size_t)>& sink, std::string& error);

 private:
  struct archive* archive_ = nullptr;
  std::vector<Member> members_;  // as the directory lists them
  size_t next_ = 0;
};

// The rules a self-extracting archive's names follow, seen from its unpacking program:
// a DOS executable unpacks under DOS rules, anything else under the host's.
member_names::Rules RulesForProgram(int fd);

}  // namespace zip_read
