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
  if (size < kEndBytes || !read_at_(context_, file_size - size, tail, size)) return "it holds no ZIP archive";
  for (uint16_t at = static_cast<uint16_t>(size - kEndBytes) + 1; at-- > 0;) {
    if (Get(tail + at, 4) != kEndSignature || at + kEndBytes + Get(tail + at + 20, 2) != size) continue;
    if (Get(tail + at + 4, 2) != 0 || Get(tail + at + 6, 2) != 0) return "it is an archive of several volumes";
    count_ = static_cast<uint16_t>(Get(tail + at + 10, 2));
    uint32_t directory_size = Get(tail + at + 12, 4);
    start_ = Get(tail + at + 16, 4);
    end_ = file_size - size + at;
    if (start_ > end_ || end_ - start_ != directory_size) return "its ZIP directory is damaged";
    Rewind();
    return nullptr;
  }
  return "it holds no ZIP archive";
}

bool Directory::Next(Member& member, const char*& error) {
  error = nullptr;
  if (index_ == count_) {
    if (next_ != end_) error = "its ZIP directory is damaged";
    return false;
  }
  uint8_t entry[kEntryBytes];
  error = "its ZIP directory is damaged";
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
  uint32_t entry_bytes = kEntryBytes + name_length + Get(entry + 30, 2) + Get(entry + 32, 2);
  uint32_t local = Get(entry + 42, 4);
  if (end_ - next_ < entry_bytes || name_length >= sizeof member.name ||
      !read_at_(context_, next_ + kEntryBytes, reinterpret_cast<uint8_t*>(member.name), name_length))
    return false;
  member.name[name_length] = 0;
  member.name_length = name_length;
  member.directory = name_length && member.name[name_length - 1] == '/';
  next_ += entry_bytes;
  ++index_;
  if (flags & 1) {
    error = "a member is encrypted";
    return false;
  }
  if (method != 0 && method != 8) {
    error = "a member is compressed in a way this program does not know";
    return false;
  }
  member.stored = method == 0;
  uint8_t header[kLocalBytes];
  if (local > start_ || start_ - local < kLocalBytes || !read_at_(context_, local, header, kLocalBytes) ||
      Get(header, 4) != kLocalSignature)
    return false;
  member.data_offset = local + kLocalBytes + Get(header + 26, 2) + Get(header + 28, 2);
  if (member.data_offset > start_ || start_ - member.data_offset < member.compressed_size) return false;
  if (member.stored && member.compressed_size != member.size) return false;
  error = nullptr;
  return true;
}

}  // namespace zip_directory
