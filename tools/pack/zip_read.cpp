#include "tools/pack/zip_read.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zip_read {

Reader::~Reader() {
  if (archive_) archive_read_free(archive_);
}

bool Reader::Open(int fd, std::string& error) {
  if (lseek(fd, 0, SEEK_SET) != 0) {
    error = "the archive cannot be read from its start";
    return false;
  }
  archive_ = archive_read_new();
  // The seekable reader follows the central directory at the end, so the program in front
  // of the ZIP archive is passed over.
  if (archive_read_support_format_zip_seekable(archive_) != ARCHIVE_OK ||
      archive_read_open_fd(archive_, fd, 16384) != ARCHIVE_OK) {
    error = std::string("the archive is damaged or is no ZIP archive: ") + archive_error_string(archive_);
    return false;
  }
  return true;
}

bool Reader::Next(member_names::Rules rules, Member& member, std::string& error) {
  archive_entry* entry = nullptr;
  int status = archive_read_next_header(archive_, &entry);
  if (status == ARCHIVE_EOF) return false;
  if (status < ARCHIVE_WARN) {
    error = std::string("the archive is damaged: ") + archive_error_string(archive_);
    return false;
  }
  const char* name = archive_entry_pathname_utf8(entry);
  if (!name) name = archive_entry_pathname(entry);
  member.name = name ? name : "";
  mode_t type = archive_entry_filetype(entry);
  member.directory = type == AE_IFDIR;
  if (member.directory && !member.name.empty() && member.name.back() == '/') member.name.pop_back();
  member.mode = archive_entry_perm(entry) & 0777;
  member.size = archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
  if (const char* why = member_names::WhyUnsafe(member.name.data(), member.name.size(), rules)) {
    error = "refusing the member \"" + member.name + "\": " + why;
    return false;
  }
  if (type != AE_IFREG && type != AE_IFDIR) {
    error = "refusing the member \"" + member.name + "\": only files and directories are unpacked";
    return false;
  }
  return true;
}

bool Reader::ReadData(const std::function<bool(const char*, size_t)>& sink, std::string& error) {
  char buffer[65536];
  while (true) {
    la_ssize_t got = archive_read_data(archive_, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      error = std::string("the archive is damaged: ") + archive_error_string(archive_);
      return false;
    }
    if (!sink(buffer, static_cast<size_t>(got))) return false;
  }
}

member_names::Rules RulesForProgram(int fd) {
  unsigned char start[2] = {0, 0};
  bool dos = pread(fd, start, 2, 0) == 2 && start[0] == 'M' && start[1] == 'Z';
  return dos ? member_names::Rules::kDos : member_names::Rules::kHost;
}

}  // namespace zip_read
