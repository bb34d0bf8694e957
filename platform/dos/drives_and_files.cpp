// Drives, directories and files through int 21h.
#include "platform/dos/dos_calls.h"
#include "platform/platform.h"

namespace {

// The disk transfer area for finding files: the default one in the PSP holds the command tail.
uint8_t find_buffer[43];

uint16_t NameCall(uint16_t ax, TextView name, uint16_t cx = 0) {
  dos::DosName asciiz = dos::ToDosName(name);
  dos::Registers r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dos::NearOffset(asciiz.chars);
  return dos::DosCall(r);
}

uint16_t HandleCall(uint16_t ax, platform::FileHandle handle) {
  dos::Registers r;
  r.ax = ax;
  r.bx = static_cast<uint16_t>(handle);
  return dos::DosCall(r);
}

uint16_t Seek(platform::FileHandle handle, uint8_t origin, uint32_t distance, uint32_t& position) {
  dos::Registers r;
  r.ax = static_cast<uint16_t>(0x4200 | origin);
  r.bx = static_cast<uint16_t>(handle);
  r.cx = static_cast<uint16_t>(distance >> 16);
  r.dx = static_cast<uint16_t>(distance);
  uint16_t code = dos::DosCall(r);
  position = (uint32_t{r.dx} << 16) | r.ax;
  return code;
}

constexpr uint8_t kFoundAttribute = 21;  // in the disk transfer area after AH=4Eh
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kDevice = 0x40;

// The canonical name of int 21h AH=60h (drive, full path, upper case) into out.
bool Truename(TextView name, char (&out)[128]) {
  dos::DosName asciiz = dos::ToDosName(name);
  dos::Registers r;
  r.ax = 0x6000;
  r.si = dos::NearOffset(asciiz.chars);
  r.di = dos::NearOffset(out);  // ES:DI, and ES is DS
  return dos::DosCall(r) == 0;
}

// Read (3Fh) or write (40h) count bytes at buffer; done is what DOS moved.
uint16_t Transfer(uint16_t ax, platform::FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  dos::Registers r;
  r.ax = ax;
  r.bx = static_cast<uint16_t>(handle);
  r.cx = count;
  r.dx = dos::NearOffset(buffer);
  uint16_t code = dos::DosCall(r);
  done = code == 0 ? r.ax : 0;
  return code;
}

// Open (3Dh with the access mode in AL) or create (3Ch, or 5Bh only when new; a plain file:
// CX 0); the handle or -1.
uint16_t OpenOrCreate(uint16_t ax, TextView name, platform::FileHandle& handle) {
  dos::DosName asciiz = dos::ToDosName(name);
  dos::Registers r;
  r.ax = ax;
  r.dx = dos::NearOffset(asciiz.chars);
  uint16_t code = dos::DosCall(r);
  handle = code == 0 ? static_cast<platform::FileHandle>(r.ax) : platform::FileHandle{-1};
  return code;
}

}  // namespace

namespace platform {

uint8_t DosCurrentDrive() {
  dos::Registers r;
  r.ax = 0x1900;
  dos::Int21(r);
  return static_cast<uint8_t>(r.ax & 0xFF);
}

void DosSelectDrive(uint8_t drive) {
  dos::Registers r;
  r.ax = 0x0E00;
  r.dx = drive;
  dos::Int21(r);
}

uint16_t DosCurrentDirectory(uint8_t drive, Text255& path) {
  char buffer[64];
  dos::Registers r;
  r.ax = 0x4700;
  r.dx = drive;
  r.si = dos::NearOffset(buffer);
  path.Clear();
  uint16_t code = dos::DosCall(r);
  if (code != 0) return code;
  for (uint8_t i = 0; i < sizeof buffer && buffer[i] != 0; ++i) path.Append(static_cast<uint8_t>(buffer[i]));
  return 0;
}

uint16_t DosChangeDirectory(TextView path) { return NameCall(0x3B00, path); }
uint16_t DosMakeDirectory(TextView path) { return NameCall(0x3900, path); }

// Private to the program (bit 7 of AL): the printer stays open for the whole run, and a
// child that inherited it would have one handle fewer.
uint16_t DosOpen(TextView name, AccessMode mode, FileHandle& handle) {
  constexpr uint8_t kNotInherited = 0x80;
  return OpenOrCreate(static_cast<uint16_t>(0x3D00 | kNotInherited | static_cast<uint8_t>(mode)), name, handle);
}

uint16_t DosCreate(TextView name, FileHandle& handle) { return OpenOrCreate(0x3C00, name, handle); }
// Fails with 80 when the file exists, instead of truncating it.
uint16_t DosCreateNew(TextView name, FileHandle& handle) { return OpenOrCreate(0x5B00, name, handle); }

uint16_t DosRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  return Transfer(0x3F00, handle, buffer, count, done);
}

uint16_t DosWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  return Transfer(0x4000, handle, buffer, count, done);
}

uint16_t DosClose(FileHandle handle) { return HandleCall(0x3E00, handle); }
uint16_t DosDelete(TextView name) { return NameCall(0x4100, name); }

uint16_t DosFileSize(FileHandle handle, uint32_t& size) {
  size = 0;
  uint32_t here = 0, end = 0, back = 0;
  uint16_t code = Seek(handle, 1, 0, here);
  if (code == 0) code = Seek(handle, 2, 0, end);
  if (code == 0) code = Seek(handle, 0, here, back);
  if (code == 0) size = end;
  return code;
}

uint16_t DosFindFile(TextView name) {
  dos::Registers r;
  r.ax = 0x1A00;
  r.dx = dos::NearOffset(find_buffer);
  dos::Int21(r);
  return NameCall(0x4E00, name, 0);
}

bool DosSameFile(TextView first, TextView second) {
  char first_truename[128], second_truename[128];
  if (!Truename(first, first_truename) || !Truename(second, second_truename)) return false;
  for (uint8_t i = 0; i < sizeof first_truename; ++i) {
    if (first_truename[i] != second_truename[i]) return false;
    if (first_truename[i] == 0) break;
  }
  if (DosFindFile(first) != 0) return false;
  return (find_buffer[kFoundAttribute] & (kDirectory | kDevice)) == 0;
}

uint16_t DosReplaceFile(TextView from, TextView to) {
  uint16_t code = DosDelete(to);
  if (code != 0 && code != 2) return code;  // 2: there was none to replace
  dos::DosName old_name = dos::ToDosName(from);
  dos::DosName new_name = dos::ToDosName(to);
  dos::Registers r;
  r.ax = 0x5600;
  r.dx = dos::NearOffset(old_name.chars);
  r.di = dos::NearOffset(new_name.chars);  // ES:DI, and ES is DS
  return dos::DosCall(r);
}

// A DOS program is not ended by a signal while its child runs: it deletes the file itself.
void DosNoteTemporaryFile(TextView) {}

uint16_t DosDeviceInfo(FileHandle handle, uint16_t& info) {
  dos::Registers r;
  r.ax = 0x4400;
  r.bx = static_cast<uint16_t>(handle);
  uint16_t code = dos::DosCall(r);
  info = code == 0 ? r.dx : 0;
  return code;
}

uint16_t DosSetDeviceInfo(FileHandle handle, uint16_t info) {
  dos::Registers r;
  r.ax = 0x4401;
  r.bx = static_cast<uint16_t>(handle);
  r.dx = static_cast<uint16_t>(info & 0xFF);  // DOS wants DH clear
  return dos::DosCall(r);
}

}  // namespace platform
