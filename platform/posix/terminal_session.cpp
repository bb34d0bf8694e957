#include "platform/posix/terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/screen_model.h"
#include "platform/host/unfinished_files.h"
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

// Every signal whose default action ends the process: the terminal is restored first. These
// end the program with 128 + the signal's number (the real-time signals as well), the faults
// still end it as that fault.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGUSR1, SIGUSR2,
                               SIGALRM, SIGVTALRM, SIGPROF, SIGPWR, SIGSTKFLT, SIGIO};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXCPU};
// A file grown past its size limit: ignored, so that the write comes back short, as on a
// full disk.
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT, SIGWINCH, SIGXFSZ};

template <typename Action>
void ForEachEndSignal(Action action) {
  for (int n : kEndSignals) action(n);
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) action(n);
}

// Every signal that the program handles itself while it has the terminal: what it found for
// them is kept, and handed to a child.
template <typename Action>
void ForEachTakenSignal(Action action) {
  ForEachEndSignal(action);
  for (int n : kFaultSignals) action(n);
  for (int n : kJobSignals) action(n);
}

// A frame goes out whole. A terminal slow to take it holds the write up, and a signal there
// would restore the terminal (or stop the program) in the middle of the frame: with a scrolling
// region still set, a sequence half sent, the shell's prompt somewhere inside the screen. So
// every signal waits until the terminal has the last byte. All but the one that stops a
// program writing from the background: blocked, it would let the write through.
TerminalWriter::Sink WholeFrames(TerminalWriter::Sink sink) {
  return [sink = std::move(sink)](const char* data, size_t size) {
    sigset_t all, previous;
    sigfillset(&all);
    sigdelset(&all, SIGTTOU);
    sigprocmask(SIG_BLOCK, &all, &previous);
    sink(data, size);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  };
}

// The layer's one instance. The signal handlers use only the plain fields below it.
struct Session {
  TerminalWriter writer{WholeFrames(TerminalWriter::FileSink(kOutput))};
  KeyDecoder decoder;
  bool input_ended = false;
  bool started = false;
  // DOSSPEAKER=off: no bells at all, neither for tones nor for character 7.
  bool bells_silenced = false;
  int escape_delay_ms = kEscapeTimeoutMs;
  // Since when the program has worked without waiting or sending a frame.
  long working_since_ms = 0;
  struct sigaction found[NSIG] = {};
  // What the terminal can do; where the screen cannot be shown, why.
  TerminalWriter::Abilities abilities;
  std::string problem;
};
Session* session = nullptr;

termios found_mode;
volatile sig_atomic_t input_is_terminal = 0;
// Whether the screen can be shown where standard output goes; only then are the keys taken raw.
volatile sig_atomic_t screen_possible = 0;
volatile sig_atomic_t raw_applied = 0;
volatile sig_atomic_t taken = 0;
volatile sig_atomic_t repaint_pending = 0;
// The process group of the child that runs now (0: none), and whether the terminal's
// foreground went to it.
volatile sig_atomic_t child_group = 0;
volatile sig_atomic_t child_in_foreground = 0;

// What a child may have switched on, back to what the programs expect: the normal screen (its
// contents stay), the whole screen scrolling, normal cursor keys, no origin mode, no mouse,
// focus or paste reports, no insert mode, line wrap, the numeric keypad, the ASCII character set.
// The cursor may move: the frame after it places the cursor anyway.
constexpr char kChildModesReset[] =
    "\x1b[?47l\x1b[r\x1b[?1;6;1000;1002;1003;1004;1006;2004l\x1b[4l\x1b[?7h\x1b>\x1b(B\x0f";
int wake_pipe[2] = {-1, -1};

Session& S() {
  if (!session) session = new Session;
  return *session;
}

// Writes to the terminal at once, past the writer's frame. Async-signal-safe.
void WriteNow(const char* data, size_t size) {
  ssize_t ignored = write(kOutput, data, size);
  (void)ignored;
}
template <size_t N>
void WriteNow(const char (&text)[N]) {
  WriteNow(text, N - 1);
}

