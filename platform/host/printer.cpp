#include "platform/host/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host/cp437_names.h"
#include "platform/host/dos_paths.h"

namespace host {
namespace {

// How long a printer command may take to read the first bytes of a printout or to make room
// for more before the printer counts as not ready.
constexpr int kCommandPatienceMs = 2000;

// The printouts in progress: the handle's fd field that holds each, and the command behind it.
struct Printout {
  int* fd;
  pid_t command;  // -1 for a file
  bool command_ended;  // and reaped: its pid may belong to another process by now
  bool command_failed;
};
std::vector<Printout>& Printouts() {
  static std::vector<Printout> printouts;
  return printouts;
}
// Commands whose input has ended: reaped once they are done, never waited for.
std::vector<pid_t>& FinishingCommands() {
  static std::vector<pid_t> commands;
  return commands;
}

void ReapFinishedCommands() {
  auto& commands = FinishingCommands();
  commands.erase(std::remove_if(commands.begin(), commands.end(),
                                [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                 commands.end());
}

Printout* FindPrintout(int& fd) {
  for (Printout& printout : Printouts())
    if (printout.fd == &fd) return &printout;
  return nullptr;
}

long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Runs the user's own printer command through the shell, as a pager or an editor setting is
// run, with the printout on its standard input and its output discarded, so that nothing it
// says lands on the screen. Its input is a socket, so that writing after it ended gives an
// error rather than SIGPIPE. The fd of our end, or -1.
int StartCommand(const std::string& command, pid_t& pid) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  const int failed = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (failed) {
    close(ends[0]);
    return -1;
  }
  return ends[0];
}

// True while the command runs; once it has ended (it is reaped then), false, with
// command_failed telling how it ended.
bool CommandRuns(Printout& printout) {
  if (printout.command_ended) return false;
  int status = 0;
  const pid_t ended = waitpid(printout.command, &status, WNOHANG);
  if (ended == 0) return true;
  printout.command_ended = true;
  printout.command_failed = ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return false;
}

// Waits until the command has read what was sent to it, or has let go of its input (then
// until it has ended, and how it ended tells), or has had its time. False when it failed.
bool CommandTakes(Printout& printout) {
  const long until = NowMs() + kCommandPatienceMs;
  for (;;) {
    pollfd peer = {*printout.fd, 0, 0};
    const bool let_go = poll(&peer, 1, 0) > 0 && (peer.revents & POLLHUP);
    if (let_go) {
      if (!CommandRuns(printout)) return !printout.command_failed;
    } else {
      int unread = 0;
      if (ioctl(*printout.fd, SIOCOUTQ, &unread) != 0) return false;
      if (unread == 0) return true;
    }
    if (NowMs() >= until) return !let_go;
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
  }
}

// A command that has ended takes nothing more: the printer is at fault.
uint16_t CommandWrite(Printout& printout, bool first, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  const int fd = *printout.fd;
  if (!CommandRuns(printout)) return 160;
  while (done < count) {
    const ssize_t sent = send(fd, buffer + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno == EAGAIN) {
      pollfd room = {fd, POLLOUT, 0};
      if (poll(&room, 1, kCommandPatienceMs) > 0) continue;
    }
    if (sent <= 0) return 160;
    done = static_cast<uint16_t>(done + sent);
  }
  // A command that cannot print stops before it reads: the first bytes tell.
  if (first && !CommandTakes(printout)) return 160;
  return 0;
}

// DOSPRINTER when set (empty: no printer), else LPT1.txt in our data directory, made here.
std::string PrinterPath() {
  if (const char* named = getenv("DOSPRINTER")) return named;
  std::string data = DataHome();
  if (data.empty()) return data;
  std::error_code ignored;
  std::filesystem::create_directories(data + "/sammeldisk", ignored);
  return data + "/sammeldisk/LPT1.txt";
}

bool NameIs(TextView name, size_t start, size_t end, const char* device) {
  size_t i = start;
  for (const char* p = device; *p; ++p, ++i)
    if (i >= end || FoldCase437(name.chars[i]) != static_cast<uint8_t>(*p)) return false;
  return i == end;
}

}  // namespace

bool IsPrinterName(TextView name) {
  size_t end = name.length;
  if (end && name.chars[end - 1] == ':') --end;
  size_t start = end;
  while (start > 0 && name.chars[start - 1] != '\\' && name.chars[start - 1] != '/' &&
         !(start == 2 && name.chars[1] == ':'))
    --start;
  return NameIs(name, start, end, "LPT1") || NameIs(name, start, end, "PRN");
}

uint16_t PrinterWrite(int& fd, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (count == 0) return 0;  // nothing for the printer: not even an open
  ReapFinishedCommands();
  const bool first = fd < 0;
  if (first) {
    std::string path = PrinterPath();
    if (path.empty()) return 160;
    pid_t command = -1;
    if (path[0] == '|') {
      // "|" and nothing more names no printer, as an empty DOSPRINTER does.
      if (path.find_first_not_of(" \t", 1) == std::string::npos) return 160;
      fd = StartCommand(path.substr(1), command);
    } else {
      // Never waiting: a FIFO without a reader, or a device that takes nothing now, is a fault.
      fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    }
    if (fd < 0) return 160;
    Printouts().push_back(Printout{&fd, command, false, false});
  }
  Printout* printout = FindPrintout(fd);
  if (printout && printout->command >= 0) {
    const uint16_t code = CommandWrite(*printout, first, buffer, count, done);
    // A printer command that failed is done with: the next printout starts it afresh.
    if (code != 0) EndPrintout(fd);
    return code;
  }
  while (done < count) {
    ssize_t written = write(fd, buffer + done, count - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return 160;
    done = static_cast<uint16_t>(done + written);
  }
  return 0;
}

void EndPrintout(int& fd) {
  if (fd < 0) return;
  auto& printouts = Printouts();
  for (auto it = printouts.begin(); it != printouts.end(); ++it) {
    if (it->fd != &fd) continue;
    if (it->command >= 0 && !it->command_ended) FinishingCommands().push_back(it->command);
    printouts.erase(it);
    break;
  }
  close(fd);
  fd = -1;
  ReapFinishedCommands();
}

void EndPrintouts() {
  while (!Printouts().empty()) EndPrintout(*Printouts().back().fd);
}

}  // namespace host
