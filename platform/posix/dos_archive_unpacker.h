// Who unpacks DOS self-extracting archives on the host. Only the installer, which runs
// archives, carries the unpacker (and libarchive, whose dependencies bring the shared C++
// runtime with them); in a program without one, such an archive is a DOS program like any
// other and goes to DOSBox, which runs its own unpacking program.
#pragma once

namespace posix {

struct DosArchiveUnpacker {
  bool (*recognises)(int fd) = nullptr;  // the open program file
  int (*unpack)(int fd) = nullptr;       // in the child, into its current directory: the exit code
};

void SetDosArchiveUnpacker(DosArchiveUnpacker unpacker);

}  // namespace posix