long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void StartWorking() { S().working_since_ms = NowMs(); }

void ApplyRawMode() {
  if (!input_is_terminal || !screen_possible) return;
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
  WriteNow(TerminalWriter::kRestore);
}

// SIGTTOU blocked, which would stop a process that changes the terminal from the background.
// Async-signal-safe.
void BlockBackgroundStop(sigset_t* previous) {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, previous);
}

// The terminal's foreground back to the program, when it went to a child. Async-signal-safe;
// the program asks from the background.
void TakeForeground() {
  if (!child_in_foreground) return;
  sigset_t previous;
  BlockBackgroundStop(&previous);
  tcsetpgrp(kInput, getpgrp());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  child_in_foreground = 0;
}

// The terminal's foreground to the child's group, where the program has it to give. The child
// takes it too and may be first, which leaves the program asking from the background; either
// way the program takes it back at the child's end.
void GiveForeground(int terminal, pid_t group) {
  if (terminal < 0) return;
  sigset_t previous;
  BlockBackgroundStop(&previous);
  tcsetpgrp(terminal, group);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  child_in_foreground = 1;
}

void Wake() {
  const int saved_errno = errno;
  ssize_t ignored = write(wake_pipe[1], "", 1);
  (void)ignored;
  errno = saved_errno;
}

// The program ends here: as at any end, the new line for the shell's prompt where the program
// drew the screen. Async-signal-safe.
void StartThePromptsLine() {
  if (host::Screen().placed) WriteNow("\r\n");
}

// The terminal's cursor to the DOS cursor, where an ordinary end leaves it too; the cell written
// last may be anywhere, on the bottom row as well, where the new line would scroll the screen.
// Async-signal-safe.
void PlaceAtTheDosCursor() {
  const host::ScreenModel& screen = host::Screen();
  if (!screen.placed) return;
  char move[16] = "\x1b[";
  size_t length = 2;
  for (int value : {static_cast<int>(screen.row), static_cast<int>(screen.column)}) {
    char digits[8];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0 && count < 5);
    while (count > 0) move[length++] = digits[--count];
    move[length++] = ';';
  }
  move[length - 1] = 'H';
  WriteNow(move, length);
}

// As RestoreTerminalNow, with the cursor placed as at an ordinary end and that new line sent
// while the mode is still raw, as it stands.
void EndTerminalNow() {
  PlaceAtTheDosCursor();
  WriteNow(TerminalWriter::kRestore);
  StartThePromptsLine();
  RestoreMode();
}

void OnEndSignal(int signal_number) {
  host::RemoveUnfinishedFiles();
  if (taken) EndTerminalNow();
  _exit(128 + signal_number);
}

// While a child runs it has the terminal: its process group ends first (a moment to go, then
// for good), the terminal comes back with every mode the child may have left, then the program
// ends as for any end signal.
void OnEndSignalWhileChildRuns(int signal_number) {
  if (const pid_t group = child_group) {
    kill(-group, signal_number);
    kill(-group, SIGCONT);  // a stopped child could not end
    timespec tick{0, 10 * 1000000L};
    int waited = 0;
    while (waitpid(group, nullptr, WNOHANG) == 0 && waited++ < 100) nanosleep(&tick, nullptr);
    kill(-group, SIGKILL);
  }
  host::RemoveUnfinishedFiles();
  BlockBackgroundStop(nullptr);  // the mode is set back from the background too
  TakeForeground();
  if (input_is_terminal) tcsetattr(kInput, TCSANOW, &found_mode);
  raw_applied = 0;
  WriteNow(kChildModesReset);
  WriteNow(TerminalWriter::kRestore);
  StartThePromptsLine();
  _exit(128 + signal_number);
}

