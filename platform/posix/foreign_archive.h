// platform/posix/foreign_archive.h
#pragma once
namespace posix {
// Whether the open program file is a DOS program (MZ/ZM) with an archive behind its load image
// that the host can unpack itself (ZIP, LHA). Reads through fd with pread; leaves its offset alone.
bool IsUnpackableDosArchive(int fd);
// Unpacks that archive into the current directory as the DOS self-extracting archive would, asking
// "NAME: Overwrite[Y/N] " on standard output for an existing file (reading the answer from standard
// input; its end counts as N). Runs in the child process after fork, with the terminal handed over;
// prints what it does, and why it fails, as the project's own unpacker does. Returns the exit code:
// 0 when everything was unpacked, 1 when anything failed (nothing half-written is left).
int UnpackDosArchive(int fd);
}  // namespace posix
