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

// The cursor's visibility is a terminal property, reported only as it changes.
int SetProperty(VTermProp property, VTermValue* value, void* user) {
  if (property == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(user) = value->boolean;
  return 1;
}
const VTermScreenCallbacks kScreenCallbacks = {nullptr, nullptr, nullptr, SetProperty, nullptr, nullptr, nullptr, nullptr};

TerminalColour ColourOf(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return {};
  if (VTERM_COLOR_IS_INDEXED(&colour)) return {TerminalColour::kIndexed, colour.indexed.idx};
  return {TerminalColour::kRgb, uint32_t{colour.rgb.red} << 16 | uint32_t{colour.rgb.green} << 8 | colour.rgb.blue};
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
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, &cursor_visible_);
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

std::vector<TerminalCell> PtySession::Cells() const {
  std::vector<TerminalCell> cells;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      cells.push_back({cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ', ColourOf(cell.fg, true),
                       ColourOf(cell.bg, false), cell.attrs.blink != 0});
    }
  return cells;
}

TerminalCursor PtySession::Cursor() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return {position.col, position.row, cursor_visible_};
}

bool PtySession::WaitFor(const std::string& utf8_text, std::chrono::milliseconds limit) {
  return WaitUntil([&] { return Screen().find(utf8_text) != std::string::npos; }, limit);
}

bool PtySession::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Pump(50);
  }
}

bool PtySession::WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  auto last_output = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - last_output < quiet) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (Pump(10)) last_output = std::chrono::steady_clock::now();
  }
  return true;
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
