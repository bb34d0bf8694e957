#include "tools/pack/zip_directory.h"

namespace zip_directory {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint16_t kEndBytes = 22, kEntryBytes = 46, kLocalBytes = 30;

uint32_t Get(const uint8_t* at, uint8_t bytes) {
  uint32_t value = 0;
  for (uint8_t i = bytes; i-- > 0;) value = (value << 8) | at[i];
  return value;
}

}  // namespace

const char* Directory::Open(ReadAtFunction read_at, void* context, uint32_t file_size) {
  read_at_ = read_at;
  context_ = context;
  // The end record closes the file, after a comment of at most this program's own few bytes.
  uint8_t tail[512];
  uint16_t size = file_size < sizeof tail ? static_cast<uint16_t>(file_size) : sizeof tail;
  if (size < kEndBytes || !read_at_(context_, file_size - size, tail, size)) return kNoArchive;
  for (uint16_t at = static_cast<uint16_t>(size - kEndBytes) + 1; at-- > 0;) {
    if (Get(tail + at, 4) != kEndSignature || at + kEndBytes + Get(tail + at + 20, 2) != size) continue;
    if (Get(tail + at + 4, 2) != 0 || Get(tail + at + 6, 2) != 0) return "it is an archive of several volumes";
    count_ = static_cast<uint16_t>(Get(tail + at + 10, 2));
    uint32_t directory_size = Get(tail + at + 12, 4);
    start_ = Get(tail + at + 16, 4);
    end_ = file_size - size + at;
    if (start_ > end_ || end_ - start_ != directory_size) return kDamaged;
    if (count_ == 0) return "its ZIP directory lists no members";
    Rewind();
    return nullptr;
  }
  return kNoArchive;
}

bool Directory::SameLocalName(uint32_t at, const Member& member) {
  uint8_t chunk[32];
  for (uint16_t done = 0; done < member.name_length;) {
    uint16_t left = static_cast<uint16_t>(member.name_length - done);
    uint16_t size = left < sizeof chunk ? left : static_cast<uint16_t>(sizeof chunk);
    if (!read_at_(context_, at + done, chunk, size)) return false;
    for (uint16_t i = 0; i < size; ++i)
      if (static_cast<char>(chunk[i]) != member.name[done + i]) return false;
    done = static_cast<uint16_t>(done + size);
  }
  return true;
}

// Whether the extra fields at at hold the 64-bit sizes of ZIP64.
bool Directory::HasZip64Field(uint32_t at, uint16_t size) {
  uint8_t field[4];
  for (uint32_t done = 0; done + 4 <= size; done += 4 + Get(field + 2, 2)) {
    if (!read_at_(context_, at + done, field, 4)) return false;
    if (Get(field, 2) == 0x0001) return true;
  }
  return false;
}

bool Directory::Next(Member& member, const char*& error) {
  error = nullptr;
  refused_kind_ = false;
  if (index_ == count_) {
    if (next_ != end_) error = kDamaged;
    return false;
  }
  uint8_t entry[kEntryBytes];
  error = kDamaged;
  if (end_ - next_ < kEntryBytes || !read_at_(context_, next_, entry, kEntryBytes) ||
      Get(entry, 4) != kEntrySignature)
    return false;
  uint16_t flags = static_cast<uint16_t>(Get(entry + 8, 2));
  uint16_t method = static_cast<uint16_t>(Get(entry + 10, 2));
  member.dos_time = static_cast<uint16_t>(Get(entry + 12, 2));
  member.dos_date = static_cast<uint16_t>(Get(entry + 14, 2));
  member.crc32 = Get(entry + 16, 4);
  member.compressed_size = Get(entry + 20, 4);
  member.size = Get(entry + 24, 4);
  uint16_t name_length = static_cast<uint16_t>(Get(entry + 28, 2));
  uint16_t extra_length = static_cast<uint16_t>(Get(entry + 30, 2));
  uint32_t entry_bytes = kEntryBytes + name_length + extra_length + Get(entry + 32, 2);
  uint32_t local = Get(entry + 42, 4);
  if (end_ - next_ < entry_bytes || name_length >= sizeof member.name ||
      !read_at_(context_, next_ + kEntryBytes, reinterpret_cast<uint8_t*>(member.name), name_length))
    return false;
  member.name[name_length] = 0;
  member.name_length = name_length;
  member.directory = name_length && member.name[name_length - 1] == '/';
  bool zip64 = member.compressed_size == 0xFFFFFFFF || member.size == 0xFFFFFFFF || local == 0xFFFFFFFF ||
               HasZip64Field(next_ + kEntryBytes + name_length, extra_length);
  next_ += entry_bytes;
  ++index_;
  refused_kind_ = true;
  if (flags & 1) {
    error = "a member is encrypted";
    return false;
  }
  if (method != 0 && method != 8) {
    error = "a member is compressed in a way this program does not know";
    return false;
  }
  if (zip64) {
    error = "a member has the 64-bit sizes this program does not know";
    return false;
  }
  // Made on Unix, with the file type of a symbolic link in the upper half of the attributes.
  if (Get(entry + 5, 1) == 3 && (Get(entry + 40, 2) & 0xF000) == 0xA000) {
    error = "a member is a symbolic link";
    return false;
  }
  refused_kind_ = false;
  member.stored = method == 0;
  uint8_t header[kLocalBytes];
  if (local > start_ || start_ - local < kLocalBytes || !read_at_(context_, local, header, kLocalBytes) ||
      Get(header, 4) != kLocalSignature)
    return false;
  // With a data descriptor (flag 3) the local header may leave the CRC-32 and the sizes zero.
  bool descriptor = Get(header + 6, 2) & 8;
  bool agree = Get(header + 8, 2) == method && Get(header + 26, 2) == name_length &&
               SameLocalName(local + kLocalBytes, member);
  for (uint8_t i = 0; i < 3 && agree; ++i) {
    uint32_t value = Get(header + 14 + 4 * i, 4), central = Get(entry + 16 + 4 * i, 4);
    agree = value == central || (descriptor && value == 0);
  }
  if (!agree) {
    error = "a member's local header disagrees with its ZIP directory";
    return false;
  }
  member.data_offset = local + kLocalBytes + Get(header + 26, 2) + Get(header + 28, 2);
  if (member.data_offset > start_ || start_ - member.data_offset < member.compressed_size) return false;
  if (member.stored && member.compressed_size != member.size) return false;
  error = nullptr;
  return true;
}

}  // namespace zip_directory
