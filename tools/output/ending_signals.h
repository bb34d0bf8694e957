// What a kit tool must not leave behind when a signal ends it: the temporary file it is
// writing and the child program writing into it.
#pragma once
#include <string>

#include <signal.h>
#include <sys/types.h>

namespace ending_signals {

// Catches the signals that end a program from outside (HUP, INT, QUIT, TERM, ALRM, USR1, USR2,
// PROF, VTALRM, XCPU): each ends the registered child and waits for it, removes the registered
// file, then ends the program by the same signal. XFSZ is ignored, so that a file size limit
// comes back as a write error, in the tool and in its children.
void Install();

// While one exists the ending signals wait, so that a file or child is registered, or
// unregistered, in the same step as it comes or goes.
class Hold {
 public:
  Hold();
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  // The signal mask from before, for a child to start with.
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_;
};

// The file to remove; empty for none. Call while holding. False, and none registered, when
// the path is too long to be kept.
bool SetTemporaryFile(const std::string& path);
// The child to end; 0 for none. Call while holding.
void SetChild(pid_t child);

}  // namespace ending_signals
