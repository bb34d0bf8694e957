// The program at the front of every self-extracting archive for the host: run with no
// arguments, it unpacks the ZIP archive appended to it into the current directory, asking
// before it replaces a file. Every name is checked before anything is written; every file is
// inflated beside its final name, its CRC-32 checked, and only then renamed into place.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "tools/pack/write_all.h"
#include "tools/pack/zip_read.h"

namespace {

termios saved_terminal;
volatile sig_atomic_t terminal_changed = 0;

// The file being unpacked, for the signal handler: the directory and the temporary name.
volatile sig_atomic_t temporary_dir = -1;
char temporary_name[64];

void CleanUpAndDie(int signal_number) {
  if (temporary_dir >= 0) unlinkat(temporary_dir, temporary_name, 0);
  if (terminal_changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Every signal that ends the program from outside cleans up first; a file too large for the
// limit and a reader gone become write errors instead.
void HandleSignals() {
  struct sigaction cleanup {};
  cleanup.sa_handler = CleanUpAndDie;
  const int ending[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
                        SIGPOLL, SIGSTKFLT, SIGPWR};
  sigemptyset(&cleanup.sa_mask);
  for (int signal_number : ending) sigaddset(&cleanup.sa_mask, signal_number);
  for (int signal_number : ending) sigaction(signal_number, &cleanup, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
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

// Unpacks one member below root. Returns false after reporting a failure; damaged tells the
// caller that the archive itself is broken, or the output cannot be written, so nothing
// further is unpacked.
bool Unpack(zip_read::Reader& reader, const zip_read::Member& member, int root, bool& damaged) {
  std::vector<std::string> levels = SplitLevels(member.name);
  std::string leaf = levels.back();
  levels.pop_back();
  if (member.directory) levels.push_back(leaf);

  int dir = dup(root);
  for (const std::string& level : levels) {
    int next = OpenLevel(dir, level);
    close(dir);
    if (next < 0) {
      std::fprintf(stderr, "cannot make the directory for %s: %s\n", member.name.c_str(), std::strerror(errno));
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
    std::fprintf(stderr, "cannot replace the directory %s by a file\n", member.name.c_str());
    close(dir);
    return false;
  }

  int out = CreateTemporary(dir, static_cast<mode_t>(member.mode & 0777));
  if (out < 0) {
    std::fprintf(stderr, "cannot write %s: %s\n", member.name.c_str(), std::strerror(errno));
    close(dir);
    return false;
  }
  std::string error;
  int write_errno = 0;
  bool ok = reader.ReadData(
      [&](const char* data, size_t size) {
        if (WriteAll(out, data, size)) return true;
        write_errno = errno;
        return false;
      },
      error);
  if (close(out) != 0 && ok) ok = false, write_errno = errno;
  damaged = !ok && write_errno == 0;
  bool place = ok && (target.empty() || AskOverwrite(member.name));
  bool said = true;
  if (place) {
    // What cannot be announced is not put in place.
    std::printf("  unpacking %s\n", member.name.c_str());
    said = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!said)
      ok = false, write_errno = errno, damaged = true;
    else if (renameat(dir, temporary_name, dir, target.empty() ? leaf.c_str() : target.c_str()) != 0)
      ok = false, write_errno = errno;
  }
  if (!place || !ok) unlinkat(dir, temporary_name, 0);
  temporary_dir = -1;
  if (!ok) {
    if (!said)
      std::fprintf(stderr, "%s is not unpacked: the standard output cannot be written: %s\n", member.name.c_str(),
                   std::strerror(write_errno));
    else if (damaged)
      std::fprintf(stderr, "%s: %s\n", member.name.c_str(), error.c_str());
    else
      std::fprintf(stderr, "cannot write %s: %s\n", member.name.c_str(), std::strerror(write_errno));
  }
  close(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Member names are UTF-8 in the archive and on the host; libarchive converts through the locale.
  setlocale(LC_CTYPE, "C.UTF-8");
  if (argc > 1) {
    std::fprintf(stderr, "This self-extracting archive takes no arguments: run it in the directory to unpack into.\n");
    return 2;
  }
  HandleSignals();

  int self = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (self < 0 && argc > 0) self = open(argv[0], O_RDONLY | O_CLOEXEC);
  if (self < 0) {
    std::fprintf(stderr, "cannot read the archive itself: %s\n", std::strerror(errno));
    return 1;
  }
  // Every name first, so that an archive with one bad name unpacks nothing at all.
  std::string error;
  {
    zip_read::Reader reader;
    zip_read::Member member;
    if (reader.Open(self, member_names::Rules::kHost, error))
      while (reader.Next(member, error)) {
      }
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  int root = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    std::fprintf(stderr, "cannot open the current directory: %s\n", std::strerror(errno));
    return 1;
  }
  zip_read::Reader reader;
  zip_read::Member member;
  if (!reader.Open(self, member_names::Rules::kHost, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int failures = 0;
  bool damaged = false;
  while (!damaged && reader.Next(member, error))
    if (!Unpack(reader, member, root, damaged)) ++failures;
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  return failures || !error.empty() ? 1 : 0;
}
