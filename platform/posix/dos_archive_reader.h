// The archive behind a DOS program's load image, ZIP or LHA, read through libarchive member by
// member: every name is read as code page 437, checked as a DOS name that stays inside the
// directory, and handed out as a UTF-8 host name. Reads through pread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <archive.h>

namespace dos_archive {

enum class Format { kNone, kZip, kLha };

struct Location {
  Format format = Format::kNone;
  int64_t start = 0;  // of the first LHA header; a ZIP archive is found from the file's end
};

// Where the archive behind the load image of the DOS program in fd lies, if there is one the
// host can read: a ZIP end record at the file's end, or an LHA header soon after the image.
Location Locate(int fd);

struct Member {
  std::string name;  // UTF-8, '/' between levels, no trailing slash
  bool directory = false;
  uint64_t size = 0;
  bool has_time = false;
  int64_t time = 0;  // of its last change, in seconds since 1970, when has_time
};

// Null when a member's name (UTF-8, '/' between levels) may be unpacked; otherwise why not.
const char* WhyNameRefused(const std::string& name);

class Reader {
 public:
  Reader() = default;
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // False with error saying why when the archive cannot be read at all.
  bool Open(int fd, const Location& where, std::string& error);
  // The next member: false at the end (error empty) or at a member that is damaged or refused.
  bool Next(Member& member, std::string& error);
  // The current member's data, chunk by chunk, checked against its CRC and capped at its
  // announced size; false when it is damaged (error says why) or the sink refuses a chunk.
  bool ReadData(const std::function<bool(const char*, size_t)>& sink, std::string& error);

 private:
  static la_ssize_t ReadCallback(struct archive*, void* self, const void** buffer);
  static la_int64_t SkipCallback(struct archive*, void* self, la_int64_t request);
  static la_int64_t SeekCallback(struct archive*, void* self, la_int64_t offset, int whence);

  struct archive* archive_ = nullptr;
  int fd_ = -1;
  int64_t start_ = 0, end_ = 0, position_ = 0;  // position_ counts from start_
  uint64_t announced_ = 0;
  char buffer_[65536];
};

}  // namespace dos_archive
