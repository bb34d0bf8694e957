#include "tests/kit/zip_fixture.h"

#include <archive.h>
#include <archive_entry.h>

#include "tools/pack/zip_write.h"

namespace kit_test {

std::string MakeZip(const std::vector<ZipMember>& members) {
  std::vector<char> buffer(1 << 16);
  size_t used = 0;
  struct archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  archive_write_zip_set_compression_deflate(writer);
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const ZipMember& member : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname(entry, member.name.c_str());
    archive_entry_set_filetype(entry, member.type);
    archive_entry_set_perm(entry, 0644);
    if (member.type == AE_IFLNK) archive_entry_copy_symlink(entry, member.contents.c_str());
    if (member.type == AE_IFREG) archive_entry_set_size(entry, static_cast<la_int64_t>(member.contents.size()));
    archive_write_header(writer, entry);
    if (member.type == AE_IFREG) archive_write_data(writer, member.contents.data(), member.contents.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

std::string MakeArchive(const std::string& program, const std::vector<ZipMember>& members) {
  std::string zip = MakeZip(members), error;
  zip_write::MoveOffsets(zip, program.size(), error);
  return program + zip;
}

}  // namespace kit_test