void OnFault(int signal_number) {
  host::RemoveUnfinishedFiles();
  if (taken) EndTerminalNow();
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
  ForEachEndSignal([](int n) { Install(n, OnEndSignal, 0); });
  for (int s : kFaultSignals) Install(s, OnFault, 0);
  Install(SIGTSTP, OnStop, 0);
  Install(SIGCONT, OnContinue, 0);
  Install(SIGWINCH, OnResize, 0);
  Install(SIGXFSZ, SIG_IGN, 0);
}

// A child gets what the program found. Only Ctrl-C and Ctrl-\ meant for the child must not end
// the waiting program: a handler (unlike an ignored signal) falls back to the default across
// exec, so the child still sees default handling.
void HandBackSignals() {
  Session& s = S();
  ForEachTakenSignal([&](int n) { sigaction(n, &s.found[n], nullptr); });
  // Every other end signal ends the child with the program; an ignored one stays ignored.
  ForEachEndSignal([&](int n) {
    if (n != SIGINT && n != SIGQUIT && s.found[n].sa_handler != SIG_IGN) Install(n, OnEndSignalWhileChildRuns, 0);
  });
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
  ForEachTakenSignal([&](int n) { sigaction(n, nullptr, &s.found[n]); });
  UpdateViewport();
  // Asked before the keys are taken raw: where the screen cannot be shown (output into a pager
  // that shares the terminal), the terminal's mode stays the pager's.
  screen_possible = ReadTerminalEntry(kOutput, s.abilities, s.problem);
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

int ForegroundTerminal() {
  return input_is_terminal && tcgetpgrp(kInput) == getpgrp() ? kInput : -1;
}

void EnterChildGroup(int terminal) {
  setpgid(0, 0);
  if (terminal < 0) return;
  BlockBackgroundStop(nullptr);
  tcsetpgrp(terminal, getpid());
}

void ChildGroupStarted(pid_t group, int terminal) {
  setpgid(group, group);  // the child does it too; whichever comes first
  child_group = group;
  GiveForeground(terminal, group);
}

void ChildGroupStopped(pid_t group) {
  TakeForeground();
  // As one job with the child: the shell sees the program stop, and continues it (in the
  // foreground or not). Without job control the stop is discarded and the child goes on at once.
  raise(SIGTSTP);
  GiveForeground(ForegroundTerminal(), group);
  kill(-group, SIGCONT);
}

void ChildGroupEnded() {
  TakeForeground();
  child_group = 0;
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
  WriteNow(kChildModesReset);
  taken = 1;
  TakeSignals();
  ApplyRawMode();
  UpdateViewport();
  S().writer.AdoptChildScreen(host::Screen());
  StartWorking();
}

namespace {
std::string (*end_note)(int code) = nullptr;
}  // namespace

void SetEndNote(std::string (*note)(int code)) { end_note = note; }

void EndProgram(int code) {
  RestoreAtExit();
  if (end_note) {
    std::string note = end_note(code);
    if (!note.empty()) {
      note = std::string(program_invocation_short_name) + ": " + note + "\n";
      ssize_t ignored = write(2, note.data(), note.size());
      (void)ignored;
    }
  }
  std::exit(code);
}

namespace {

// Before the program first clears or places anything, its text goes out as ordinary lines.
void WriteUnplaced(uint8_t ch, uint8_t attribute) { S().writer.StreamCharacter(ch, attribute); }

// The terminal is needed only once the program draws: a usage line goes out to a pipe too.
// Where the screen cannot be shown (as found at the start), the user learns why before
// anything is drawn.
void CheckTerminal() {
  Session& s = S();
  if (screen_possible) {
    s.writer.SetAbilities(s.abilities);
    return;
  }
  // A notice left without its line end ends there, so that the message starts a line of its own.
  if (host::Screen().column != 1) {
    s.writer.StreamCharacter('\r', host::Screen().attribute);
    s.writer.StreamCharacter('\n', host::Screen().attribute);
  }
  s.writer.ReleaseStream();
  taken = 0;
  RestoreMode();
  const std::string message = std::string(program_invocation_short_name) + ": " + s.problem + "\n";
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
