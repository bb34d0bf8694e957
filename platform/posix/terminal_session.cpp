#include "platform/posix/terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/screen_model.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/terminal_entry.h"

namespace posix {
namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;
// How long the rest of an escape sequence may take before the Escape counts as a key alone,
// unless ESCDELAY says otherwise (milliseconds, as curses programs read it; at most a minute).
constexpr int kEscapeTimeoutMs = 50;
constexpr long kLongestEscapeDelayMs = 60000;
// During long work without a wait, the screen goes out at most this often: often enough that a
// progress box shows while a copy runs, late enough that a screen replaced at once is never sent.
constexpr long kWorkFrameMs = 40;

// Signals after which the program ends, with the terminal restored first.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// The layer's one instance. The signal handlers use only the plain fields below it.
struct Session {
  TerminalWriter writer{TerminalWriter::FileSink(kOutput)};
  KeyDecoder decoder;
  bool input_ended = false;
  bool started = false;
  // DOSSPEAKER=off: no bells at all, neither for tones nor for character 7.
  bool bells_silenced = false;
  int escape_delay_ms = kEscapeTimeoutMs;
  // Since when the program has worked without waiting or sending a frame.
  long working_since_ms = 0;
  struct sigaction found[NSIG] = {};
};
Session* session = nullptr;

termios found_mode;
volatile sig_atomic_t input_is_terminal = 0;
volatile sig_atomic_t raw_applied = 0;
volatile sig_atomic_t taken = 0;
volatile sig_atomic_t repaint_pending = 0;
int wake_pipe[2] = {-1, -1};

Session& S() {
  if (!session) session = new Session;
  return *session;
}

long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void StartWorking() { S().working_since_ms = NowMs(); }

void ApplyRawMode() {
  if (!input_is_terminal) return;
  termios raw = found_mode;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(kInput, TCSANOW, &raw) == 0) raw_applied = 1;
}

// Async-signal-safe, as everything the handlers call.
void RestoreMode() {
  if (raw_applied) tcsetattr(kInput, TCSANOW, &found_mode);
  raw_applied = 0;
}

// The terminal mode as found, colours reset, cursor shown.
void RestoreTerminalNow() {
  RestoreMode();
  ssize_t ignored = write(kOutput, TerminalWriter::kRestore, sizeof TerminalWriter::kRestore - 1);
  (void)ignored;
}

void Wake() {
  const int saved_errno = errno;
  ssize_t ignored = write(wake_pipe[1], "", 1);
  (void)ignored;
  errno = saved_errno;
}

void OnEndSignal(int signal_number) {
  if (taken) RestoreTerminalNow();
  _exit(128 + signal_number);
}

