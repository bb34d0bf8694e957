#include "tools/pack/zip_read.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/pack/announced_data.h"
#include "tools/pack/archive_message.h"
#include "tools/pack/zip_directory.h"

namespace zip_read {
namespace {

bool ReadAt(void* context, uint32_t offset, uint8_t* buffer, uint16_t size) {
  int fd = *static_cast<int*>(context);
  return pread(fd, buffer, size, offset) == size;
}

std::string Damaged(const char* why) {
  if (why == zip_directory::kNoArchive) return "the archive is damaged or is no ZIP archive";
  if (why == zip_directory::kDamaged) return "the archive's ZIP directory is damaged";
  return std::string("the archive is damaged: ") + why;
}

}  // namespace

Reader::~Reader() {
  if (archive_) archive_read_free(archive_);
}

bool Reader::Open(int fd, member_names::Rules rules, std::string& error) {
  struct stat info;
  if (fstat(fd, &info) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
    error = "the archive cannot be read from its start";
    return false;
  }
  if (info.st_size > 0xFFFFFFFF) {
    error = "the archive is too large";
    return false;
  }
  zip_directory::Directory directory;
  if (const char* why = directory.Open(ReadAt, &fd, static_cast<uint32_t>(info.st_size))) {
    error = Damaged(why);
    return false;
  }
  members_.clear();
  next_ = 0;
  zip_directory::Member entry;
  const char* why;
  while (directory.Next(entry, why)) {
    Member member;
    member.name.assign(entry.name, entry.name_length);
    member.directory = entry.directory;
    if (member.directory) member.name.pop_back();
    member.size = entry.size;
    if (const char* unsafe = member_names::WhyUnsafe(member.name.data(), member.name.size(), rules)) {
      error = "refusing the member \"" + member.name + "\": " + unsafe;
      return false;
    }
    members_.push_back(member);
  }
  if (why) {
    if (directory.refused_kind())
      error = "refusing the member \"" + std::string(entry.name, entry.name_length) + "\": " + why;
    else
      error = Damaged(why);
    return false;
  }
  archive_ = archive_read_new();
  // The seekable reader follows the central directory at the end, so the program in front
  // of the ZIP archive is passed over.
  if (archive_read_support_format_zip_seekable(archive_) != ARCHIVE_OK ||
      archive_read_open_fd(archive_, fd, 16384) != ARCHIVE_OK) {
    error = std::string("the archive is damaged or is no ZIP archive: ") + ArchiveMessage(archive_);
    return false;
  }
  return true;
}

bool Reader::Next(Member& member, std::string& error) {
  archive_entry* entry = nullptr;
  int status = archive_read_next_header(archive_, &entry);
  if (status == ARCHIVE_EOF) {
    if (next_ != members_.size()) error = Damaged("libarchive finds fewer members than its ZIP directory lists");
    return false;
  }
  if (status < ARCHIVE_WARN) {
    error = Damaged(ArchiveMessage(archive_));
    return false;
  }
  if (next_ == members_.size()) {
    error = Damaged("libarchive finds more members than its ZIP directory lists");
    return false;
  }
  member = members_[next_++];
  const char* name = archive_entry_pathname_utf8(entry);
  if (!name) name = archive_entry_pathname(entry);
  std::string found = name ? name : "";
  mode_t type = archive_entry_filetype(entry);
  if (type == AE_IFDIR && !found.empty() && found.back() == '/') found.pop_back();
  if (type != AE_IFREG && type != AE_IFDIR) {
    error = "refusing the member \"" + member.name + "\": only files and directories are unpacked";
    return false;
  }
  uint64_t size = archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
  if (found != member.name || (type == AE_IFDIR) != member.directory || size != member.size) {
    error = Damaged(("the member \"" + member.name + "\" is not what its ZIP directory lists").c_str());
    return false;
  }
  member.mode = archive_entry_perm(entry) & 0777;
  return true;
}

bool Reader::ReadData(const std::function<bool(const char*, size_t)>& sink, std::string& error) {
  return ReadAnnouncedData(archive_, next_ ? members_[next_ - 1].size : 0, sink, error);
}

member_names::Rules RulesForProgram(int fd) {
  unsigned char start[2] = {0, 0};
  bool dos = pread(fd, start, 2, 0) == 2 && start[0] == 'M' && start[1] == 'Z';
  return dos ? member_names::Rules::kDos : member_names::Rules::kHost;
}

}  // namespace zip_read
