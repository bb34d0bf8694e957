// The machine as the programs see it: the console, text video memory, the video BIOS, the
// keyboard, the speaker and the DOS services. This is the only door from the programs to the
// host; a DOS build implements it with interrupts, the POSIX layer with a terminal and a
// drive mapping, the headless layer with a virtual screen for tests.
//
// Conventions: screen columns and rows count from 1; drives count from 0 = A; every call that
// can fail returns a DOS error code (0 = success).
#pragma once
#include <stdint.h>

#include "platform/text.h"

namespace platform {

// ---- Console --------------------------------------------------------------------------------
inline constexpr int16_t kScreenColumns = 80;
inline constexpr int16_t kScreenRows = 25;

// Writes one character at the cursor in the current attribute and advances the cursor: after
// column 80 to the next row, and past the last cell of row 25 the screen scrolls up one row.
// 7 rings the bell, 8 moves one column left (not past column 1), 10 moves one row down
// (scrolling at the bottom), 13 moves to column 1.
void ConsoleWrite(uint8_t ch);
// Moves the cursor; a position off the 80 x 25 screen is ignored.
void ConsoleGoto(int16_t column, int16_t row);
int16_t ConsoleColumn();
int16_t ConsoleRow();
// Fills the whole screen with spaces in the current attribute; the cursor goes to 1,1.
void ConsoleClear();
// The current colours: bits 0-3 foreground, 4-6 background, 7 blink.
uint8_t ConsoleAttribute();
void ConsoleSetAttribute(uint8_t attribute);

// ---- Text video memory ---------------------------------------------------------------------
// Two buffers of 80 x 25 cells, two bytes a cell (character, attribute), row after row.
enum class VideoBuffer : uint8_t { kColour, kMonochrome };
inline constexpr uint16_t kVideoBytes = 4000;
uint8_t VideoRead(VideoBuffer buffer, uint16_t offset);
void VideoWrite(VideoBuffer buffer, uint16_t offset, uint8_t value);

// ---- Video BIOS ----------------------------------------------------------------------------
struct VideoMode {
  uint8_t mode;
  uint8_t page;
};
VideoMode BiosVideoMode();
struct CursorLines {
  uint8_t start;
  uint8_t end;
};
CursorLines BiosCursorShape(uint8_t page);
// Start line with bit 5 set (20h) hides the cursor.
void BiosSetCursorShape(uint8_t start, uint8_t end);
// Scrolls the rectangle (0-based, inclusive corners) by one row; the freed row takes spaces
// in the fill attribute.
void BiosScrollUp(uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void BiosScrollDown(uint8_t fill_attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);

// ---- Keyboard ------------------------------------------------------------------------------
// One character, blocking, no echo. An extended key gives 0 and then its scan code.
uint8_t KeyRead();

// ---- Speaker -------------------------------------------------------------------------------
void SpeakerOn(uint16_t hertz);
void SpeakerOff();
void Delay(uint16_t milliseconds);

// ---- DOS: drives and directories -----------------------------------------------------------
uint8_t DosCurrentDrive();
// Selects a drive; an invalid drive leaves the current one (callers check DosCurrentDrive).
void DosSelectDrive(uint8_t drive);
// The current directory of a drive (0 = default drive, 1 = A), without drive letter and
// leading backslash: "" for the root, "SPIELE\TETRIS" below it.
uint16_t DosCurrentDirectory(uint8_t drive, Text255& path);
// A path with a drive prefix changes that drive's current directory only.
uint16_t DosChangeDirectory(TextView path);
uint16_t DosMakeDirectory(TextView path);

// ---- DOS: files ----------------------------------------------------------------------------
using FileHandle = int16_t;
enum class AccessMode : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
// Names are DOS's: parts cut to 8.3, a refused character (wildcards among them) is 3. A device
// name (any case, any extension, any directory) is no file: NUL takes and gives nothing, LPT1
// and PRN (also with a colon) open the printer, the devices that are not here give 5.
uint16_t DosOpen(TextView name, AccessMode mode, FileHandle& handle);
// Creates the file or truncates the one that exists.
uint16_t DosCreate(TextView name, FileHandle& handle);
// Creates the file only when its name is free, and leaves alone whatever has the name: 80
// when a file or a device has it, 5 when a directory has it. On the host platforms a link or
// a FIFO there gives 80 too, and the link is never followed (one that leads out of the drive
// or nowhere is refused with 5, as by every call). DOS: int 21h AH=5Bh. POSIX: O_CREAT |
// O_EXCL | O_NOFOLLOW. It makes the partial file written beside a final name: on POSIX, a
// signal that ends the program removes each file it made that is not yet put in place by
// DosReplaceFile or deleted.
uint16_t DosCreateNew(TextView name, FileHandle& handle);
uint16_t DosRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done);
// A full disk shows as done < count with result 0, as in DOS.
uint16_t DosWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done);
uint16_t DosClose(FileHandle handle);
// A read-only file is not deleted (5). On the host platforms neither is a partial file that
// another program is still writing (made by its DosCreateNew, not yet in place): 5, as DOS
// with SHARE refuses to delete a file that is open.
uint16_t DosDelete(TextView name);
uint16_t DosFileSize(FileHandle handle, uint32_t& size);
// 0 when a file of that name is in the current directory of its drive, else 2 or 18.
uint16_t DosFindFile(TextView name);
// True when both names lead to one file that exists (not a device or directory), however they
// are spelled ("A:\.\X.EXE" and "a:x.exe"; a folded umlaut). Host platforms: the same host file
// (device and inode). DOS: the canonical names of int 21h AH=60h (TRUENAME) are equal and
// the file is found (AH=4Eh).
bool DosSameFile(TextView first, TextView second);
// Puts the closed file `from` in place of `to`, a name in the same directory, replacing a file
// of that name that exists; `from` is gone afterwards. This is how a file is replaced only when
// its new contents are complete. An existing `to` is replaced under its own spelling, and a
// program name (.EXE, .COM, .BAT) is runnable afterwards, as a new file would be. A `to` that
// may not be written is left alone (5), as DOS deletes no read-only file.
// POSIX: rename(), one atomic step. DOS: int 21h AH=41h deletes `to` (a missing one is no
// failure), then AH=56h renames `from` to `to` (56h alone fails with 5 when `to` exists).
uint16_t DosReplaceFile(TextView from, TextView to);
// The file that the last DosReplaceFile put in place is there only until the program deletes
// it again (an archive copied to run it once): on POSIX a signal that ends the program before
// then removes it too, as long as the name still leads to that file. A name that is not the
// file put in place last is left alone. DOS: nothing, as no signal ends a DOS program while
// its child runs.
void DosNoteTemporaryFile(TextView name);
// Device information word of a handle (bit 7: a device; bit 5: raw mode).
uint16_t DosDeviceInfo(FileHandle handle, uint16_t& info);
uint16_t DosSetDeviceInfo(FileHandle handle, uint16_t info);

