#include "tools/pack/zip_write.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/pack/archive_message.h"

namespace zip_write {
namespace {

uint32_t Get(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

la_ssize_t Append(struct archive*, void* out, const void* data, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

bool WriteFileData(struct archive* writer, const Source& source, std::string& error) {
  int fd = open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "cannot read " + source.path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    if (archive_write_data(writer, buffer, static_cast<size_t>(got)) != got) {
      error = std::string("cannot pack ") + source.path + ": " + ArchiveMessage(writer);
      close(fd);
      return false;
    }
  if (got < 0) error = "cannot read " + source.path + ": " + std::strerror(errno);
  close(fd);
  return got == 0;
}

}  // namespace

// libarchive counts offsets from the start of its own output; behind the unpacking program
// they must count from the start of the file.
bool MoveOffsets(std::string& zip, uint64_t by, std::string& error) {
  constexpr size_t kEndRecord = 22;
  if (zip.size() < kEndRecord || Get(zip, zip.size() - kEndRecord, 4) != 0x06054b50) {
    error = "the ZIP writer left no end record";
    return false;
  }
  size_t end = zip.size() - kEndRecord;
  uint32_t entries = Get(zip, end + 10, 2), directory_size = Get(zip, end + 12, 4), directory = Get(zip, end + 16, 4);
  if (directory == 0xFFFFFFFF || static_cast<uint64_t>(directory) + directory_size != end ||
      static_cast<uint64_t>(directory) + by + directory_size > 0xFFFFFFFFu) {
    error = "the archive is too large";
    return false;
  }
  size_t at = directory;
  for (uint32_t i = 0; i < entries; ++i) {
    if (at + 46 > end || Get(zip, at, 4) != 0x02014b50 || Get(zip, at + 42, 4) == 0xFFFFFFFF) {
      error = "the ZIP writer left a central directory that cannot be moved";
      return false;
    }
    Put32(zip, at + 42, Get(zip, at + 42, 4) + static_cast<uint32_t>(by));
    at += 46 + Get(zip, at + 28, 2) + Get(zip, at + 30, 2) + Get(zip, at + 32, 2);
  }
  Put32(zip, end + 16, directory + static_cast<uint32_t>(by));
  return true;
}

bool BuildZip(const std::vector<Source>& sources, uint64_t prefix_size, std::string& zip, std::string& error) {
  std::unique_ptr<struct archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
  zip.clear();
  if (archive_write_set_format_zip(writer.get()) != ARCHIVE_OK ||
      archive_write_zip_set_compression_deflate(writer.get()) != ARCHIVE_OK ||
      archive_write_set_options(writer.get(), "zip:hdrcharset=UTF-8") != ARCHIVE_OK ||
      archive_write_set_bytes_per_block(writer.get(), 0) != ARCHIVE_OK ||
      archive_write_open2(writer.get(), &zip, nullptr, Append, nullptr, nullptr) != ARCHIVE_OK) {
    error = std::string("cannot start the ZIP archive: ") + ArchiveMessage(writer.get());
    return false;
  }
  std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
  for (const Source& source : sources) {
    archive_entry_clear(entry.get());
    archive_entry_copy_pathname(entry.get(), source.directory ? (source.name + "/").c_str() : source.name.c_str());
    archive_entry_set_filetype(entry.get(), source.directory ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), source.mode & 0777);
    archive_entry_set_mtime(entry.get(), source.modified, 0);
    if (!source.directory) {
      struct stat info;
      if (stat(source.path.c_str(), &info) != 0) {
        error = "cannot read " + source.path + ": " + std::strerror(errno);
        return false;
      }
      archive_entry_set_size(entry.get(), info.st_size);
    }
    if (archive_write_header(writer.get(), entry.get()) < ARCHIVE_WARN) {
      error = "cannot pack " + source.name + ": " + ArchiveMessage(writer.get());
      return false;
    }
    if (!source.directory && !WriteFileData(writer.get(), source, error)) return false;
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    error = std::string("cannot finish the ZIP archive: ") + ArchiveMessage(writer.get());
    return false;
  }
  return MoveOffsets(zip, prefix_size, error);
}

}  // namespace zip_write
