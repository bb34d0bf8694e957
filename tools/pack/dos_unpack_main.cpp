// The program at the front of every self-extracting archive for DOS: run with no arguments, it
// unpacks the ZIP archive appended to it into the current directory, asking before it replaces
// a file. Every name is checked before anything is written; each file is unpacked into a new
// file of a name DOS makes up, its CRC-32 checked, and only then renamed into place. It only
// reads the archive, so it runs from a write-protected diskette.
#include <stdint.h>

#include "platform/dos/dos_calls.h"
#include "tools/pack/inflate.h"
#include "tools/pack/member_names.h"
#include "tools/pack/zip_directory.h"

namespace {

using dos::Registers;

constexpr uint16_t kPathBytes = 128;

inflate::Inflater inflater;
uint8_t copy_buffer[8192];  // a stored member goes through in pieces as large as the inflater reads

uint16_t Length(const char* text) {
  uint16_t length = 0;
  while (text[length]) ++length;
  return length;
}

void Write(uint16_t handle, const char* text, uint16_t length) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = length;
  r.dx = dos::NearOffset(text);
  dos::DosCall(r);
}

void Say(const char* text) { Write(1, text, Length(text)); }

[[noreturn]] void Exit(uint8_t code) {
  dos::Terminate(code);
}

[[noreturn]] void Fail(const char* name, const char* reason) {
  if (name) {
    Say(name);
    Say(": ");
  }
  Say(reason);
  Say("\r\n");
  Exit(1);
}

// A path being put together, zero-terminated.
struct Path {
  char chars[kPathBytes];
  uint16_t length = 0;

  // Room is kept for the 13 bytes of a name that DOS makes up.
  void Append(const char* text, uint16_t count) {
    if (length + count + 13 >= kPathBytes) Fail(nullptr, "a name in the archive is too long for DOS");
    for (uint16_t i = 0; i < count; ++i) chars[length++] = text[i] == '/' ? '\\' : text[i];
    chars[length] = 0;
  }
};

bool Seek(uint16_t handle, uint32_t offset) {
  Registers r;
  r.ax = 0x4200;
  r.bx = handle;
  r.cx = static_cast<uint16_t>(offset >> 16);
  r.dx = static_cast<uint16_t>(offset);
  return dos::DosCall(r) == 0;
}

uint16_t Read(uint16_t handle, uint8_t* buffer, uint16_t size) {
  Registers r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = size;
  r.dx = dos::NearOffset(buffer);
  return dos::DosCall(r) == 0 ? r.ax : 0;
}

void Close(uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  dos::DosCall(r);
}

bool Delete(const char* name) {
  Registers r;
  r.ax = 0x4100;
  r.dx = dos::NearOffset(name);
  return dos::DosCall(r) == 0;
}

// The attributes of an existing file or directory; false when there is none.
bool Attributes(const char* name, uint16_t& attributes) {
  Registers r;
  r.ax = 0x4300;
  r.dx = dos::NearOffset(name);
  if (dos::DosCall(r) != 0) return false;
  attributes = r.cx;
  return true;
}

constexpr uint16_t kDirectoryAttribute = 0x10;

struct Archive {
  uint16_t handle;
};

bool ReadAt(void* context, uint32_t offset, uint8_t* buffer, uint16_t size) {
  uint16_t handle = static_cast<Archive*>(context)->handle;
  return Seek(handle, offset) && Read(handle, buffer, size) == size;
}

// The member's compressed bytes, in order, and the file they are written to.
struct Transfer {
  uint16_t archive;
  uint32_t left;
  uint16_t out;
  bool disk_full;
};

uint16_t ReadCompressed(void* context, uint8_t* buffer, uint16_t size) {
  auto* transfer = static_cast<Transfer*>(context);
  if (transfer->left < size) size = static_cast<uint16_t>(transfer->left);
  uint16_t got = size ? Read(transfer->archive, buffer, size) : 0;
  transfer->left -= got;
  return got;
}

bool WriteOut(void* context, const uint8_t* data, uint16_t size) {
  auto* transfer = static_cast<Transfer*>(context);
  Registers r;
  r.ax = 0x4000;
  r.bx = transfer->out;
  r.cx = size;
  r.dx = dos::NearOffset(data);
  if (dos::DosCall(r) != 0 || r.ax != size) {
    transfer->disk_full = true;
    return false;
  }
  return true;
}

