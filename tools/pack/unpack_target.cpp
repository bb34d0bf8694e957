#include "tools/pack/unpack_target.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "tools/pack/write_all.h"

namespace unpack_target {
namespace {

termios saved_terminal;
volatile sig_atomic_t terminal_changed = 0;

// The file being unpacked, for the signal handler: its directory and its temporary name.
volatile sig_atomic_t temporary_dir = -1;
char temporary_name[64];

void CleanUpAndDie(int signal_number) {
  if (temporary_dir >= 0) unlinkat(temporary_dir, temporary_name, 0);
  if (terminal_changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

const int kEndingSignals[] = {SIGHUP, SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1,   SIGUSR2,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGSTKFLT, SIGPWR};

// One key from the terminal without Enter, or one character from a pipe; -1 at the end.
int ReadAnswerCharacter() {
  bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_terminal) == 0;
  if (terminal) {
    termios raw = saved_terminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminal_changed = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  unsigned char ch = 0;
  ssize_t got;
  do got = read(STDIN_FILENO, &ch, 1);
  while (got < 0 && errno == EINTR);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    terminal_changed = 0;
  }
  return got == 1 ? ch : -1;
}

// Asks until Y or N; the end of the input counts as N, so that nothing is replaced unasked.
bool AskOverwrite(const std::string& name) {
  Say(STDOUT_FILENO, name + ": Overwrite[Y/N] ");
  while (true) {
    int ch = ReadAnswerCharacter();
    if (ch == 'Y' || ch == 'y' || ch == 'N' || ch == 'n' || ch < 0) {
      bool yes = ch == 'Y' || ch == 'y';
      Say(STDOUT_FILENO, yes ? "Y\n" : "N\n");
      return yes;
    }
  }
}

// The spelling of an existing entry of dir that matches name, as DOS finds names: the exact
// name first, then one that differs only in case. Empty when there is none.
std::string FindExisting(int dir, const std::string& name) {
  struct stat info;
  if (fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
  // A description of its own: a duplicate would share the reading position with dir.
  int copy = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = copy >= 0 ? fdopendir(copy) : nullptr;
  if (!listing) {
    if (copy >= 0) close(copy);
    return {};
  }
  std::string found;
  while (dirent* item = readdir(listing))
    if (strcasecmp(item->d_name, name.c_str()) == 0) {
      found = item->d_name;
      break;
    }
  closedir(listing);
  return found;
}

// Opens (and creates) one directory level below dir, never following a symbolic link.
int OpenLevel(int dir, const std::string& level) {
  std::string existing = FindExisting(dir, level);
  if (existing.empty()) {
    existing = level;
    if (mkdirat(dir, existing.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  }
  return openat(dir, existing.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::vector<std::string> SplitLevels(const std::string& name) {
  std::vector<std::string> levels;
  size_t start = 0;
  while (true) {
    size_t slash = name.find('/', start);
    levels.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return levels;
    start = slash + 1;
  }
}

// A fresh file in dir under a name nobody can foresee; its name is left in temporary_name.
int CreateTemporary(int dir, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != sizeof random) return -1;
    char name[sizeof temporary_name];
    int length = std::snprintf(name, sizeof name, ".unpack-");
    for (unsigned char byte : random) length += std::snprintf(name + length, sizeof name - length, "%02x", byte);
    std::memcpy(temporary_name, name, sizeof name);
    temporary_dir = dir;
    int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    temporary_dir = -1;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

SignalHandling::SignalHandling() {
  static_assert(sizeof kEndingSignals / sizeof kEndingSignals[0] == kEndingCount);
  struct sigaction cleanup {};
  cleanup.sa_handler = CleanUpAndDie;
  sigemptyset(&cleanup.sa_mask);
  for (int signal_number : kEndingSignals) sigaddset(&cleanup.sa_mask, signal_number);
  for (int i = 0; i < kEndingCount; ++i) sigaction(kEndingSignals[i], &cleanup, &saved_[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved_file_size_);
  sigaction(SIGPIPE, &ignore, &saved_pipe_);
}

SignalHandling::~SignalHandling() {
  for (int i = 0; i < kEndingCount; ++i) sigaction(kEndingSignals[i], &saved_[i], nullptr);
  sigaction(SIGXFSZ, &saved_file_size_, nullptr);
  sigaction(SIGPIPE, &saved_pipe_, nullptr);
}

bool Say(int fd, const std::string& text) { return WriteAll(fd, text.data(), text.size()); }

bool Unpack(const Member& member, const ReadData& read_data, int root, Failure& failure) {
  std::vector<std::string> levels = SplitLevels(member.name);
  std::string leaf = levels.back();
  levels.pop_back();
  if (member.directory) levels.push_back(leaf);

  int dir = dup(root);
  for (const std::string& level : levels) {
    int next = OpenLevel(dir, level);
    close(dir);
    if (next < 0) {
      Say(STDERR_FILENO, "cannot make the directory for " + member.name + ": " + std::strerror(errno) + "\n");
      return false;
    }
    dir = next;
  }
  if (member.directory) {
    close(dir);
    return true;
  }
  std::string target = FindExisting(dir, leaf);
  struct stat info;
  if (!target.empty() && fstatat(dir, target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
    Say(STDERR_FILENO, "cannot replace the directory " + member.name + " by a file\n");
    close(dir);
    return false;
  }

  int out = CreateTemporary(dir, member.mode);
  if (out < 0) {
    Say(STDERR_FILENO, "cannot write " + member.name + ": " + std::strerror(errno) + "\n");
    close(dir);
    return false;
  }
  std::string error;
  int write_errno = 0;
  bool ok = read_data(
      [&](const char* data, size_t size) {
        if (WriteAll(out, data, size)) return true;
        write_errno = errno;
        return false;
      },
      error);
  // The file keeps the date the archive gives it, as DOS unpacking programs set it.
  if (ok && member.has_time) {
    timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(member.time), 0}};
    futimens(out, times);
  }
  if (close(out) != 0 && ok) ok = false, write_errno = errno;
  bool damaged = !ok && write_errno == 0;
  bool place = ok && (target.empty() || AskOverwrite(member.name));
  bool said = true;
  if (place) {
    // What cannot be announced is not put in place.
    said = Say(STDOUT_FILENO, "  unpacking " + member.name + "\n");
    if (!said)
      ok = false, write_errno = errno;
    else if (renameat(dir, temporary_name, dir, target.empty() ? leaf.c_str() : target.c_str()) != 0)
      ok = false, write_errno = errno;
  }
  if (!place || !ok) unlinkat(dir, temporary_name, 0);
  temporary_dir = -1;
  if (!ok) {
    if (!said)
      Say(STDERR_FILENO, member.name + " is not unpacked: the standard output cannot be written: " +
                             std::strerror(write_errno) + "\n");
    else if (damaged)
      Say(STDERR_FILENO, member.name + ": " + error + "\n");
    else
      Say(STDERR_FILENO, "cannot write " + member.name + ": " + std::strerror(write_errno) + "\n");
  }
  failure.broken = damaged || !said;
  failure.write_errno = write_errno;
  close(dir);
  return ok;
}

}  // namespace unpack_target
