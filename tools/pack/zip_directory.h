// The central directory of a ZIP archive, read entry by entry: what the DOS unpacking program
// needs to find each member's data. Freestanding, like the inflater.
#pragma once
#include <stdint.h>

namespace zip_directory {

// The DOS program's names are short; the host builds it with room for the host's longest.
#ifndef SAMMELDISK_ZIP_NAME_BYTES
#define SAMMELDISK_ZIP_NAME_BYTES 256
#endif

// The two reasons a reader on the host words its own way.
inline constexpr char kNoArchive[] = "it holds no ZIP archive";
inline constexpr char kDamaged[] = "its ZIP directory is damaged";

// Reads size bytes at offset of the archive file; false when it cannot.
using ReadAtFunction = bool (*)(void* context, uint32_t offset, uint8_t* buffer, uint16_t size);

struct Member {
  char name[SAMMELDISK_ZIP_NAME_BYTES];  // as stored, '/' between levels, zero-terminated; a directory's ends in '/'
  uint16_t name_length;
  bool directory;
  bool stored;  // else deflated
  uint32_t crc32;
  uint32_t compressed_size;
  uint32_t size;
  uint32_t data_offset;
  uint16_t dos_time, dos_date;
};

class Directory {
 public:
  // Finds the end record of an archive of file_size bytes. Null, or why the archive is unusable.
  const char* Open(ReadAtFunction read_at, void* context, uint32_t file_size);
  uint16_t count() const { return count_; }
  // Back to the first member.
  void Rewind() {
    next_ = start_;
    index_ = 0;
  }
  // The next member: false at the end (error null) or when the directory is damaged, the
  // member's local header disagrees with its entry, or the member is of a kind this program
  // cannot unpack (error says why).
  bool Next(Member& member, const char*& error);
  // After Next failed: whether it refused a member of a kind this program cannot unpack (its
  // name is in the member then) rather than damage.
  bool refused_kind() const { return refused_kind_; }

 private:
  ReadAtFunction read_at_;
  void* context_;
  uint32_t start_, end_, next_;
  uint16_t count_, index_;
  bool refused_kind_;

  bool SameLocalName(uint32_t at, const Member& member);
  bool HasZip64Field(uint32_t at, uint16_t size);
};

}  // namespace zip_directory
