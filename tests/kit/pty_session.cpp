#include "tests/kit/pty_session.h"

#include <vterm.h>

#include "platform/host/utf8.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kit_test {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// The terminal's answers (cursor position reports and the like) go back to the program.
void WriteBack(const char* bytes, size_t length, void* user) {
  int fd = *static_cast<int*>(user);
  while (length) {
    ssize_t put = write(fd, bytes, length);
    if (put <= 0) return;
    bytes += put, length -= static_cast<size_t>(put);
  }
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const std::string& directory,
                       const std::map<std::string, std::string>& environment, const std::vector<std::string>& unset) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    for (const std::string& name : unset) unsetenv(name.c_str());
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  terminal_ = vterm_new(kRows, kColumns);
  vterm_set_utf8(terminal_, 1);
  vterm_output_set_callback(terminal_, WriteBack, &master_);
  screen_ = vterm_obtain_screen(terminal_);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  if (!ended_) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
  close(master_);
  vterm_free(terminal_);
}

void PtySession::Type(const std::string& keys) {
  WriteBack(keys.data(), keys.size(), &master_);
  Pump(50);
}

bool PtySession::Pump(int timeout_ms) {
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return false;
  char buffer[8192];
  bool any = false;
  while (true) {
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    vterm_input_write(terminal_, buffer, static_cast<size_t>(got));
    any = true;
  }
  return any;
}

std::string PtySession::Screen() const {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      utf8::Append(cell.chars[0] ? cell.chars[0] : ' ', line);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

bool PtySession::WaitFor(const std::string& utf8_text, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (Screen().find(utf8_text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Pump(50);
  }
}

int PtySession::WaitForExit(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ended_) {
    Pump(20);
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      Pump(0);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
  }
  return exit_code_;
}

}  // namespace kit_test