void OnFault(int signal_number) {
  if (taken) RestoreTerminalNow();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void OnStop(int) {
  const int saved_errno = errno;
  if (taken) RestoreTerminalNow();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued (or never stopped: an orphaned process group ignores the stop).
  if (taken) {
    ApplyRawMode();
    repaint_pending = 1;
    Wake();
  }
  struct sigaction again = {};
  again.sa_handler = OnStop;
  sigemptyset(&again.sa_mask);
  sigaction(SIGTSTP, &again, nullptr);
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  if (taken) {
    ApplyRawMode();
    repaint_pending = 1;
    Wake();
  }
  errno = saved_errno;
}

void OnResize(int) {
  repaint_pending = 1;
  Wake();
}

void OnInterruptWhileChildRuns(int) {}

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void TakeSignals() {
  for (int s : kEndSignals) Install(s, OnEndSignal, 0);
  for (int s : kFaultSignals) Install(s, OnFault, 0);
  Install(SIGTSTP, OnStop, 0);
  Install(SIGCONT, OnContinue, 0);
  Install(SIGWINCH, OnResize, 0);
}

// A child gets what the program found. Only Ctrl-C and Ctrl-\ meant for the child must not end
// the waiting program: a handler (unlike an ignored signal) falls back to the default across
// exec, so the child still sees default handling.
void HandBackSignals() {
  Session& s = S();
  auto restore = [&](int n) { sigaction(n, &s.found[n], nullptr); };
  for (int n : kEndSignals) restore(n);
  for (int n : kFaultSignals) restore(n);
  for (int n : kJobSignals) restore(n);
  for (int n : {SIGINT, SIGQUIT})
    if (s.found[n].sa_handler != SIG_IGN) Install(n, OnInterruptWhileChildRuns, SA_RESTART);
}

int EscapeDelayMs() {
  const char* text = getenv("ESCDELAY");
  if (!text || !*text) return kEscapeTimeoutMs;
  char* end = nullptr;
  errno = 0;
  const long value = strtol(text, &end, 10);
  if (*end || errno || value < 0) return kEscapeTimeoutMs;
  return static_cast<int>(value < kLongestEscapeDelayMs ? value : kLongestEscapeDelayMs);
}

void UpdateViewport() {
  winsize size = {};
  if (ioctl(kOutput, TIOCGWINSZ, &size) == 0 || ioctl(kInput, TIOCGWINSZ, &size) == 0) {
    S().writer.SetViewport(size.ws_col, size.ws_row);
  } else {
    S().writer.SetViewport(80, 25);
  }
}

void TakeRepaint() {
  if (!repaint_pending) return;
  repaint_pending = 0;
  UpdateViewport();
  S().writer.Repaint(host::Screen());
}

void DrainWakePipe() {
  char buffer[64];
  while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

void RestoreAtExit() {
  if (!taken) return;
  taken = 0;
  S().writer.ReleaseAtExit(host::Screen());
  RestoreMode();
}

void TakeTerminal() {
  Session& s = S();
  if (s.started) return;
  s.started = true;
  if (isatty(kInput) && tcgetattr(kInput, &found_mode) == 0) input_is_terminal = 1;
  if (pipe(wake_pipe) == 0) {
    for (int fd : wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  const char* speaker = getenv("DOSSPEAKER");
  s.bells_silenced = speaker && strcasecmp(speaker, "off") == 0;
  s.escape_delay_ms = EscapeDelayMs();
  const char* colour_term = getenv("COLORTERM");
  s.writer.SetTrueColour(colour_term && (!strcmp(colour_term, "truecolor") || !strcmp(colour_term, "24bit")));
  for (int n : kEndSignals) sigaction(n, nullptr, &s.found[n]);
  for (int n : kFaultSignals) sigaction(n, nullptr, &s.found[n]);
  for (int n : kJobSignals) sigaction(n, nullptr, &s.found[n]);
  UpdateViewport();
  atexit(RestoreAtExit);
  StartWorking();
  taken = 1;
  TakeSignals();
  ApplyRawMode();
}

}  // namespace

TerminalWriter& Writer() { return S().writer; }

void FlushScreen() {
  if (!taken) return;
  TakeRepaint();
  S().writer.Flush(host::Screen());
  StartWorking();
}

void FlushScreenIfDue() {
  if (taken && NowMs() - S().working_since_ms >= kWorkFrameMs) FlushScreen();
}

void EndWait() { StartWorking(); }

void RingBell() {
  if (!S().bells_silenced) S().writer.Bell();
}

uint8_t ReadKeyCode() {
  Session& s = S();
  for (;;) {
    uint8_t code;
    if (s.decoder.Next(code)) {
      StartWorking();
      return code;
    }
    if (s.input_ended) EndProgram(128 + SIGHUP);
    FlushScreen();
    pollfd wait[2] = {{kInput, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const int ready = poll(wait, wake_pipe[0] >= 0 ? 2 : 1, s.decoder.Waiting() ? s.escape_delay_ms : -1);
    if (ready < 0) {
      if (errno != EINTR) s.input_ended = true;
      continue;
    }
    if (ready == 0) {
      s.decoder.Expire();
      continue;
    }
    if (wait[1].revents) DrainWakePipe();
    if (!wait[0].revents) continue;
    uint8_t bytes[256];
    const ssize_t count = read(kInput, bytes, sizeof bytes);
    if (count > 0) {
      for (ssize_t i = 0; i < count; ++i) s.decoder.Feed(bytes[i]);
    } else if (count == 0 || errno != EINTR) {
      s.decoder.Expire();
      s.input_ended = true;
    }
  }
}

void HandBackTerminal() {
  if (!taken) return;
  TakeRepaint();
  S().writer.Release(host::Screen());
  taken = 0;
  RestoreMode();
  HandBackSignals();
}

void TakeBackTerminal() {
  if (taken || !S().started) return;
  taken = 1;
  TakeSignals();
  ApplyRawMode();
  UpdateViewport();
  S().writer.AdoptChildScreen(host::Screen());
  StartWorking();
}

void EndProgram(int code) {
  RestoreAtExit();
  std::exit(code);
}

namespace {

// Before the program first clears or places anything, its text goes out as ordinary lines.
void WriteUnplaced(uint8_t ch, uint8_t attribute) { S().writer.StreamCharacter(ch, attribute); }

// The terminal is needed only once the program draws: a usage line goes out to a pipe too.
// Where the screen cannot be shown, the user learns why before anything is drawn.
void CheckTerminal() {
  TerminalWriter::Abilities abilities;
  std::string problem;
  if (ReadTerminalEntry(kOutput, abilities, problem)) {
    S().writer.SetAbilities(abilities);
    return;
  }
  S().writer.ReleaseStream();
  taken = 0;
  RestoreMode();
  const std::string message = std::string(program_invocation_short_name) + ": " + problem + "\n";
  ssize_t ignored = write(2, message.data(), message.size());
  (void)ignored;
  std::exit(1);
}

}  // namespace

void RunOnTerminal(void (*entry)()) {
  host::ScreenReset();
  host::Screen().ring_bell = RingBell;
  host::Screen().write_unplaced = WriteUnplaced;
  host::Screen().first_placement = CheckTerminal;
  TakeTerminal();
  entry();
  EndProgram(0);
}

}  // namespace posix