// ---- DOS: process --------------------------------------------------------------------------
// The program's command-line arguments, 1-based; an empty text beyond the last.
uint8_t DosArgumentCount();
void DosArgument(uint8_t index, Text255& value);
// Copies the variable's value; returns false (and an empty value) when it is not set.
// On the host platforms a COMSPEC that the host leaves unset reads as "COMMAND.COM", the
// layer's built-in interpreter (set but empty stays empty: no interpreter).
bool DosEnvironment(TextView name, Text255& value);
// Runs a program with a command tail (at most 126 characters) and waits for it. The result
// says only whether it could be started; DosChildReturnCode tells how the child ended.
uint16_t DosExecute(TextView program, TextView tail);
// How the child that the last DosExecute started ended, as int 21h AH=4Dh reports it: its
// exit code in the low byte, in the high byte 0 for a normal end, 1 for Ctrl-C (on POSIX: a
// signal, whose number is then the low byte), 2 for a critical error, 3 for a resident end.
// 0 when the last DosExecute started nothing. Read it once, right after DosExecute (DOS
// answers 4Dh only once per child).
uint16_t DosChildReturnCode();
// Memory in paragraphs of 16 bytes. On DOS a block lies outside the program's data segment,
// where no near pointer reaches, so the program names it by a handle and moves bytes in and
// out of it with the two copy calls. A new block's bytes are undefined.
using MemoryBlock = uint16_t;
inline constexpr MemoryBlock kNoMemoryBlock = 0;
uint16_t DosAllocate(uint16_t paragraphs, MemoryBlock& block);
uint16_t DosFree(MemoryBlock block);
// Copies count bytes between near memory and the block from offset on; the bytes must lie
// inside the block.
void BlockCopyIn(MemoryBlock block, uint32_t offset, const uint8_t* from, uint16_t count);
void BlockCopyOut(MemoryBlock block, uint32_t offset, uint8_t* to, uint16_t count);
// Around a child: hand back, and take over again, what the program took over at start-up
// (the interrupt vectors; on POSIX the terminal mode and signal handling). The platform takes
// them over itself before the program's first statement.
void HandBackInterruptVectors();
void TakeOverInterruptVectors();
// Ends the program with an exit code; the screen stays as it is.
[[noreturn]] void Exit(uint8_t code);

}  // namespace platform
