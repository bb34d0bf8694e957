// The DOS file calls over host files: a fixed table of open handles, files found in any
// case, DOS error codes for host failures, the devices and the injected faults.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/host/dos_names.h"
#include "platform/host/dos_paths.h"
#include "platform/host/file_activity.h"
#include "platform/host/file_faults.h"
#include "platform/host/printer.h"
#include "platform/host/program_mode.h"
#include "platform/host/unfinished_files.h"
#include "platform/platform.h"

namespace host {
namespace {

enum class HandleKind : uint8_t { kFree, kFile, kPrinter, kNull };

struct OpenHandle {
  HandleKind kind = HandleKind::kFree;
  int fd = -1;
  // Opened for writing on a read-only file system: as on a write-protected diskette the open
  // succeeds and every write fails with 150.
  bool write_protected = false;
  uint16_t device_info = 0;  // a file: its drive in bits 0 to 5
  // The file's size and position as the handle's own reads and writes leave them, so that the
  // size asked after every block of a copy needs no system call. Unknown until asked once
  // for a file that was opened; a created one starts empty.
  bool size_known = false;
  uint64_t size = 0;
  uint64_t position = 0;
};

// Handles 0 to 4 are the standard devices of a DOS process; 5 to 19 are its files.
constexpr platform::FileHandle kFirstHandle = 5;
constexpr int kHandleCount = 15;
// A character device, not at end of input; NUL is a device that is the null device.
constexpr uint16_t kPrinterDeviceInfo = 0x00C0;
constexpr uint16_t kNullDeviceInfo = 0x0084;

OpenHandle& Slot(int index) {
  static OpenHandle handles[kHandleCount];
  return handles[index];
}

OpenHandle* Find(platform::FileHandle handle) {
  int index = handle - kFirstHandle;
  if (index < 0 || index >= kHandleCount || Slot(index).kind == HandleKind::kFree) return nullptr;
  return &Slot(index);
}

// A free slot's index, or -1.
int FreeSlot() {
  for (int i = 0; i < kHandleCount; ++i)
    if (Slot(i).kind == HandleKind::kFree) return i;
  return -1;
}

uint16_t OpenDeviceHandle(HandleKind kind, uint16_t info, platform::FileHandle& handle) {
  int index = FreeSlot();
  if (index < 0) return 4;
  Slot(index) = OpenHandle{kind, -1, false, info};
  handle = static_cast<platform::FileHandle>(kFirstHandle + index);
  return 0;
}

// Opening or creating a device name: NUL and the printer open, the devices that are not here
// are access denied. None of them is ever a file. Returns false for a name that is no device.
bool OpenDevice(TextView name, uint16_t& code, platform::FileHandle& handle) {
  switch (DeviceNamed(name)) {
    case DosDevice::kNone:
      return false;
    case DosDevice::kNull:
      code = OpenDeviceHandle(HandleKind::kNull, kNullDeviceInfo, handle);
      return true;
    case DosDevice::kPrinter:
      code = OpenDeviceHandle(HandleKind::kPrinter, kPrinterDeviceInfo, handle);
      return true;
    case DosDevice::kOther:
      code = 5;
      return true;
  }
  return false;
}

uint16_t Adopt(int fd, bool write_protected, uint8_t drive, bool empty, platform::FileHandle& handle) {
  int index = FreeSlot();
  if (index < 0) {
    close(fd);
    return 4;
  }
  Slot(index) = OpenHandle{HandleKind::kFile, fd, write_protected, drive, empty, 0, 0};
  handle = static_cast<platform::FileHandle>(kFirstHandle + index);
  return 0;
}

// After a failed read or write the handle's figures may be off: from the file again.
void Resync(OpenHandle& open_handle) {
  const off_t position = lseek(open_handle.fd, 0, SEEK_CUR);
  open_handle.position = position > 0 ? static_cast<uint64_t>(position) : 0;
  open_handle.size_known = false;
}

// Opens without waiting, so that a FIFO or a device put in the file's place cannot block the
// open; what turns out to be no regular file is refused (EACCES), and the rest reads and
// writes as usual.
int OpenRegularFile(DosPath& path, int flags) {
  int fd = OpenEntry(path, flags | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENXIO) errno = EACCES;  // a FIFO without a reader
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// Checked before the host file is touched, so that a full table never truncates a file.
bool TableFull() { return FreeSlot() < 0; }

// Makes the file of a name that is free in its directory; a link, or anything else put there
// since the check, makes it fail (EEXIST) and is not followed. A program is runnable for whoever
// may read it (within the umask). The descriptor, or -1 with errno set.
int CreateNewEntry(const DosPath& path) {
  mode_t mode = IsProgramName(path.name) ? 0777 : 0666;
  return openat(path.Directory(), path.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

uint16_t CreateError(int error) { return error == ENOSPC ? 5 : DosErrorFromErrno(error); }

}  // namespace

void CloseAllHandles() {
  for (int i = 0; i < kHandleCount; ++i) {
    if (Slot(i).kind == HandleKind::kPrinter) EndPrintout(Slot(i).fd);
    if (Slot(i).fd >= 0) close(Slot(i).fd);
    Slot(i) = OpenHandle{};
  }
}

}  // namespace host

namespace platform {

uint16_t DosOpen(TextView name, AccessMode mode, FileHandle& handle) {
  host::NoteFileActivity();
  handle = -1;
  if (static_cast<uint8_t>(mode) > 2) return 12;
  uint16_t device_code = 0;
  if (host::OpenDevice(name, device_code, handle)) return device_code;
  host::DosPath path;
  if (uint16_t code = host::ResolveDosPath(name, path)) return code;
  if (path.name.empty()) return 5;
  if (!path.Exists()) return 2;
  struct stat info;
  if (uint16_t code = host::StatEntry(path, info)) return code;
  // Only a regular file is a file: a directory, a FIFO or a device is access denied.
  if (!S_ISREG(info.st_mode)) return 5;
  if (host::TableFull()) return 4;
  int flags = mode == AccessMode::kRead ? O_RDONLY : mode == AccessMode::kWrite ? O_WRONLY : O_RDWR;
  host::BetweenCheckAndUse();
  int fd = host::OpenRegularFile(path, flags);
  bool write_protected = false;
  if (fd < 0 && errno == EROFS) {
    fd = host::OpenRegularFile(path, O_RDONLY);
    write_protected = true;
  }
  if (fd < 0) return host::DosErrorFromErrno(errno);
  return host::Adopt(fd, write_protected, path.drive, false, handle);
}

uint16_t DosCreate(TextView name, FileHandle& handle) {
  host::NoteFileActivity();
  handle = -1;
  uint16_t device_code = 0;
  if (host::OpenDevice(name, device_code, handle)) return device_code;
  host::DosPath path;
  if (uint16_t code = host::ResolveDosPath(name, path)) return code;
  if (path.name.empty()) return 5;
  struct stat info;
  if (path.Exists()) {
    if (uint16_t code = host::StatEntry(path, info)) return code;
    if (!S_ISREG(info.st_mode)) return 5;
  }
  if (host::TableFull()) return 4;
  host::BetweenCheckAndUse();
  int fd;
  if (path.Exists()) {
    // Replacing keeps the file that is there, with its spelling and mode; a program stays or
    // becomes runnable for whoever may read it (within the umask), as a new one would be.
    fd = host::OpenRegularFile(path, O_RDWR | O_TRUNC);
    if (fd >= 0 && host::IsProgramName(path.name)) host::MakeRunnable(fd);
  } else {
    fd = host::CreateNewEntry(path);
  }
  if (fd < 0) return host::CreateError(errno);
  return host::Adopt(fd, false, path.drive, true, handle);
}

uint16_t DosCreateNew(TextView name, FileHandle& handle) {
  host::NoteFileActivity();
  handle = -1;
  constexpr uint16_t kTaken = 80;
  if (host::IsDeviceName(name)) return kTaken;
  host::DosPath path;
  if (uint16_t code = host::ResolveDosPath(name, path)) return code;
  if (path.name.empty()) return 5;
  if (path.Exists()) {
    struct stat info;
    bool directory = host::StatEntryItself(path, info) == 0 && S_ISDIR(info.st_mode);
    return directory ? 5 : kTaken;
  }
  if (host::TableFull()) return 4;
  host::BetweenCheckAndUse();
  int fd = host::CreateNewEntry(path);
  if (fd < 0) return errno == EEXIST ? kTaken : host::CreateError(errno);
  host::NoteUnfinishedFile(path.Directory(), path.name.c_str(), fd);
  return host::Adopt(fd, false, path.drive, true, handle);
}

uint16_t DosRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  host::NoteFileActivity();
  done = 0;
  host::OpenHandle* open_handle = host::Find(handle);
  if (!open_handle) return 6;
  if (open_handle->kind != host::HandleKind::kFile) return 0;  // nothing to read from a device
  host::FileFaults& faults = host::Faults();
  if (faults.reads_before_error == 0) return faults.read_error;
  while (done < count) {
    ssize_t got = read(open_handle->fd, buffer + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      done = 0;
      host::Resync(*open_handle);
      // A handle opened for writing only: DOS denies the read.
      return errno == EBADF ? 5 : host::DosErrorFromErrno(errno);
    }
    if (got == 0) break;
    done = static_cast<uint16_t>(done + got);
  }
  open_handle->position += done;
  if (faults.reads_before_error > 0) --faults.reads_before_error;
  return 0;
}

uint16_t DosWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  host::NoteFileActivity();
  done = 0;
  host::OpenHandle* open_handle = host::Find(handle);
  if (!open_handle) return 6;
  if (open_handle->kind == host::HandleKind::kPrinter) return host::PrinterWrite(open_handle->fd, buffer, count, done);
  if (open_handle->kind == host::HandleKind::kNull) {
    done = count;
    return 0;
  }
  if (open_handle->write_protected) return 150;
  int fd = open_handle->fd;
  if (count == 0) {
    // As in DOS, a write of nothing cuts the file at the current position.
    off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0) return host::DosErrorFromErrno(errno);
    if (ftruncate(fd, position) != 0) return errno == EBADF || errno == EINVAL ? 5 : host::DosErrorFromErrno(errno);
    open_handle->position = static_cast<uint64_t>(position);
    open_handle->size = open_handle->position;
    open_handle->size_known = true;
    return 0;
  }
  host::FileFaults& faults = host::Faults();
  uint16_t allowed = count;
  if (faults.write_capacity >= 0 && faults.write_capacity < count) allowed = static_cast<uint16_t>(faults.write_capacity);
  while (done < allowed) {
    ssize_t written = write(fd, buffer + done, allowed - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;  // full: a short write
    if (written < 0) {
      if (faults.write_capacity >= 0) faults.write_capacity -= done;
      host::Resync(*open_handle);
      return errno == EBADF ? 5 : host::DosErrorFromErrno(errno);
    }
    if (written == 0) break;
    done = static_cast<uint16_t>(done + written);
  }
  if (faults.write_capacity >= 0) faults.write_capacity -= done;
  open_handle->position += done;
  if (open_handle->position > open_handle->size) open_handle->size = open_handle->position;
  return 0;
}

uint16_t DosClose(FileHandle handle) {
  host::OpenHandle* open_handle = host::Find(handle);
  if (!open_handle) return 6;
  if (open_handle->kind == host::HandleKind::kPrinter) host::EndPrintout(open_handle->fd);
  int fd = open_handle->fd;
  *open_handle = host::OpenHandle{};
  // A late write error (a network file system's, for one) must not pass as success.
  if (fd >= 0 && close(fd) != 0 && errno != EINTR) return host::DosErrorFromErrno(errno);
  return 0;
}

uint16_t DosDelete(TextView name) {
  if (host::IsDeviceName(name)) return 5;
  host::DosPath path;
  if (uint16_t code = host::ResolveDosPath(name, path)) return code;
  if (path.name.empty()) return 5;
  if (!path.Exists()) return 2;
  // The entry itself goes, a link as a link: deleting never follows one.
  struct stat info = {};
  if (host::StatEntryItself(path, info) == 0 && S_ISDIR(info.st_mode)) return 5;
  if (S_ISREG(info.st_mode) && !host::IsUnfinishedFile(info)) {
    // As DOS deletes no read-only file, nor (with SHARE) one that another program has open: here
    // the partial file that another program of ours is still writing.
    if ((info.st_mode & 0222) == 0) return 5;
    if (host::HeldByAnotherProgram(path.Directory(), path.existing.c_str())) return 5;
  }
  host::BetweenCheckAndUse();
  if (unlinkat(path.Directory(), path.existing.c_str(), 0) != 0) return host::DosErrorFromErrno(errno == EISDIR ? EACCES : errno);
  host::ForgetUnfinishedFile(info);
  return 0;
}

uint16_t DosFileSize(FileHandle handle, uint32_t& size) {
  size = 0;
  host::OpenHandle* open_handle = host::Find(handle);
  if (!open_handle) return 6;
  if (open_handle->kind != host::HandleKind::kFile) return 0;
  if (!open_handle->size_known) {
    struct stat info;
    if (fstat(open_handle->fd, &info) != 0) return host::DosErrorFromErrno(errno);
    open_handle->size = static_cast<uint64_t>(info.st_size);
    open_handle->size_known = true;
  }
  size = static_cast<uint32_t>(std::min<uint64_t>(open_handle->size, UINT32_MAX));
  return 0;
}

uint16_t DosFindFile(TextView name) {
  // DOS finds a device under its name, in any directory.
  if (host::IsDeviceName(name)) return 0;
  host::DosPath path;
  uint16_t code = host::ResolveDosPath(name, path);
  if (code >= 150) return code;  // critical errors come back as such
  if (code) return 2;
  if (path.name.empty() || !path.Exists()) return 18;
  struct stat info;
  if (host::StatEntry(path, info) != 0 || !S_ISREG(info.st_mode)) return 18;
  return 0;
}

uint16_t DosDeviceInfo(FileHandle handle, uint16_t& info) {
  info = 0;
  host::OpenHandle* open_handle = host::Find(handle);
  if (!open_handle) return 6;
  info = open_handle->device_info;
  return 0;
}

uint16_t DosSetDeviceInfo(FileHandle handle, uint16_t info) {
  host::OpenHandle* open_handle = host::Find(handle);
  if (!open_handle) return 6;
  // Only a device keeps a word; bytes go to the printer unchanged in either mode.
  if (open_handle->kind == host::HandleKind::kPrinter) open_handle->device_info = static_cast<uint16_t>(info | 0x80);
  return 0;
}

}  // namespace platform