// One key: from the keyboard without echo, or one character of redirected input (none at
// its end, which counts as N).
int ReadAnswer() {
  Registers r;
  r.ax = 0x4400;
  r.bx = 0;
  bool console = dos::DosCall(r) == 0 && (r.dx & 0x81) == 0x81;
  if (console) {
    r.ax = 0x0800;
    dos::Int21(r);
    return r.ax & 0xFF;
  }
  uint8_t ch;
  return Read(0, &ch, 1) == 1 ? ch : -1;
}

bool AskOverwrite(const char* name) {
  Say(name);
  Say(": Overwrite[Y/N] ");
  while (true) {
    int ch = ReadAnswer();
    if (ch == 'Y' || ch == 'y' || ch == 'N' || ch == 'n' || ch < 0) {
      bool yes = ch == 'Y' || ch == 'y';
      Say(yes ? "Y\r\n" : "N\r\n");
      return yes;
    }
  }
}

// The directory levels of a member, made where missing; a file in the way is an error.
void MakeLevels(const zip_directory::Member& member, uint16_t through) {
  for (uint16_t i = 0; i < through; ++i) {
    if (member.name[i] != '/' && i + 1 != through) continue;
    Path level;
    level.Append(member.name, member.name[i] == '/' ? i : through);
    uint16_t attributes;
    if (Attributes(level.chars, attributes)) {
      if (!(attributes & kDirectoryAttribute)) Fail(member.name, "a file of this name is in the way of a directory");
      continue;
    }
    Registers r;
    r.ax = 0x3900;
    r.dx = dos::NearOffset(level.chars);
    if (dos::DosCall(r) != 0) Fail(member.name, "the directory cannot be made");
  }
}

void Unpack(uint16_t archive, const zip_directory::Member& member) {
  uint16_t length = member.directory ? static_cast<uint16_t>(member.name_length - 1) : member.name_length;
  uint16_t leaf = length;
  while (leaf > 0 && member.name[leaf - 1] != '/') --leaf;
  if (member.directory) {
    MakeLevels(member, length);
    return;
  }
  if (leaf) MakeLevels(member, static_cast<uint16_t>(leaf - 1));
  Path target;
  target.Append(member.name, length);
  uint16_t attributes;
  bool exists = Attributes(target.chars, attributes);
  if (exists && (attributes & kDirectoryAttribute)) Fail(member.name, "a directory of this name is in the way");

  // A new file in the same directory, of a name DOS makes up.
  Path temporary;
  if (leaf)
    temporary.Append(member.name, leaf);
  else
    temporary.Append(".\\", 2);
  for (uint16_t i = 0; i < 13; ++i) temporary.chars[temporary.length + i] = 0;
  Registers r;
  r.ax = 0x5A00;
  r.cx = 0;
  r.dx = dos::NearOffset(temporary.chars);
  if (dos::DosCall(r) != 0) Fail(member.name, "cannot be written here (a write-protected disk, or a full directory?)");
  Transfer transfer{archive, member.compressed_size, r.ax, false};

  const char* damage = nullptr;
  if (!Seek(archive, member.data_offset)) {
    damage = "the archive cannot be read";
  } else if (member.stored) {
    uint32_t crc = 0;
    while (transfer.left && !damage) {
      uint16_t got = ReadCompressed(&transfer, copy_buffer, sizeof copy_buffer);
      if (!got) damage = "the archive is damaged (it ends too early)";
      crc = inflate::UpdateCrc32(crc, copy_buffer, got);
      if (!damage && !WriteOut(&transfer, copy_buffer, got)) damage = "";
    }
    if (!damage && crc != member.crc32) damage = "the archive is damaged (the CRC-32 does not match)";
  } else {
    inflate::Result result = inflater.Run(ReadCompressed, WriteOut, &transfer, member.size);
    if (transfer.disk_full)
      damage = "";
    else if (result != inflate::Result::kOk)
      damage = inflate::Describe(result);
    else if (inflater.output_bytes() != member.size || inflater.crc32() != member.crc32)
      damage = "the archive is damaged (the CRC-32 does not match)";
  }
  if (!damage) {
    r.ax = 0x5701;  // the member's date and time
    r.bx = transfer.out;
    r.cx = member.dos_time;
    r.dx = member.dos_date;
    dos::DosCall(r);
  }
  Close(transfer.out);
  if (damage) {
    Delete(temporary.chars);
    Fail(member.name, transfer.disk_full ? "the disk is full; the file is not unpacked" : damage);
  }
  if (exists && !AskOverwrite(member.name)) {
    Delete(temporary.chars);
    return;
  }
  Say("  unpacking ");
  Say(member.name);
  Say("\r\n");
  if (exists && !Delete(target.chars)) {
    Delete(temporary.chars);
    Fail(member.name, "the old file cannot be replaced (is it read-only?)");
  }
  r.ax = 0x5600;
  r.dx = dos::NearOffset(temporary.chars);
  r.di = dos::NearOffset(target.chars);
  if (dos::DosCall(r) != 0) {
    Delete(temporary.chars);
    Fail(member.name, "cannot be put in place");
  }
}

