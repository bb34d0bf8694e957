#include "platform/posix/dos_archive_reader.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <vector>

#include <archive_entry.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/codepage/utf8_cp437.h"
#include "tools/pack/announced_data.h"
#include "tools/pack/archive_message.h"
#include "tools/pack/member_names.h"

namespace dos_archive {
namespace {

// How far behind the load image the first LHA header may lie: self-extractors keep a little
// data of their own there.
constexpr int64_t kLhaWindow = 65536;
// An end record, then at most a comment of 65535 bytes.
constexpr int64_t kZipTail = 22 + 65535;

unsigned Little16(const unsigned char* p) { return p[0] | (p[1] << 8); }

bool ReadAt(int fd, int64_t offset, std::vector<unsigned char>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// The end of the load image as the MZ header gives it: whole pages, the last one partly used.
int64_t LoadImageEnd(int fd) {
  std::vector<unsigned char> header(6);
  if (!ReadAt(fd, 0, header)) return -1;
  if (!((header[0] == 'M' && header[1] == 'Z') || (header[0] == 'Z' && header[1] == 'M'))) return -1;
  unsigned last = Little16(&header[2]), pages = Little16(&header[4]);
  if (pages == 0) return -1;
  int64_t end = static_cast<int64_t>(pages) * 512;
  if (last > 0 && last < 512) end -= 512 - last;
  return end;
}

// An end record whose comment reaches exactly to the file's end, at or behind the image.
bool HasZipEnd(int fd, int64_t image_end, int64_t file_size) {
  int64_t from = std::max<int64_t>(image_end, file_size - kZipTail);
  if (file_size - from < 22) return false;
  std::vector<unsigned char> tail(static_cast<size_t>(file_size - from));
  if (!ReadAt(fd, from, tail)) return false;
  for (size_t at = tail.size() - 22 + 1; at-- > 0;)
    if (tail[at] == 'P' && tail[at + 1] == 'K' && tail[at + 2] == 5 && tail[at + 3] == 6 &&
        at + 22 + Little16(&tail[at + 20]) == tail.size())
      return true;
  return false;
}

// The methods libarchive unpacks; an archive that starts with another is left to DOS.
bool IsReadableLhaMethod(const unsigned char* method) {
  if (method[0] != '-' || method[1] != 'l' || method[4] != '-') return false;
  if (method[2] == 'h') return std::strchr("0567d", method[3]) && method[3];
  return method[2] == 'z' && method[3] == '4';
}

// Whether an LHA header of level 0, 1 or 2 starts at p (with n bytes from p in the buffer):
// levels 0 and 1 carry a checksum of their header, level 2 a chain of extended headers that
// must end inside the header's size.
bool IsLhaHeader(const unsigned char* p, size_t n) {
  if (n < 22 || !IsReadableLhaMethod(p + 2)) return false;
  unsigned level = p[20];
  if (level == 0 || level == 1) {
    size_t size = p[0];
    if (size < 22 || size + 2 > n || (level == 1 && p[19] != 0x20)) return false;
    unsigned sum = 0;
    for (size_t i = 2; i < size + 2; ++i) sum += p[i];
    return (sum & 0xFF) == p[1] && 22u + p[21] <= size + 2;
  }
  if (level == 2) {
    size_t total = Little16(p);
    if (total < 26 || total > n || p[19] != 0x20) return false;
    size_t at = 24;
    while (at + 2 <= total) {
      size_t next = Little16(p + at);
      if (next == 0) return true;
      if (next < 3) return false;
      at += next;
    }
  }
  return false;
}

int64_t FindLhaHeader(int fd, int64_t image_end, int64_t file_size) {
  if (image_end >= file_size) return -1;
  int64_t end = std::min(file_size, image_end + kLhaWindow + 65536);
  std::vector<unsigned char> window(static_cast<size_t>(end - image_end));
  if (!ReadAt(fd, image_end, window)) return -1;
  for (size_t at = 0; at < window.size() && at <= static_cast<size_t>(kLhaWindow); ++at)
    if (IsLhaHeader(&window[at], window.size() - at)) return image_end + static_cast<int64_t>(at);
  return -1;
}

// libarchive turns code page 437 into the locale's characters: UTF-8 while the reader works.
class Utf8Locale {
 public:
  Utf8Locale() : own_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (own_) previous_ = uselocale(own_);
  }
  ~Utf8Locale() {
    if (!own_) return;
    uselocale(previous_);
    freelocale(own_);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t own_, previous_ = static_cast<locale_t>(0);
};

std::string Damaged(const std::string& why) { return "the archive is damaged: " + why; }

// A refused name as the terminal may show it: no control character (C0, DEL, or C1 in UTF-8)
// reaches it.
std::string Shown(const std::string& name) {
  std::string shown;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(name[i]);
    if (ch == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(name[i + 1]) < 0xA0)
      shown += '?', ++i;
    else
      shown += ch < 0x20 || ch == 0x7F ? '?' : name[i];
  }
  return shown;
}

}  // namespace

Location Locate(int fd) {
  Location where;
  struct stat info;
  int64_t image_end = LoadImageEnd(fd);
  if (image_end < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return where;
  if (HasZipEnd(fd, image_end, info.st_size)) {
    where.format = Format::kZip;
    return where;
  }
  int64_t lha = FindLhaHeader(fd, image_end, info.st_size);
  if (lha >= 0) where.format = Format::kLha, where.start = lha;
  return where;
}

const char* WhyNameRefused(const std::string& name) {
  if (const char* why = member_names::WhyUnsafe(name.data(), name.size(), member_names::Rules::kHost)) return why;
  // A DOS archive holds names DOS can hold; the shared rules know only the ASCII ones, so each
  // of the code page's characters above 7Fh (letters, most of them) stands in as a letter.
  codepage::Conversion dos = codepage::Utf8ToBytes(name);
  if (!dos.ok) return "DOS cannot hold a character of it";
  for (char& ch : dos.bytes)
    if (static_cast<unsigned char>(ch) >= 0x80) ch = 'X';
  return member_names::WhyUnsafe(dos.bytes.data(), dos.bytes.size(), member_names::Rules::kDos);
}

Reader::~Reader() {
  if (archive_) archive_read_free(archive_);
}

la_ssize_t Reader::ReadCallback(struct archive* archive, void* self, const void** buffer) {
  auto* reader = static_cast<Reader*>(self);
  int64_t left = reader->end_ - reader->start_ - reader->position_;
  size_t want = static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(left, sizeof reader->buffer_)));
  ssize_t got;
  do got = pread(reader->fd_, reader->buffer_, want, reader->start_ + reader->position_);
  while (got < 0 && errno == EINTR);
  if (got < 0) {
    archive_set_error(archive, errno, "the archive cannot be read: %s", std::strerror(errno));
    return -1;
  }
  reader->position_ += got;
  *buffer = reader->buffer_;
  return got;
}

