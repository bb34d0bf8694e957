#include "tools/pack/read_as_dos.h"

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "tools/pack/inflate.h"
#include "tools/pack/member_names.h"
#include "tools/pack/zip_directory.h"

namespace zip_read {
namespace {

// As the DOS program's own: its name buffer, and its paths of 128 bytes with room for the 13
// of a name DOS makes up.
constexpr uint16_t kDosNameBytes = 256;
constexpr uint16_t kDosPathBytes = 128;

bool ReadAt(void* context, uint32_t offset, uint8_t* buffer, uint16_t size) {
  int fd = *static_cast<int*>(context);
  return pread(fd, buffer, size, offset) == size;
}

struct Transfer {
  int fd;
  uint32_t at, left;
};

uint16_t ReadCompressed(void* context, uint8_t* buffer, uint16_t size) {
  auto* transfer = static_cast<Transfer*>(context);
  if (transfer->left < size) size = static_cast<uint16_t>(transfer->left);
  ssize_t got = size ? pread(transfer->fd, buffer, size, transfer->at) : 0;
  if (got <= 0) return 0;
  transfer->at += static_cast<uint32_t>(got);
  transfer->left -= static_cast<uint32_t>(got);
  return static_cast<uint16_t>(got);
}

bool Discard(void*, const uint8_t*, uint16_t) { return true; }

// Null when the member's data is intact, or why not.
const char* WhyDamaged(int fd, const zip_directory::Member& member, inflate::Inflater& inflater) {
  Transfer transfer{fd, member.data_offset, member.compressed_size};
  if (member.stored) {
    uint8_t buffer[2048];
    uint32_t crc = 0;
    while (transfer.left) {
      uint16_t got = ReadCompressed(&transfer, buffer, sizeof buffer);
      if (!got) return "the archive is damaged (it ends too early)";
      crc = inflate::UpdateCrc32(crc, buffer, got);
    }
    return crc == member.crc32 ? nullptr : "the archive is damaged (the CRC-32 does not match)";
  }
  inflate::Result result = inflater.Run(ReadCompressed, Discard, &transfer, member.size);
  if (result != inflate::Result::kOk) return inflate::Describe(result);
  if (inflater.output_bytes() != member.size || inflater.crc32() != member.crc32)
    return "the archive is damaged (the CRC-32 does not match)";
  return nullptr;
}

uint16_t LengthWithoutSlash(const zip_directory::Member& member) {
  return member.directory ? static_cast<uint16_t>(member.name_length - 1) : member.name_length;
}

}  // namespace

bool ReadAsDos(int fd, bool test, const std::function<void(const Member&)>& each, std::string& error) {
  error.clear();
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_size > 0xFFFFFFFF) {
    error = "the archive cannot be read";
    return false;
  }
  zip_directory::Directory directory;
  if (const char* why = directory.Open(ReadAt, &fd, static_cast<uint32_t>(info.st_size))) {
    error = why;
    return false;
  }
  // The names first, as the DOS program checks them before it writes anything.
  auto member = std::make_unique<zip_directory::Member>();
  const char* why;
  while (directory.Next(*member, why)) {
    if (member->name_length >= kDosNameBytes) {
      why = zip_directory::kDamaged;
      break;
    }
    std::string name(member->name, LengthWithoutSlash(*member));
    if (const char* unsafe = member_names::WhyUnsafe(name.data(), name.size(), member_names::Rules::kDos)) {
      error = "refusing the member \"" + name + "\": " + unsafe;
      return false;
    }
  }
  if (why) {
    error = why;
    return false;
  }
  auto inflater = std::make_unique<inflate::Inflater>();
  directory.Rewind();
  while (directory.Next(*member, why)) {
    Member found;
    found.name.assign(member->name, LengthWithoutSlash(*member));
    found.directory = member->directory;
    found.size = member->size;
    if (each) each(found);
    if (found.name.size() + 13 >= kDosPathBytes) {
      error = "a name in the archive is too long for DOS";
      return false;
    }
    if (test && !member->directory)
      if (const char* damage = WhyDamaged(fd, *member, *inflater)) {
        error = std::string(member->name) + ": " + damage;
        return false;
      }
  }
  if (why) error = why;
  return !why;
}

}  // namespace zip_read
