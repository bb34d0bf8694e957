// ZIP archives written for a test without pack's checks, as another tool might write them, and
// packed archives damaged by hand, one header field at a time.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kit_test {

struct ZipMember {
  std::string name;
  mode_t type;           // AE_IFREG, AE_IFDIR or AE_IFLNK
  std::string contents;  // the link's target for a link
};

// Deflated members, offsets counted from the archive's own start.
std::string MakeZip(const std::vector<ZipMember>& members);

// A self-extracting archive: program, then the members, offsets counted from the file's start.
std::string MakeArchive(const std::string& program, const std::vector<ZipMember>& members);

// Where the headers of a self-extracting archive are.
struct ZipLayout {
  explicit ZipLayout(const std::string& bytes);
  size_t end = 0;              // the end record
  std::vector<size_t> entries; // the central directory's entries
  size_t Entry(const std::string& bytes, const std::string& name) const;  // by name
  static size_t Local(const std::string& bytes, size_t entry);          // the entry's local header
};

uint32_t GetLittle(const std::string& bytes, size_t at, int size);
void PutLittle(std::string& bytes, size_t at, uint32_t value, int size);

// Damage to an archive packed from a folder that holds OK2.TXT: each makes an archive that the
// checks and the unpacking programs must all refuse.
struct ArchiveDamage {
  const char* what;
  void (*apply)(std::string& archive);
};
extern const std::vector<ArchiveDamage> kArchiveDamages;

}  // namespace kit_test
