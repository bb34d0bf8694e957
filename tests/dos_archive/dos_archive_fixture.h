// DOS self-extracting archives written byte by byte for the tests, as other DOS tools write
// them: a small MZ program, then a ZIP archive (with its offsets counted either way) or an LHA
// archive of header level 0, 1 or 2. Names are given as the archive holds them: code page 437,
// '\' between levels.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace dos_archive_test {

struct Entry {
  std::string name;
  std::string contents;
  bool directory = false;
  bool compressed = false;  // ZIP: deflated, else stored (LHA members are always stored, lh0)
  bool link = false;        // a Unix symbolic link to contents (ZIP, and LHA of level 2)
};

// The date every member gets: 17 May 1994, 12:30 as DOS time (local time), or kUnixTime for
// LHA of level 2.
time_t DosTime();
inline constexpr time_t kUnixTime = 768000000;

// An MZ program whose load image is size bytes long (at least 34: the header and an int 20h).
std::string MzProgram(size_t size);

enum class ZipOffsets { kFromZipStart, kFromFileStart };  // cat stub x.zip, and zip -A
std::string Zip(const std::string& program, const std::vector<Entry>& entries, ZipOffsets offsets);

// Where a member's fields are in an archive Zip wrote (the first entry is 0).
size_t ZipLocalHeader(const std::string& archive, size_t index);
size_t ZipCentralEntry(const std::string& archive, size_t index);

std::string Lha(const std::string& program, const std::vector<Entry>& entries, int level);

uint16_t Crc16(const std::string& bytes);
void PutLittle(std::string& bytes, size_t at, uint32_t value, int size);

}  // namespace dos_archive_test
