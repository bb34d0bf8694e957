#include "platform/host/printer_command.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace host {
namespace {

// How long the command may take to read the first bytes of a printout, or to make room for
// more, before the printer counts as not ready.
constexpr int kPatienceMs = 2000;

// Commands whose input has ended, reaped once they are done and never waited for.
std::vector<pid_t>& Finishing() {
  static std::vector<pid_t> commands;
  return commands;
}

void ReapFinished() {
  auto& commands = Finishing();
  commands.erase(std::remove_if(commands.begin(), commands.end(),
                                [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                 commands.end());
}

long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

// Through /bin/sh, as a pager or an editor setting is run: it is the user's own setting, and
// may carry options and quotes. The input is a socket, so that writing after the command has
// ended gives an error rather than SIGPIPE.
int PrinterCommand::Start(const std::string& command) {
  ReapFinished();
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  const int failed = posix_spawn(&pid_, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (failed) {
    close(ends[0]);
    ended_ = true;
    return -1;
  }
  return ends[0];
}

// True while the command runs; once it has ended (reaped then), false, with failed_ set by
// how it ended.
bool PrinterCommand::Runs() {
  if (ended_) return false;
  int status = 0;
  const pid_t ended = waitpid(pid_, &status, WNOHANG);
  if (ended == 0) return true;
  ended_ = true;
  failed_ = ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return false;
}

// Waits until the command has read what was sent, or has let go of its input (then until it
// has ended, and how it ended tells), or has had its time. False when it failed.
bool PrinterCommand::Takes(int fd) {
  const long until = NowMs() + kPatienceMs;
  for (;;) {
    pollfd peer = {fd, 0, 0};
    const bool let_go = poll(&peer, 1, 0) > 0 && (peer.revents & POLLHUP);
    if (let_go) {
      if (!Runs()) return !failed_;
    } else {
      int unread = 0;
      if (ioctl(fd, SIOCOUTQ, &unread) != 0) return false;
      if (unread == 0) return true;
    }
    if (NowMs() >= until) return !let_go;
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
  }
}

uint16_t PrinterCommand::Write(int fd, bool first, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  ReapFinished();
  if (!Runs()) return 160;
  while (done < count) {
    const ssize_t sent = send(fd, buffer + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno == EAGAIN) {
      pollfd room = {fd, POLLOUT, 0};
      if (poll(&room, 1, kPatienceMs) > 0) continue;
    }
    if (sent <= 0) return 160;
    done = static_cast<uint16_t>(done + sent);
  }
  // A command that cannot print stops before it reads: the first bytes tell.
  if (first && !Takes(fd)) return 160;
  return 0;
}

void PrinterCommand::Finish() {
  if (!ended_ && pid_ > 0) Finishing().push_back(pid_);
  ended_ = true;
  ReapFinished();
}

}  // namespace host
