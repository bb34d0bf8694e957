// The ZIP half of a self-extracting archive, written by libarchive (deflate): the unpacking
// program goes in front of it, so its offsets count from the start of the whole file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zip_write {

struct Source {
  std::string name;  // relative, '/' between levels
  std::string path;  // on the host; empty for a directory
  bool directory = false;
  uint32_t mode = 0;  // permission bits
  int64_t modified = 0;
};

// The ZIP archive of sources (directories before what they hold), to be placed after
// prefix_size bytes of unpacking program.
bool BuildZip(const std::vector<Source>& sources, uint64_t prefix_size, std::string& zip, std::string& error);

// Moves the offsets of a ZIP archive that counts them from its own start behind by bytes of
// program, as ZIP tools read a self-extracting archive.
bool MoveOffsets(std::string& zip, uint64_t by, std::string& error);

}  // namespace zip_write
