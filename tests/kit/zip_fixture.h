// ZIP archives written for a test without pack's checks, as another tool might write them.
#pragma once
#include <sys/types.h>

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

}  // namespace kit_test