// The program's own file, as DOS 3 and later leave it behind the environment.
void OwnPath(Path& path) {
  uint16_t environment = dos::FarRead16(dos_psp_segment, dos::kPspEnvironment);
  uint16_t at = 0;
  while (dos::FarRead(environment, at) || dos::FarRead(environment, at + 1)) ++at;
  at += 4;  // the two zeros and the count of strings that follow
  path.length = 0;
  while (char ch = static_cast<char>(dos::FarRead(environment, at++))) {
    if (path.length + 1 >= kPathBytes) break;
    path.chars[path.length++] = ch;
  }
  path.chars[path.length] = 0;
}

}  // namespace

// Needed by the start-up code's divide-error entry, which this program never takes.
extern "C" void dos_divide_error() { Fail(nullptr, "division by zero"); }

extern "C" [[noreturn]] void main() {
  // Ctrl-C does not leave a half-written file; a disk error fails the call instead of asking.
  dos_set_vector(0x23, dos::CodeSegment(), dos::NearOffset(reinterpret_cast<const void*>(dos_break_entry)));
  dos_set_vector(0x24, dos::CodeSegment(), dos::NearOffset(reinterpret_cast<const void*>(dos_critical_error_entry)));
  uint8_t tail = dos::FarRead(dos_psp_segment, dos::kPspCommandTail);
  for (uint8_t i = 1; i <= tail; ++i)
    if (dos::FarRead(dos_psp_segment, dos::kPspCommandTail + i) != ' ') {
      Say("This self-extracting archive takes no arguments: run it in the directory to unpack into.\r\n");
      Exit(2);
    }

  Path self;
  OwnPath(self);
  Registers r;
  r.ax = 0x3D00;  // reading only
  r.dx = dos::NearOffset(self.chars);
  if (dos::DosCall(r) != 0) Fail(self.chars, "the archive cannot be read");
  Archive archive{r.ax};
  r.ax = 0x4202;
  r.bx = archive.handle;
  r.cx = r.dx = 0;
  if (dos::DosCall(r) != 0) Fail(self.chars, "the archive cannot be read");
  uint32_t file_size = (static_cast<uint32_t>(r.dx) << 16) | r.ax;

  zip_directory::Directory directory;
  if (const char* why = directory.Open(ReadAt, &archive, file_size)) Fail(self.chars, why);
  // Every name first, so that an archive with one bad name unpacks nothing at all.
  zip_directory::Member member;
  const char* error;
  while (directory.Next(member, error)) {
    uint16_t length = member.directory ? static_cast<uint16_t>(member.name_length - 1) : member.name_length;
    if (const char* why = member_names::WhyUnsafe(member.name, length, member_names::Rules::kDos)) {
      Say("refusing the member ");
      Fail(member.name, why);
    }
  }
  if (error) Fail(self.chars, error);
  directory.Rewind();
  while (directory.Next(member, error)) Unpack(archive.handle, member);
  if (error) Fail(self.chars, error);
  Close(archive.handle);
  Exit(0);
}
