// Reads the ZIP archive at the end of a self-extracting archive through libarchive, which
// checks every member's CRC-32 as its data is read.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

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

  // Reads from fd (which stays open and must be seekable) from its start.
  bool Open(int fd, std::string& error);
  // The next member, checked against the rules: false at the end (error empty) or on a
  // damaged archive or an unsafe member (error says why).
  bool Next(member_names::Rules rules, Member& member, std::string& error);
  // The current member's data, chunk by chunk; false when the data is damaged (its CRC-32
  // does not match, or it cannot be inflated) or the sink refuses a chunk.
  bool ReadData(const std::function<bool(const char*, size_t)>& sink, std::string& error);

 private:
  struct archive* archive_ = nullptr;
};

// The rules a self-extracting archive's names follow, seen from its unpacking program:
// a DOS executable unpacks under DOS rules, anything else under the host's.
member_names::Rules RulesForProgram(int fd);

}  // namespace zip_read
