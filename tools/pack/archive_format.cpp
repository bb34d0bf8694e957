/*
 * Writes and reads the records of a packed payload. The encoders only build strings; placing them
 * in the file, with each file's data after its header, is up to the caller. ReadEntries works from
 * the back: the trailer gives the payload's start and the entry count, then one pass over the
 * headers checks each entry and notes where its data lies, without reading that data.
 */
#include "tools/pack/archive_format.h"

#include <cstring>

#include <unistd.h>

namespace archive {
namespace {

// Lowest byte first: 0x1234 in 2 bytes becomes 34 12. Bits beyond the given bytes are dropped.
void PutLittleEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Starts at the highest byte, so 34 12 gives 0x12 and then 0x1234.
uint64_t GetLittleEndian(const unsigned char* in, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}

// Reads exactly count bytes or fails, going on after a short read. pread leaves the descriptor's
// own position alone.
bool ReadAt(int fd, uint64_t offset, void* buffer, size_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (count) {
    ssize_t got = pread(fd, bytes, count, static_cast<off_t>(offset));
    if (got <= 0) return false;
    bytes += got, offset += got, count -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.size() > 4096) return false;
  size_t start = 0;
  while (true) {
    size_t slash = name.find('/', start);
    std::string_view level = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // An empty level also rules out a leading, trailing or doubled slash: "/a", "a/" and "a//b"
    // all fail here.
    if (level.empty() || level == "." || level == "..") return false;
    // The cast to unsigned keeps UTF-8 bytes from 0x80 up from looking like control characters
    // where char is signed.
    for (char ch : level)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F || ch == '\\') return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::string EncodeEntryHeader(const Entry& entry) {
  std::string out;
  out += entry.directory ? 'D' : 'F';
  PutLittleEndian(out, entry.mode & 0777, 4);
  PutLittleEndian(out, entry.directory ? 0 : entry.size, 8);
  // Two bytes hold at most 65535, so the name must be kept shorter; IsSafeEntryName's limit of
  // 4096 fits.
  PutLittleEndian(out, entry.name.size(), 2);
  return out + entry.name;
}

std::string EncodeTrailer(uint64_t payload_start, uint32_t entry_count) {
  std::string out;
  PutLittleEndian(out, payload_start, 8);
  PutLittleEndian(out, entry_count, 4);
  return out.append(kMagic, sizeof kMagic);
}

bool ReadEntries(int fd, uint64_t file_size, std::vector<Entry>& entries, std::string& error) {
  unsigned char trailer[kTrailerBytes];
  // The size is tested first, as the subtraction would wrap around for a file shorter than the
  // trailer.
  if (file_size < kTrailerBytes || !ReadAt(fd, file_size - kTrailerBytes, trailer, kTrailerBytes) ||
      std::memcmp(trailer + 12, kMagic, sizeof kMagic) != 0) {
    error = "this program holds no packed files";
    return false;
  }
  uint64_t offset = GetLittleEndian(trailer, 8);
  uint64_t count = GetLittleEndian(trailer + 8, 4);
  uint64_t payload_end = file_size - kTrailerBytes;
  // From here on offset never passes payload_end. The checks below therefore compare what is left,
  // payload_end - offset, with a size from the file; adding that size to offset first could
  // overflow.
  if (offset > payload_end || count > kMaxEntries) {
    error = "the packed files are damaged";
    return false;
  }
  // A later failure leaves the entries read so far in the list, so it counts only when the result
  // is true.
  entries.clear();
  for (uint64_t i = 0; i < count; ++i) {
    unsigned char header[kEntryHeaderBytes];
    if (payload_end - offset < kEntryHeaderBytes || !ReadAt(fd, offset, header, kEntryHeaderBytes)) {
      error = "the packed files are damaged (entry " + std::to_string(i + 1) + ")";
      return false;
    }
    Entry entry;
    entry.directory = header[0] == 'D';
    entry.mode = static_cast<uint32_t>(GetLittleEndian(header + 1, 4)) & 0777;
    entry.size = GetLittleEndian(header + 5, 8);
    uint64_t name_size = GetLittleEndian(header + 13, 2);
    offset += kEntryHeaderBytes;
    if ((header[0] != 'D' && header[0] != 'F') || (entry.directory && entry.size) || payload_end - offset < name_size) {
      error = "the packed files are damaged (entry " + std::to_string(i + 1) + ")";
      return false;
    }
    entry.name.resize(name_size);
    if (!ReadAt(fd, offset, entry.name.data(), name_size)) {
      error = "the packed files cannot be read";
      return false;
    }
    offset += name_size;
    if (!IsSafeEntryName(entry.name)) {
      error = "refusing the unsafe name \"" + entry.name + "\": names must stay inside this directory";
      return false;
    }
    if (payload_end - offset < entry.size) {
      error = "the packed files are damaged (" + entry.name + " is cut short)";
      return false;
    }
    // The data is skipped, not read; this offset lets the caller fetch it later.
    entry.data_offset = offset;
    offset += entry.size;
    entries.push_back(std::move(entry));
  }
  // The last entry must end exactly where the trailer begins; a count that is too small shows up
  // here.
  if (offset != payload_end) {
    error = "the packed files are damaged (bytes left over)";
    return false;
  }
  return true;
}

}  // namespace archive
