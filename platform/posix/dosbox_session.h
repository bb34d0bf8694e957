// A DOS program handed to DOSBox: the emulator found, a folder of its own with the
// configuration and a batch that mounts the drives, enters each drive's current directory,
// runs the command and writes its exit code to a private drive (DOSBox itself always ends
// with 0). The process is started by the child launcher, like any child.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace posix {

// What the screen says when a DOS program cannot be handed over, with its line end.
inline constexpr char kNoDosBox[] = "DOS-Programme brauchen DOSBox und eine Anzeige.\r\n";

// The emulator and the SDL video driver it is to use: DOSBOX names the binary ("dosbox" when
// unset; set but empty, there is none), found along PATH when it holds no slash. The driver
// is the display's (x11 for DISPLAY, else wayland), or dummy where SDL_VIDEODRIVER asks for it;
// never SDL's own choice, whose text-art fallback would take the terminal over. False
// without a binary or without a display.
bool FindDosBox(std::string& binary, std::string& video_driver);

// A drive as DOSBox is to see it.
struct DosBoxDrive {
  char letter = 'C';
  std::string root;                     // the host directory
  std::vector<std::string> directory;   // the DOS current directory below the root, host names
};

class DosBoxSession {
 public:
  DosBoxSession() = default;
  DosBoxSession(const DosBoxSession&) = delete;
  DosBoxSession& operator=(const DosBoxSession&) = delete;
  // The folder goes, whatever the program left on the private drive. One left by a program
  // that was killed goes with the next session's Prepare.
  ~DosBoxSession();

  // Makes the folder and its files for running the command (a DOS path and its tail, code
  // page 437 / host bytes) on these drives, from the current drive's current directory. A
  // program outside every drive (host_program set, command starting with its tail) is reached
  // through a link on the private drive. False when it cannot be prepared: no free letter for
  // the private drive, a byte DOS cannot take in a line, or no folder.
  bool Prepare(const std::vector<DosBoxDrive>& drives, char current_drive, const std::string& command,
               const std::string& host_program = std::string());

  // The arguments and the environment for starting it (valid while the session lives).
  std::vector<std::string> Arguments(const std::string& binary) const;
  std::vector<std::string> Environment(const std::string& video_driver) const;

  // After DOSBox ended: whether it got as far as the command, and the command's exit code
  // (false when there is none: DOSBox ended before the command did).
  bool Began() const;
  bool ExitCode(uint8_t& code) const;

 private:
  std::string folder_;
  int lock_ = -1;  // held while the session lives
  char private_drive_ = 0;
};

// The batch lines that write the exit code of the command before them to the file: IF
// ERRORLEVEL n holds for n and above, so they test from the top down, each jumping to its own
// ECHO (a redirected IF line would make the file whether it holds or not).
std::vector<std::string> ExitCodeLadder(const std::string& file);

}  // namespace posix
