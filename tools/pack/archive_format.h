// The payload of a self-extracting archive, appended to the unpacking program:
//
//   for each entry, in unpacking order (a directory before what it holds):
//     kind      1 byte   'D' directory, 'F' file
//     mode      4 bytes  permission bits (0777 at most), little-endian
//     size      8 bytes  data bytes that follow the name (0 for a directory)
//     name size 2 bytes
//     name      relative path, '/' between its levels, UTF-8
//     data
//   trailer, the last 20 bytes of the file:
//     payload start 8 bytes, entry count 4 bytes, magic "SDPACK01"
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

inline constexpr char kMagic[8] = {'S', 'D', 'P', 'A', 'C', 'K', '0', '1'};
inline constexpr size_t kTrailerBytes = 20;
inline constexpr size_t kEntryHeaderBytes = 15;
inline constexpr uint32_t kMaxEntries = 100000;

struct Entry {
  bool directory = false;
  uint32_t mode = 0;
  uint64_t size = 0;
  std::string name;
  uint64_t data_offset = 0;  // in the archive file
};

// A name that stays inside the directory it is unpacked into: relative, levels separated by
// single slashes, no empty, "." or ".." level, no backslash and no control characters.
bool IsSafeEntryName(std::string_view name);

std::string EncodeEntryHeader(const Entry& entry);
std::string EncodeTrailer(uint64_t payload_start, uint32_t entry_count);

// Reads the entry list of an archive (of file_size bytes) from fd. Fails with a message for a
// file without payload, a damaged payload or an unsafe name; nothing is unpacked then.
bool ReadEntries(int fd, uint64_t file_size, std::vector<Entry>& entries, std::string& error);

}  // namespace archive
