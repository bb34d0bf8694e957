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

uint32_t GetLittle(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

void PutLittle(std::string& bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

ZipLayout::ZipLayout(const std::string& bytes) {
  end = bytes.rfind("PK\x05\x06");
  size_t at = GetLittle(bytes, end + 16, 4);
  for (uint32_t i = GetLittle(bytes, end + 10, 2); i-- > 0;) {
    entries.push_back(at);
    at += 46 + GetLittle(bytes, at + 28, 2) + GetLittle(bytes, at + 30, 2) + GetLittle(bytes, at + 32, 2);
  }
}

size_t ZipLayout::Entry(const std::string& bytes, const std::string& name) const {
  for (size_t entry : entries)
    if (bytes.compare(entry + 46, GetLittle(bytes, entry + 28, 2), name) == 0) return entry;
  return std::string::npos;
}

size_t ZipLayout::Local(const std::string& bytes, size_t entry) { return GetLittle(bytes, entry + 42, 4); }

namespace {

size_t Ok2(const std::string& bytes) { return ZipLayout(bytes).Entry(bytes, "OK2.TXT"); }
size_t End(const std::string& bytes) { return ZipLayout(bytes).end; }

// A same-length name in the central entry, the local header or both.
void Rename(std::string& bytes, const std::string& name, bool central, bool local) {
  size_t entry = Ok2(bytes);
  if (local) bytes.replace(ZipLayout::Local(bytes, entry) + 30, name.size(), name);
  if (central) bytes.replace(entry + 46, name.size(), name);
}

}  // namespace

const std::vector<ArchiveDamage> kArchiveDamages = {
    {"128 bytes of 1Ah after the end record", [](std::string& b) { b.append(128, '\x1a'); }},
    {"a directory size one too large", [](std::string& b) { PutLittle(b, End(b) + 12, GetLittle(b, End(b) + 12, 4) + 1, 4); }},
    {"a directory size of 5", [](std::string& b) { PutLittle(b, End(b) + 12, 5, 4); }},
    {"an entry count of 0", [](std::string& b) { PutLittle(b, End(b) + 8, 0, 2), PutLittle(b, End(b) + 10, 0, 2); }},
    {"an entry count of 60000",
     [](std::string& b) { PutLittle(b, End(b) + 8, 60000, 2), PutLittle(b, End(b) + 10, 60000, 2); }},
    {"no members at all",
     [](std::string& b) {
       size_t program = ZipLayout::Local(b, ZipLayout(b).entries.front());
       b.resize(program);
       b += std::string("PK\x05\x06", 4) + std::string(18, '\0');
       PutLittle(b, program + 16, static_cast<uint32_t>(program), 4);
     }},
    {"a ZIP64 member",
     [](std::string& b) {
       // The sizes move into a ZIP64 field in place of the entry's other extra fields.
       size_t entry = Ok2(b), extra = entry + 46 + GetLittle(b, entry + 28, 2);
       uint32_t room = GetLittle(b, entry + 30, 2), size = GetLittle(b, entry + 24, 4), packed = GetLittle(b, entry + 20, 4);
       std::string field(room, '\0');
       PutLittle(field, 0, 0x0001, 2), PutLittle(field, 2, 16, 2), PutLittle(field, 4, size, 4), PutLittle(field, 12, packed, 4);
       PutLittle(field, 20, 0x5A5A, 2), PutLittle(field, 22, room - 24, 2);
       b.replace(extra, room, field);
       PutLittle(b, entry + 20, 0xFFFFFFFF, 4), PutLittle(b, entry + 24, 0xFFFFFFFF, 4);
     }},
    {"an unsafe central name behind a safe local one", [](std::string& b) { Rename(b, "../E.TX", true, false); }},
    {"an unsafe local name behind a safe central one", [](std::string& b) { Rename(b, "../E.TX", false, true); }},
    {"a NUL inside the name", [](std::string& b) { Rename(b, std::string("OK2\0TXT", 7), true, true); }},
    {"a local CRC-32 that differs from the central one",
     [](std::string& b) { PutLittle(b, ZipLayout::Local(b, Ok2(b)) + 14, GetLittle(b, Ok2(b) + 16, 4) ^ 1, 4); }},
    {"a local size that differs from the central one",
     [](std::string& b) { PutLittle(b, ZipLayout::Local(b, Ok2(b)) + 22, GetLittle(b, Ok2(b) + 24, 4) + 1, 4); }},
    {"a local method that differs from the central one",
     [](std::string& b) { PutLittle(b, ZipLayout::Local(b, Ok2(b)) + 8, 0, 2); }},
    {"a symbolic link",
     [](std::string& b) {
       PutLittle(b, Ok2(b) + 4, 0x0314, 2);  // made on Unix
       PutLittle(b, Ok2(b) + 40, 0120777, 2);
     }},
};

}  // namespace kit_test
