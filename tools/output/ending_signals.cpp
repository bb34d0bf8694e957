#include "tools/output/ending_signals.h"

#include <cerrno>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace ending_signals {
namespace {

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM, SIGXCPU};

// Read by the handler only; written only while the signals are held.
char temporary_file[4096];
volatile pid_t child = 0;

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  return set;
}

void EndCleanly(int signal_number) {
  if (child > 0) {
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (temporary_file[0]) unlink(temporary_file);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &self, nullptr);
  _exit(128 + signal_number);  // only if the signal could not end the program
}

}  // namespace

void Install() {
  struct sigaction action {};
  action.sa_handler = EndCleanly;
  action.sa_mask = EndingSet();
  for (int signal_number : kEndingSignals) sigaction(signal_number, &action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

Hold::Hold() {
  sigset_t set = EndingSet();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

Hold::~Hold() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

bool SetTemporaryFile(const std::string& path) {
  bool fits = path.size() < sizeof temporary_file;
  size_t length = fits ? path.size() : 0;
  std::memcpy(temporary_file, path.data(), length);
  temporary_file[length] = 0;
  return fits;
}

void SetChild(pid_t pid) { child = pid; }

}  // namespace ending_signals