la_int64_t Reader::SkipCallback(struct archive*, void* self, la_int64_t request) {
  auto* reader = static_cast<Reader*>(self);
  la_int64_t step = std::min<la_int64_t>(request, reader->end_ - reader->start_ - reader->position_);
  if (step < 0) step = 0;
  reader->position_ += step;
  return step;
}

la_int64_t Reader::SeekCallback(struct archive*, void* self, la_int64_t offset, int whence) {
  auto* reader = static_cast<Reader*>(self);
  int64_t size = reader->end_ - reader->start_;
  int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? reader->position_ + offset : size + offset;
  if (to < 0 || to > size) return ARCHIVE_FATAL;
  reader->position_ = to;
  return to;
}

bool Reader::Open(int fd, const Location& where, std::string& error) {
  struct stat info;
  if (where.format == Format::kNone || fstat(fd, &info) != 0) {
    error = "no archive the host can unpack lies behind this DOS program";
    return false;
  }
  Utf8Locale utf8;
  fd_ = fd, start_ = where.start, end_ = info.st_size, position_ = 0;
  archive_ = archive_read_new();
  // The seekable ZIP reader follows the end record, so it finds the members both when their
  // offsets count from the file's start and when they count from the ZIP archive's own.
  int supported = where.format == Format::kZip ? archive_read_support_format_zip_seekable(archive_)
                                               : archive_read_support_format_lha(archive_);
  if (supported != ARCHIVE_OK || archive_read_set_options(archive_, "hdrcharset=CP437") < ARCHIVE_WARN ||
      archive_read_set_callback_data(archive_, this) != ARCHIVE_OK ||
      archive_read_set_read_callback(archive_, ReadCallback) != ARCHIVE_OK ||
      archive_read_set_skip_callback(archive_, SkipCallback) != ARCHIVE_OK ||
      archive_read_set_seek_callback(archive_, SeekCallback) != ARCHIVE_OK || archive_read_open1(archive_) != ARCHIVE_OK) {
    error = Damaged(ArchiveMessage(archive_));
    return false;
  }
  return true;
}

bool Reader::Next(Member& member, std::string& error) {
  Utf8Locale utf8;
  archive_entry* entry = nullptr;
  int status = archive_read_next_header(archive_, &entry);
  if (status == ARCHIVE_EOF) return false;
  // A warning here is a name that does not convert, or a header that does not add up.
  if (status != ARCHIVE_OK) {
    error = Damaged(ArchiveMessage(archive_));
    return false;
  }
  const char* name = archive_entry_pathname_utf8(entry);
  if (!name) name = archive_entry_pathname(entry);
  member.name = name ? name : "";
  std::replace(member.name.begin(), member.name.end(), '\\', '/');
  mode_t type = archive_entry_filetype(entry);
  member.directory = type == AE_IFDIR;
  if (member.directory && !member.name.empty() && member.name.back() == '/') member.name.pop_back();
  if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) || archive_entry_symlink(entry)) {
    error = "refusing the member \"" + Shown(member.name) + "\": only files and directories are unpacked";
    return false;
  }
  if (const char* why = WhyNameRefused(member.name)) {
    error = "refusing the member \"" + Shown(member.name) + "\": " + why;
    return false;
  }
  if (!member.directory && !archive_entry_size_is_set(entry)) {
    error = Damaged("the member \"" + member.name + "\" does not announce its size");
    return false;
  }
  member.size = member.directory ? 0 : static_cast<uint64_t>(archive_entry_size(entry));
  member.has_time = archive_entry_mtime_is_set(entry);
  member.time = member.has_time ? static_cast<int64_t>(archive_entry_mtime(entry)) : 0;
  announced_ = member.size;
  return true;
}

bool Reader::ReadData(const std::function<bool(const char*, size_t)>& sink, std::string& error) {
  return ReadAnnouncedData(archive_, announced_, sink, error);
}

}  // namespace dos_archive
