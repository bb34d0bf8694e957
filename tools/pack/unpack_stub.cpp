// The program at the front of every self-extracting archive: run with no arguments, it unpacks
// the files appended to it into the current directory, asking before it replaces a file.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "tools/pack/archive_format.h"

namespace {

termios saved_terminal;
volatile sig_atomic_t terminal_changed = 0;

void RestoreTerminalAndDie(int signal_number) {
  if (terminal_changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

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
  std::printf("%s: Overwrite[Y/N] ", name.c_str());
  std::fflush(stdout);
  while (true) {
    int ch = ReadAnswerCharacter();
    if (ch == 'Y' || ch == 'y' || ch == 'N' || ch == 'n' || ch < 0) {
      bool yes = ch == 'Y' || ch == 'y';
      std::printf("%c\n", yes ? 'Y' : 'N');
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
int OpenLevel(int dir, const std::string& level, bool create) {
  std::string existing = FindExisting(dir, level);
  if (existing.empty()) {
    if (!create) return -1;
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

bool CopyData(int from, uint64_t offset, uint64_t size, int to) {
  char buffer[65536];
  while (size) {
    size_t want = size < sizeof buffer ? static_cast<size_t>(size) : sizeof buffer;
    ssize_t got = pread(from, buffer, want, static_cast<off_t>(offset));
    if (got <= 0) return false;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
      if (put <= 0) return false;
      done += put;
    }
    offset += static_cast<uint64_t>(got), size -= static_cast<uint64_t>(got);
  }
  return true;
}

// Unpacks one entry below root. Returns false after reporting a failure.
bool Unpack(int archive, const archive::Entry& entry, int root) {
  std::vector<std::string> levels = SplitLevels(entry.name);
  std::string leaf = levels.back();
  levels.pop_back();
  if (entry.directory) levels.push_back(leaf);

  int dir = dup(root);
  for (const std::string& level : levels) {
    int next = OpenLevel(dir, level, true);
    close(dir);
    if (next < 0) {
      std::fprintf(stderr, "cannot make the directory for %s: %s\n", entry.name.c_str(), std::strerror(errno));
      return false;
    }
    dir = next;
  }
  if (entry.directory) {
    close(dir);
    return true;
  }

  std::string target = FindExisting(dir, leaf);
  if (!target.empty()) {
    struct stat info;
    if (fstatat(dir, target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
      std::fprintf(stderr, "cannot replace the directory %s by a file\n", entry.name.c_str());
      close(dir);
      return false;
    }
    if (!AskOverwrite(entry.name)) {
      close(dir);
      return true;
    }
  } else {
    target = leaf;
  }
  std::printf("  unpacking %s\n", entry.name.c_str());
  std::fflush(stdout);

  // A new file beside the old one, renamed over it when complete: a failed unpack never
  // leaves a half-written file behind, and a symbolic link in the way is replaced, not followed.
  std::string temporary = ".unpack-" + std::to_string(getpid()) + "-" + leaf;
  int out = openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   static_cast<mode_t>(entry.mode & 0777));
  bool ok = out >= 0 && CopyData(archive, entry.data_offset, entry.size, out);
  int saved_errno = errno;
  if (out >= 0 && close(out) != 0 && ok) ok = false, saved_errno = errno;
  if (ok && renameat(dir, temporary.c_str(), dir, target.c_str()) != 0) ok = false, saved_errno = errno;
  if (!ok) {
    unlinkat(dir, temporary.c_str(), 0);
    std::fprintf(stderr, "cannot write %s: %s\n", entry.name.c_str(), std::strerror(saved_errno));
  }
  close(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr, "This self-extracting archive takes no arguments: run it in the directory to unpack into.\n");
    return 2;
  }
  std::signal(SIGINT, RestoreTerminalAndDie);
  std::signal(SIGTERM, RestoreTerminalAndDie);
  std::signal(SIGHUP, RestoreTerminalAndDie);

  int self = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (self < 0 && argc > 0) self = open(argv[0], O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (self < 0 || fstat(self, &info) != 0) {
    std::fprintf(stderr, "cannot read the archive itself: %s\n", std::strerror(errno));
    return 1;
  }
  std::vector<archive::Entry> entries;
  std::string error;
  if (!archive::ReadEntries(self, static_cast<uint64_t>(info.st_size), entries, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int root = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    std::fprintf(stderr, "cannot open the current directory: %s\n", std::strerror(errno));
    return 1;
  }
  int failures = 0;
  for (const archive::Entry& entry : entries)
    if (!Unpack(self, entry, root)) ++failures;
  return failures ? 1 : 0;
}
